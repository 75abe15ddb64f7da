// Store::Book: one immediate SQLite transaction per booking. The store's
// lock keeps this process's bookings apart; the transaction's write lock
// keeps other processes on the same file out while the balances are read,
// checked and written, so a check can never go stale before its write.

#include <algorithm>

#include "service/store/store.h"

namespace {

using Status = BookingOutcome::Status;

// The lines summed per account, in the order the accounts first appear.
std::vector<BookingLine> Merged(const std::vector<BookingLine>& lines) {
  std::vector<BookingLine> merged;
  for (const BookingLine& line : lines) {
    auto same = std::find_if(merged.begin(), merged.end(),
                             [&](const BookingLine& m) { return m.account == line.account; });
    if (same == merged.end()) {
      merged.push_back(line);
    } else {
      same->coins += line.coins;
      same->points += line.points;
    }
  }
  return merged;
}

// A single line beyond the wire's limit can never be booked; refusing it
// first also keeps the sums below far from overflowing.
BookingOutcome RefuseOutOfRange(const std::vector<BookingLine>& lines) {
  BookingOutcome outcome;
  for (const BookingLine& line : lines) {
    Status status = Status::Booked;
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

Status CheckBalance(int64_t have, int64_t delta, Status below) {
  if (have + delta < 0) return below;
  if (have + delta > kMaxCoins) return Status::TooMany;
  return Status::Booked;
}

}  // namespace

BookingOutcome Store::Book(const CoinBooking& booking) {
  BookingOutcome outcome = RefuseOutOfRange(booking.lines);
  if (!outcome.Booked()) return outcome;
  const std::vector<BookingLine> lines = Merged(booking.lines);
  const bool movesAnything = std::any_of(lines.begin(), lines.end(), [](const BookingLine& l) {
    return l.coins != 0 || l.points != 0;
  });
  if (!movesAnything) {
    outcome.status = Status::Empty;
    return outcome;
  }

  std::lock_guard lock(FLock);
  Transaction transaction(FDb);
  int64_t sum = 0;
  for (const BookingLine& line : lines) {
    Statement read = FDb.Prepare("SELECT coins, points FROM accounts WHERE number = ?");
    read.Bind(1, line.account);
    outcome.account = line.account;
    if (!read.Step()) {
      outcome.status = Status::UnknownAccount;
      return outcome;
    }
    BookedBalance balance{line.account, read.Int(0), read.Int(1)};
    outcome.status = CheckBalance(balance.coins, line.coins, Status::NotEnoughCoins);
    if (outcome.Booked())
      outcome.status = CheckBalance(balance.points, line.points, Status::NotEnoughPoints);
    if (!outcome.Booked()) return outcome;  // the transaction rolls back what ran
    if (line.coins == 0 && line.points == 0) {
      outcome.balances.push_back(balance);
      continue;
    }
    FDb.Prepare("UPDATE accounts SET coins = coins + ?, points = points + ? WHERE number = ?")
        .Bind(1, line.coins)
        .Bind(2, line.points)
        .Bind(3, line.account)
        .Run();
    balance.coins += line.coins;
    balance.points += line.points;
    outcome.balances.push_back(balance);
    sum += line.coins + line.points;
  }
  outcome.account = 0;
  outcome.houseCoins = -sum;

  FDb.Prepare("UPDATE house SET coins = coins + ? WHERE id = 1").Bind(1, outcome.houseCoins).Run();
  FDb.Prepare("INSERT INTO coin_bookings (kind, at, memo, house_coins) VALUES (?, ?, ?, ?)")
      .Bind(1, static_cast<int64_t>(booking.kind))
      .Bind(2, booking.atSeconds)
      .Bind(3, booking.memo)
      .Bind(4, outcome.houseCoins)
      .Run();
  outcome.bookingId = FDb.LastInsertId();
  for (const BookingLine& line : lines) {
    if (line.coins == 0 && line.points == 0) continue;
    FDb.Prepare(
           "INSERT INTO coin_booking_lines (booking, account, coins, points) VALUES (?, ?, ?, ?)")
        .Bind(1, outcome.bookingId)
        .Bind(2, line.account)
        .Bind(3, line.coins)
        .Bind(4, line.points)
        .Run();
  }
  transaction.Commit();
  return outcome;
}

int64_t Store::HouseCoins() {
  std::lock_guard lock(FLock);
  Statement read = FDb.Prepare("SELECT coins FROM house WHERE id = 1");
  return read.Step() ? read.Int(0) : 0;
}

ValueTotal Store::TotalValue() {
  std::lock_guard lock(FLock);
  Statement read = FDb.Prepare(
      "SELECT COALESCE(SUM(coins), 0), COALESCE(SUM(bank_coins), 0), COALESCE(SUM(points), 0), "
      "(SELECT coins FROM house WHERE id = 1) FROM accounts");
  read.Step();
  return {read.Int(0), read.Int(1), read.Int(2), read.Int(3)};
}
