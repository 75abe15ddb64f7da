// Store::Book: one immediate SQLite transaction per booking. The store's
// lock keeps this process's bookings apart; the transaction's write lock
// keeps other processes on the same file out while the balances are read,
// checked and written, so a check can never go stale before its write.

#include <algorithm>

#include "service/store/store.h"

namespace {

using Status = BookingOutcome::Status;

// A single line beyond the wire's limit can never be booked; refusing it
// first also keeps the sums below far from overflowing.
BookingOutcome RefuseOutOfRange(const std::vector<BookingLine>& lines) {
  BookingOutcome outcome;
  // The first line out of range ends the check, so the outcome names that line's account and later
  // lines are not looked at.
  for (const BookingLine& line : lines) {
    Status status = Status::Booked;
    // A take beyond the limit is more than a purse within the limit can hold, so it is reported as
    // too few coins or points, while an addition beyond it is reported as too many.
    if (line.coins < -kMaxCoins)
      status = Status::NotEnoughCoins;
    else if (line.points < -kMaxCoins)
      status = Status::NotEnoughPoints;
    else if (line.coins > kMaxCoins || line.points > kMaxCoins)
      status = Status::TooMany;
    if (status != Status::Booked) {
      outcome.status = status;
      outcome.account = line.account;
      return outcome;
    }
  }
  outcome.status = Status::Booked;
  return outcome;
}

// Both bounds are inclusive: 50 with a delta of -50 leaves 0 and passes, while -51 gives the
// caller's below status.
Status CheckBalance(int64_t have, int64_t delta, Status below) {
  if (have + delta < 0) return below;
  if (have + delta > kMaxCoins) return Status::TooMany;
  return Status::Booked;
}

}  // namespace

BookingOutcome Store::Book(const CoinBooking& booking) {
  BookingOutcome outcome = RefuseOutOfRange(booking.lines);
  if (!outcome.Booked()) return outcome;
  // Each line is judged alone, not by the total: +5 and -5 cancel out but still make a booking.
  // When nothing moves, the return comes before any account is looked up or alongside runs.
  const bool movesAnything =
      std::any_of(booking.lines.begin(), booking.lines.end(),
                  [](const BookingLine& l) { return l.coins != 0 || l.points != 0; });
  if (!movesAnything) {
    outcome.status = Status::Empty;
    return outcome;
  }

  // The lock is taken before the transaction, so on every return the transaction is finished or
  // rolled back before the lock is released.
  std::lock_guard lock(FLock);
  Transaction transaction(FDb);
  int64_t sum = 0;
  for (const BookingLine& line : booking.lines) {
    outcome.account = line.account;
    BookedBalance* balance = nullptr;
    // An account met before continues from its running balance. With 100 coins, lines of -80 and
    // +50 go to 20 and then 70; the table still holds 100 at this point. The pointer is looked up
    // afresh for each line because push_back may move the vector's elements.
    for (BookedBalance& known : outcome.balances)
      if (known.account == line.account) balance = &known;
    if (!balance) {
      Statement read = FDb.Prepare("SELECT coins, points FROM accounts WHERE number = ?");
      read.Bind(1, line.account);
      if (!read.Step()) {
        outcome.status = Status::UnknownAccount;
        return outcome;
      }
      outcome.balances.push_back({line.account, read.Int(0), read.Int(1)});
      balance = &outcome.balances.back();
    }
    outcome.status = CheckBalance(balance->coins, line.coins, Status::NotEnoughCoins);
    if (outcome.Booked())
      outcome.status = CheckBalance(balance->points, line.points, Status::NotEnoughPoints);
    if (!outcome.Booked()) {
      outcome.balances.clear();
      return outcome;  // the transaction rolls back what ran
    }
    // Only the copy in memory changes here; the tables are written after every line has passed.
    balance->coins += line.coins;
    balance->points += line.points;
    sum += line.coins + line.points;
  }
  // Each account is written once with its final balances, however many lines named it.
  for (const BookedBalance& balance : outcome.balances) {
    FDb.Prepare("UPDATE accounts SET coins = ?, points = ? WHERE number = ?")
        .Bind(1, balance.coins)
        .Bind(2, balance.points)
        .Bind(3, balance.account)
        .Run();
  }
  outcome.account = 0;
  // The house takes the opposite of the sum: lines of -100 coins and +30 points sum to -70, so the
  // house gains 70.
  outcome.houseCoins = -sum;

  FDb.Prepare("UPDATE house SET coins = coins + ? WHERE id = 1").Bind(1, outcome.houseCoins).Run();
  FDb.Prepare("INSERT INTO coin_bookings (kind, at, memo, house_coins) VALUES (?, ?, ?, ?)")
      .Bind(1, static_cast<int64_t>(booking.kind))
      .Bind(2, booking.atSeconds)
      .Bind(3, booking.memo)
      .Bind(4, outcome.houseCoins)
      .Run();
  outcome.bookingId = FDb.LastInsertId();
  for (const BookingLine& line : booking.lines) {
    if (line.coins == 0 && line.points == 0) continue;
    FDb.Prepare(
           "INSERT INTO coin_booking_lines (booking, account, coins, points) VALUES (?, ?, ?, ?)")
        .Bind(1, outcome.bookingId)
        .Bind(2, line.account)
        .Bind(3, line.coins)
        .Bind(4, line.points)
        .Run();
  }
  // This runs inside the open transaction, so the callback must not begin one of its own. A throw
  // leaves before Commit, and the balances and journal rows written above are rolled back with it.
  if (booking.alongside) booking.alongside(FDb);
  transaction.Commit();
  return outcome;
}

int64_t Store::HouseCoins() {
  std::lock_guard lock(FLock);
  Statement read = FDb.Prepare("SELECT coins FROM house WHERE id = 1");
  return read.Step() ? read.Int(0) : 0;
}

// One SELECT reads all four totals, so they belong to the same moment. COALESCE turns the NULL
// that SUM gives for an empty accounts table into 0.
ValueTotal Store::TotalValue() {
  std::lock_guard lock(FLock);
  Statement read = FDb.Prepare(
      "SELECT COALESCE(SUM(coins), 0), COALESCE(SUM(bank_coins), 0), COALESCE(SUM(points), 0), "
      "(SELECT coins FROM house WHERE id = 1) FROM accounts");
  read.Step();
  return {read.Int(0), read.Int(1), read.Int(2), read.Int(3)};
}
