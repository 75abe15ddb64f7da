// Coin bookings: every line or none, the house balancing the rest, the
// journal, and the sum of all value unchanged under concurrent bookings from
// two stores on one file.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>
#include <thread>

#include "service/store/demoseed.h"
#include "service/store/store.h"

namespace {

// Store::Book is driven against a new database file in each test, which holds the seeded balances
// as soon as a Store opens it. A booking is a list of signed coin and point lines, and the house
// takes the opposite of their sum. The tests look at the result from three sides: the returned
// outcome, the accounts read again, and the journal tables. TotalValue is the invariant behind
// them all, since points count like coins in its sum and the house balance closes the gap.
constexpr int64_t kAlice = 10005;  // 10000 coins, 1000 points
constexpr int64_t kBob = 10006;    // 500000 coins, 50000 points

// Each test gets a fresh fixture and so a directory of its own, which goes when the fixture does.
// The stores are locals of the test body and are closed before that.
class CoinBookingTest : public ::testing::Test {
 protected:
  std::string Path() const { return FDir.filePath("store.db").toStdString(); }
  // Headers and lines are added into one number, so a leftover row in either table shows. Compare
  // it with an earlier count from the same file.
  int64_t JournalRows(Store& store) {
    return store.WithDatabase([](Database& db) {
      Statement count = db.Prepare(
          "SELECT (SELECT COUNT(*) FROM coin_bookings) + (SELECT COUNT(*) FROM "
          "coin_booking_lines)");
      count.Step();
      return count.Int(0);
    });
  }
  QTemporaryDir FDir;
};

}  // namespace

TEST_F(CoinBookingTest, GiftMovesCoinsToPointsAndIsJournalled) {
  Store store(Path());
  const ValueTotal before = store.TotalValue();
  CoinBooking gift;
  gift.memo = "gift 7 x 3";
  gift.atSeconds = 1700000000;
  // 300 coins out and 300 points in add up to 0, so the house has nothing to balance.
  gift.Add(kAlice, -300).Add(kBob, 0, 300);
  const BookingOutcome outcome = store.Book(gift);

  // This must be an ASSERT: the balances are dereferenced below.
  ASSERT_TRUE(outcome.Booked());
  ASSERT_EQ(outcome.balances.size(), 2u);
  EXPECT_EQ(outcome.balances[0].account, kAlice);
  EXPECT_EQ(outcome.BalanceOf(kAlice)->coins, 9700);
  EXPECT_EQ(outcome.BalanceOf(kBob)->points, 50300);
  EXPECT_EQ(outcome.houseCoins, 0);
  // The accounts are read again because the outcome could be right while the stored rows are not.
  EXPECT_EQ(store.FindAccount(kAlice)->coins, 9700);
  EXPECT_EQ(store.FindAccount(kBob)->points, 50300);
  EXPECT_EQ(store.FindAccount(kBob)->coins, 500000);
  EXPECT_EQ(store.TotalValue().Sum(), before.Sum());

  const auto lines = store.WithDatabase([&](Database& db) {
    // Ordering by rowid gives the lines in the order in which they were added. The leading 1 in
    // the expected rows is the kind of a booking that does not set one.
    Statement read = db.Prepare(
        "SELECT b.kind, b.at, b.memo, l.account, l.coins, l.points FROM coin_bookings b "
        "JOIN coin_booking_lines l ON l.booking = b.id WHERE b.id = ? ORDER BY l.rowid");
    read.Bind(1, outcome.bookingId);
    std::vector<std::string> rows;
    while (read.Step())
      rows.push_back(std::to_string(read.Int(0)) + " " + std::to_string(read.Int(1)) + " " +
                     read.Text(2) + " " + std::to_string(read.Int(3)) + " " +
                     std::to_string(read.Int(4)) + " " + std::to_string(read.Int(5)));
    return rows;
  });
  EXPECT_EQ(lines, (std::vector<std::string>{"1 1700000000 gift 7 x 3 10005 -300 0",
                                             "1 1700000000 gift 7 x 3 10006 0 300"}));
}

TEST_F(CoinBookingTest, TheHouseBalancesWhatTheLinesDoNot) {
  Store store(Path());
  const ValueTotal before = store.TotalValue();
  CoinBooking exchange;
  exchange.kind = BookingKind::PointsExchange;
  // 800 coins gained and 1000 points given sum to -200, so the house takes 200.
  exchange.Add(kAlice, 800, -1000);
  const BookingOutcome outcome = store.Book(exchange);
  ASSERT_TRUE(outcome.Booked());
  EXPECT_EQ(outcome.houseCoins, 200);
  EXPECT_EQ(store.HouseCoins(), 200);

  // The same account twice: a lucky win paid by the house after the gift's
  // price was taken in the same booking.
  CoinBooking lucky;
  lucky.kind = BookingKind::LuckyWin;
  // The two lines net to 4900, which takes the house from 200 to -4700: unlike a purse, it may go
  // below zero. Both lines share one entry in the balances.
  lucky.Add(kAlice, -100).Add(kAlice, 5000);
  const BookingOutcome won = store.Book(lucky);
  ASSERT_TRUE(won.Booked());
  EXPECT_EQ(won.balances.size(), 1u);
  EXPECT_EQ(won.BalanceOf(kAlice)->coins, 10000 + 800 + 4900);
  EXPECT_EQ(store.HouseCoins(), 200 - 4900);
  EXPECT_EQ(store.TotalValue().Sum(), before.Sum());
}

TEST_F(CoinBookingTest, RefusalsBookNothing) {
  using Status = BookingOutcome::Status;
  struct Case {
    const char* name;
    std::vector<BookingLine> lines;
    Status status;
    int64_t account;
  };
  // Lines are checked in order against the running balance: -10001 is refused although the
  // following 20000 would leave 9999. In the case of the unknown receiver the giver's 10 coins
  // come first and have to be given back. The limit is passed by exactly one: 10000 + kMaxCoins -
  // 9999 is kMaxCoins + 1. The account reported is the one whose line failed, or 0 when no line
  // moves anything.
  const std::vector<Case> cases = {
      {"coins beyond the purse",
       {{kAlice, -10001, 0}, {kBob, 0, 10001}},
       Status::NotEnoughCoins,
       kAlice},
      {"points beyond the points", {{kAlice, 800, -1001}}, Status::NotEnoughPoints, kAlice},
      {"receiver unknown, giver already taken",
       {{kAlice, -10, 0}, {4242, 10, 0}},
       Status::UnknownAccount,
       4242},
      {"receiver would pass the wire's limit",
       {{kBob, -1, 0}, {kAlice, kMaxCoins - 9999, 0}},
       Status::TooMany,
       kAlice},
      {"a line beyond any balance", {{kAlice, -kMaxCoins - 1, 0}}, Status::NotEnoughCoins, kAlice},
      {"a huge credit", {{kAlice, 0, int64_t{1} << 62}}, Status::TooMany, kAlice},
      {"a prize after the price does not pay a price the purse lacks",
       {{kAlice, -10001, 0}, {kAlice, 20000, 0}},
       Status::NotEnoughCoins,
       kAlice},
      {"nothing moves", {{kAlice, 0, 0}}, Status::Empty, 0},
  };
  // One store serves all the cases, so each refusal must leave the starting balances for the next.
  Store store(Path());
  const ValueTotal before = store.TotalValue();
  const int64_t journal = JournalRows(store);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoinBooking booking;
    booking.lines = c.lines;
    const BookingOutcome outcome = store.Book(booking);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.account, c.account);
    EXPECT_EQ(store.FindAccount(kAlice)->coins, 10000);
    EXPECT_EQ(store.FindAccount(kAlice)->points, 1000);
    EXPECT_EQ(store.FindAccount(kBob)->coins, 500000);
    const ValueTotal after = store.TotalValue();
    // The parts are compared singly, since the sum alone would not notice coins that went to the
    // house.
    EXPECT_EQ(after.coins, before.coins);
    EXPECT_EQ(after.points, before.points);
    EXPECT_EQ(after.houseCoins, before.houseCoins);
    EXPECT_EQ(JournalRows(store), journal);
  }
}

// Two stores on one file stand for two service processes; each is used by
// several threads. Random bookings between a few accounts, many refused for
// want of coins, never make or lose a coin, and the journal holds exactly
// what moved.
TEST_F(CoinBookingTest, ConcurrentBookingsFromTwoStoresKeepTheSum) {
  Store first(Path());
  Store second(Path());
  const ValueTotal before = first.TotalValue();
  const std::vector<int64_t> accounts = {10001, 10002, 10005, 10006, 10009};
  std::atomic<int> booked{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      // Odd threads use the second store and even ones the first, so bookings compete within a
      // store as well as between the two. The seed is the thread's number: the draws repeat from
      // run to run and only the interleaving changes.
      Store& store = t % 2 ? second : first;
      std::mt19937 random(static_cast<unsigned>(t));
      std::uniform_int_distribution<size_t> pick(0, accounts.size() - 1);
      std::uniform_int_distribution<int64_t> amount(1, 40000);
      for (int i = 0; i < 150; ++i) {
        const int64_t from = accounts[pick(random)];
        const int64_t to = accounts[pick(random)];
        const int64_t price = amount(random);
        CoinBooking booking;
        if (i % 3 == 0) {
          booking.kind = BookingKind::PointsExchange;
          // The division rounds down and the house keeps the rest: a price of 7 gives 5 coins for
          // 7 points and leaves 2.
          booking.Add(from, price * 8 / 10, -price);
        } else {
          // Both draws may pick the same account, which then turns its own coins into points.
          booking.Add(from, -price).Add(to, 0, price);
        }
        if (store.Book(booking).Booked()) ++booked;
      }
    });
  }
  // Reading may begin only after the joins, when no booking is still under way.
  for (std::thread& thread : threads) thread.join();

  const ValueTotal after = first.TotalValue();
  EXPECT_EQ(after.Sum(), before.Sum());
  // If all bookings were refused, the sum would hold without proving anything.
  EXPECT_GT(booked.load(), 0);
  const auto journalled = first.WithDatabase([](Database& db) {
    // SUM over no rows is NULL in SQL, and COALESCE makes it 0.
    Statement read = db.Prepare(
        "SELECT COUNT(*), (SELECT COALESCE(SUM(coins), 0) FROM coin_booking_lines), "
        "(SELECT COALESCE(SUM(points), 0) FROM coin_booking_lines) FROM coin_bookings");
    read.Step();
    return std::vector<int64_t>{read.Int(0), read.Int(1), read.Int(2)};
  });
  // The file is new and seeding leaves no journal rows, so the totals need no earlier count
  // subtracted.
  EXPECT_EQ(journalled[0], booked.load());
  EXPECT_EQ(journalled[1], after.coins - before.coins);
  EXPECT_EQ(journalled[2], after.points - before.points);
  for (int64_t account : accounts) {
    EXPECT_GE(first.FindAccount(account)->coins, 0);
    EXPECT_GE(first.FindAccount(account)->points, 0);
  }
}

// What a booking pays for is written in its transaction: when that write
// fails, the purse keeps its coins and the journal stays as it was.
TEST_F(CoinBookingTest, AFailingWriteAlongsideUndoesTheBooking) {
  Store store(Path());
  const ValueTotal before = store.TotalValue();
  const int64_t journal = JournalRows(store);
  CoinBooking seal;
  seal.kind = BookingKind::Seal;
  seal.Add(kAlice, -500);
  // The table does not exist, so the statement throws inside Book and the error must reach the
  // caller.
  seal.alongside = [](Database& db) { db.Execute("INSERT INTO no_such_table VALUES (1)"); };
  EXPECT_THROW(store.Book(seal), StoreError);
  EXPECT_EQ(store.FindAccount(kAlice)->coins, 10000);
  EXPECT_EQ(JournalRows(store), journal);
  EXPECT_EQ(store.TotalValue().Sum(), before.Sum());

  // The same booking is used again with a write that succeeds. Now 10000 - 500 leaves 9500, and
  // the single row in the new table shows that the write was kept along with the booking.
  seal.alongside = [](Database& db) {
    db.Execute("CREATE TABLE stamped (account INTEGER); INSERT INTO stamped VALUES (10005)");
  };
  ASSERT_TRUE(store.Book(seal).Booked());
  EXPECT_EQ(store.FindAccount(kAlice)->coins, 9500);
  EXPECT_EQ(store.WithDatabase([](Database& db) {
    Statement count = db.Prepare("SELECT COUNT(*) FROM stamped");
    count.Step();
    return count.Int(0);
  }),
            1);
}
