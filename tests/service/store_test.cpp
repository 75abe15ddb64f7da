// The store: schema steps, demo data, passwords kept only as salted
// hashes, coins that are never made or lost, and the room lists.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include <thread>

#include "common/digest.h"
#include "service/store/demoseed.h"
#include "service/store/migration.h"
#include "service/store/store.h"

namespace {

std::string Digest(const char* password) {
  return PasswordDigest(QString::fromUtf8(password)).toStdString();
}

// A new temporary directory for each test means that the first Store opened on Path starts from an
// empty file. Opening Path again within the same test reaches the same data.
class StoreTest : public ::testing::Test {
 protected:
  std::string Path() const { return FDir.filePath("store.db").toStdString(); }
  QTemporaryDir FDir;
};

}  // namespace

// The inner block closes the first Store, so the second one has to read the changed balance from
// the file.
TEST_F(StoreTest, NewStoreIsAtTheNewestSchemaAndReopeningKeepsItsData) {
  {
    Store store(Path());
    ASSERT_TRUE(store.ChangeCoins(10005, 77));
  }
  Store reopened(Path());
  // This relies on the sixth demo account being number 10005. The sum also shows that seeding did
  // not reset the balance.
  EXPECT_EQ(reopened.FindAccount(10005)->coins, DemoAccounts()[5].account.coins + 77);
  const int version = reopened.WithDatabase([](Database& db) { return db.UserVersion(); });
  // Steps are numbered from 1 without gaps, so the newest version equals the length of the list.
  EXPECT_EQ(version, static_cast<int>(StoreMigrations().size()));
  // Reopening does not seed a second time.
  EXPECT_EQ(reopened.Rooms().size(), 3u);
}

TEST_F(StoreTest, StepsRunInOrderOnceAndAFailingStepLeavesNothingBehind) {
  Database db(Path());
  const std::vector<Migration> good = {{1, "one", "CREATE TABLE a (x INTEGER)"},
                                       {2, "two", "CREATE TABLE b (y INTEGER)"}};
  // The result is the version found before the run: 0 for a new file, then 2 once both steps have
  // been applied.
  EXPECT_EQ(ApplyMigrations(db, good), 0);
  EXPECT_EQ(ApplyMigrations(db, good), 2);  // nothing left to run: no "already exists" error
  // The third step creates its table successfully and fails only in its second statement. Table c
  // must then vanish again and the version stay at 2, which shows that a step and its version
  // number are undone together.
  const std::vector<Migration> failing = {
      good[0], good[1], {3, "three", "CREATE TABLE c (z INTEGER); SELECT nonsense FROM nowhere"}};
  EXPECT_THROW(ApplyMigrations(db, failing), StoreError);
  EXPECT_EQ(db.UserVersion(), 2);
  EXPECT_FALSE(db.Prepare("SELECT 1 FROM sqlite_master WHERE name = 'c'").Step());
}

TEST_F(StoreTest, MigrationListsOutOfOrderAndDatabasesNewerThanTheListAreRefused) {
  Database db(Path());
  // The version is still 0 afterwards, so the list is checked before its first step runs, although
  // that step alone would be valid.
  const std::vector<Migration> gap = {{1, "one", "SELECT 1"}, {3, "three", "SELECT 1"}};
  EXPECT_THROW(ApplyMigrations(db, gap), StoreError);
  EXPECT_EQ(db.UserVersion(), 0);
  // Version 5 stands for a file written by a newer program. The list knows only step 1, so the
  // store must refuse rather than work on a schema it does not know.
  db.SetUserVersion(5);
  EXPECT_THROW(ApplyMigrations(db, {{1, "one", "SELECT 1"}}), StoreError);
}

TEST_F(StoreTest, DemoAccountsLogInWithTheirKnownPasswordsOnly) {
  Store store(Path());
  // Guards the loop against passing on an empty list, and covers the sixth entry that the
  // reopening test reads.
  ASSERT_GE(DemoAccounts().size(), 6u);
  for (const DemoAccount& demo : DemoAccounts()) {
    SCOPED_TRACE(demo.account.name);
    const auto account = store.FindAccountByName(demo.account.name);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->number, demo.account.number);
    EXPECT_TRUE(store.CheckPassword(demo.account.number, Digest(demo.password.c_str())));
    EXPECT_FALSE(store.CheckPassword(demo.account.number, Digest("not the password")));
  }
  // The digest is hexadecimal: its case does not matter, anything else never matches.
  const std::string upper = QString::fromStdString(Digest("admin123")).toUpper().toStdString();
  EXPECT_TRUE(store.CheckPassword(10000, upper));
  // The plain password is the right one, yet it is refused because only its digest is accepted. An
  // unknown account number also yields false instead of an exception.
  EXPECT_FALSE(store.CheckPassword(10000, "admin123"));
  EXPECT_FALSE(store.CheckPassword(10000, ""));
  EXPECT_FALSE(store.CheckPassword(424242, Digest("admin123")));
}

TEST_F(StoreTest, DemoDataHasTheRolesKindsAndRoomsTheReadmePromises) {
  Store store(Path());
  auto role = [&](const char* name) { return store.FindAccountByName(name)->role; };
  EXPECT_EQ(role("admin"), 255);
  EXPECT_EQ(role("patrol"), 70);
  EXPECT_EQ(role("service"), 235);
  EXPECT_TRUE(store.FindAccountByName("guest")->guest);
  EXPECT_TRUE(store.FindAccountByName("locked")->locked);
  EXPECT_TRUE(store.FindAccountByName("admin")->mayEnterHidden);
  EXPECT_FALSE(store.FindAccountByName("alice")->mayEnterHidden);

  const auto plain = store.FindRoom(1001);
  const auto withPassword = store.FindRoom(1002);
  const auto quiet = store.FindRoom(1003);
  ASSERT_TRUE(plain && withPassword && quiet);
  EXPECT_FALSE(plain->HasPassword());
  EXPECT_TRUE(plain->switches.AllowPublicChat());
  EXPECT_EQ(withPassword->password, "1234");
  EXPECT_FALSE(quiet->switches.AllowPublicChat());
  // Master, deputy and manager are looked up by name, so this checks that the rooms and the
  // accounts in the demo data agree with each other.
  EXPECT_EQ(plain->master, store.FindAccountByName("owner")->number);
  EXPECT_EQ(plain->deputies[0], store.FindAccountByName("deputy")->number);
  EXPECT_EQ(store.RoomManagerKind(1001, store.FindAccountByName("manager")->number),
            ManagerKind::Room);
  EXPECT_NE(plain->welcome.find("{style}font:"), std::string::npos);
}

TEST_F(StoreTest, TheFileHoldsNeitherPasswordsNorTheirDigests) {
  { Store store(Path()); }
  // The store was closed just above, so what it wrote is on disk before the raw bytes are read.
  QFile file(QString::fromStdString(Path()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  // With write-ahead logging, recent pages can sit in this side file instead of the main one.
  // SQLite normally removes it on a clean close, so failing to open it is no error.
  QFile wal(QString::fromStdString(Path() + "-wal"));
  if (wal.open(QIODevice::ReadOnly)) bytes += wal.readAll();
  ASSERT_TRUE(bytes.contains("admin"));  // the names are there: the search works
  for (const DemoAccount& demo : DemoAccounts()) {
    SCOPED_TRACE(demo.account.name);
    EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(demo.password)));
    EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(Digest(demo.password.c_str()))));
  }
}

TEST_F(StoreTest, AccountNamesAreUniqueWithoutRegardToCase) {
  Store store(Path());
  NewAccount created;
  created.account.name = "Newcomer";
  created.account.nickname = "新人";
  created.passwordDigest = Digest("secret");
  const int64_t number = store.CreateAccount(created);
  EXPECT_GT(number, 0);
  // One account is created as Newcomer, found as NEWCOMER, and blocks newcomer. Lookup and
  // uniqueness must ignore case alike, or a name could be taken and yet not be found.
  EXPECT_EQ(store.FindAccountByName("NEWCOMER")->number, number);
  EXPECT_TRUE(store.CheckPassword(number, Digest("secret")));
  created.account.name = "newcomer";
  EXPECT_THROW(store.CreateAccount(created), StoreError);
  // The name is changed to a free one so that the next refusal can only come from the malformed
  // digest. The lookup at the end shows that no row was left behind.
  created.account.name = "another";
  created.passwordDigest = "secret";  // a plain password is not a digest
  EXPECT_THROW(store.CreateAccount(created), StoreError);
  EXPECT_FALSE(store.FindAccountByName("another"));
}

TEST_F(StoreTest, PasswordChangesTakeEffectAndRefuseNonDigests) {
  Store store(Path());
  // A refused change must leave the old password working, which the next line checks before the
  // valid change is made.
  EXPECT_FALSE(store.SetPasswordDigest(10005, "plain text"));
  EXPECT_TRUE(store.CheckPassword(10005, Digest("alice123")));
  EXPECT_TRUE(store.SetPasswordDigest(10005, Digest("changed")));
  EXPECT_FALSE(store.CheckPassword(10005, Digest("alice123")));
  EXPECT_TRUE(store.CheckPassword(10005, Digest("changed")));
}

// The cases share one account and run in order, each starting from the balances the previous one
// left. The four refusals keep 100 and 50, then depositing 100 gives 0 and 150, and withdrawing
// 150 gives 150 and 0. Moving a row therefore changes what the later ones must expect.
TEST_F(StoreTest, MovingCoinsIsAllOrNothing) {
  Store store(Path());
  NewAccount created;
  created.account.name = "banker";
  created.account.nickname = "银行家";
  created.account.coins = 100;
  created.account.bankCoins = 50;
  created.passwordDigest = Digest("x");
  const int64_t n = store.CreateAccount(created);
  using S = BankOutcome::Status;
  struct Case {
    BankOperation operation;
    int64_t amount;
    S status;
    int64_t coins, bankCoins;
  } cases[] = {
      {BankOperation::Deposit, 101, S::NotEnoughCoins, 100, 50},
      {BankOperation::Withdraw, 51, S::NotEnoughBankCoins, 100, 50},
      {BankOperation::Deposit, 0, S::BadAmount, 100, 50},
      {BankOperation::Withdraw, -5, S::BadAmount, 100, 50},
      {BankOperation::Deposit, 100, S::Done, 0, 150},
      {BankOperation::Withdraw, 150, S::Done, 150, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.operation == BankOperation::Deposit ? "deposit " : "withdraw ") << c.amount);
    // The outcome reports the balances after the attempt, even when it is refused. They are
    // compared with a fresh read as well, so the report and the stored row cannot drift apart.
    const BankOutcome outcome = store.MoveCoins(n, c.operation, c.amount);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.coins, c.coins);
    EXPECT_EQ(outcome.bankCoins, c.bankCoins);
    EXPECT_EQ(store.FindAccount(n)->coins, c.coins);
    EXPECT_EQ(store.FindAccount(n)->bankCoins, c.bankCoins);
  }
  EXPECT_EQ(store.MoveCoins(424242, BankOperation::Deposit, 1).status, S::UnknownAccount);
}

TEST_F(StoreTest, BalancesNeverOutgrowWhatTheWireCarries) {
  Store store(Path());
  NewAccount created;
  created.account.name = "rich";
  created.account.nickname = "富翁";
  created.account.coins = 10;
  created.account.bankCoins = kMaxCoins - 5;
  created.passwordDigest = Digest("x");
  const int64_t n = store.CreateAccount(created);
  // The account holds 10 coins, so 6 are available, but the bank would end at kMaxCoins + 1.
  // Depositing 5 lands exactly on the limit, which is allowed, and leaves 5 coins in hand.
  EXPECT_EQ(store.MoveCoins(n, BankOperation::Deposit, 6).status, BankOutcome::Status::TooMany);
  EXPECT_EQ(store.MoveCoins(n, BankOperation::Deposit, 5).status, BankOutcome::Status::Done);
  // With 5 coins in hand, adding kMaxCoins goes over the limit and taking 6 would give -1, so both
  // are refused. Taking exactly 5 is accepted and ends at 0.
  EXPECT_FALSE(store.ChangeCoins(n, kMaxCoins));
  EXPECT_FALSE(store.ChangeCoins(n, -6));
  EXPECT_TRUE(store.ChangeCoins(n, -5));
  EXPECT_EQ(store.FindAccount(n)->coins, 0);
}

TEST_F(StoreTest, AGiftTheRecipientCannotHoldTakesNothingFromTheGiver) {
  Store store(Path());
  NewAccount full;
  full.account.name = "full";
  full.account.nickname = "满";
  full.account.coins = kMaxCoins;
  full.passwordDigest = Digest("x");
  const int64_t recipient = store.CreateAccount(full);
  const int64_t before = store.FindAccount(10006)->coins;
  // The recipient is already at kMaxCoins, so even one coin is too many. The giver's balance is
  // read again because taking the coin first and failing afterwards would lose it.
  EXPECT_FALSE(store.TransferCoins(10006, recipient, 1));
  EXPECT_EQ(store.FindAccount(10006)->coins, before);
  // One coin more than the giver owns is the smallest amount that must fail for lack of coins.
  EXPECT_FALSE(store.TransferCoins(10005, 10006, store.FindAccount(10005)->coins + 1));
  EXPECT_TRUE(store.TransferCoins(10006, 10005, 1000));
  EXPECT_EQ(store.FindAccount(10006)->coins, before - 1000);
}

// Six threads move coins of one account through two Store objects at once. Only moves reported as
// done are added up, so the final balances must equal the starting ones plus and minus those
// totals. A lost update, or a move reported wrongly, would break the sums.
TEST_F(StoreTest, ConcurrentBankRunsOnTwoConnectionsEndWithExactBalances) {
  Store first(Path());
  Store second(Path());  // as a second process would open it
  const int64_t number = 10006;
  const Account start = *first.FindAccount(number);
  const int64_t recipientStart = first.FindAccount(10005)->coins;
  // The threads add to these totals together, so plain integers would themselves lose updates and
  // make the check fail for the wrong reason.
  std::atomic<int64_t> deposited{0}, withdrawn{0}, giftsOut{0};
  auto worker = [&](Store& store, unsigned seed) {
    // Each thread has its own generator, seeded with its index. The amounts it draws repeat from
    // run to run, while the interleaving of the threads does not.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> amount(1, 40000);
    for (int i = 0; i < 150; ++i) {
      const int64_t value = amount(random);
      switch (random() % 3) {
        case 0:
          if (store.MoveCoins(number, BankOperation::Deposit, value).status ==
              BankOutcome::Status::Done)
            deposited += value;
          break;
        case 1:
          if (store.MoveCoins(number, BankOperation::Withdraw, value).status ==
              BankOutcome::Status::Done)
            withdrawn += value;
          break;
        default:
          // Gifts are kept small, from 1 to 401 coins, because they leave the account for good: a
          // value of 250 gives 3. The added 1 avoids a gift of zero.
          if (store.TransferCoins(number, 10005, value / 100 + 1)) giftsOut += value / 100 + 1;
      }
    }
  };
  std::vector<std::thread> threads;
  // Odd threads use the first Store and even ones the second, three each. This covers both threads
  // sharing one object and separate connections to one file. The std::ref is needed because
  // std::thread would otherwise try to copy the Store.
  for (unsigned t = 0; t < 6; ++t)
    threads.emplace_back(worker, t % 2 ? std::ref(first) : std::ref(second), t);
  for (auto& thread : threads) thread.join();
  const Account end = *first.FindAccount(number);
  // Without at least one successful move each way, the sums below could hold without testing
  // anything.
  EXPECT_GT(deposited.load(), 0);
  EXPECT_GT(withdrawn.load(), 0);
  // Gifts are taken from the coins in hand, so they appear here and not in the bank balance.
  EXPECT_EQ(end.coins, start.coins - deposited + withdrawn - giftsOut);
  EXPECT_EQ(end.bankCoins, start.bankCoins + deposited - withdrawn);
  EXPECT_EQ(second.FindAccount(10005)->coins, recipientStart + giftsOut);
}

TEST_F(StoreTest, RoomRecordsKeepEverySetting) {
  Store store(Path());
  RoomRecord room;
  room.number = 2001;
  room.name = "测试房间";
  room.password = "pw";
  room.master = 10001;
  // The zero in the third place must come back where it was. Closing the gap would move 10005 to
  // another position.
  room.deputies = {10002, 10003, 0, 10005};
  room.giftSpeed = 40;
  room.switches.SetAllowDice(false);
  room.switches.SetFreePublicMic(false);
  room.switches.SetFreePrivateMic(false);
  // This switch is turned on while the other eight are turned off, so reading it in place of one
  // of them would show up.
  room.switches.SetRoomClosed(true);
  room.switches.SetAllowColorWord(false);
  room.switches.SetAllowPublicChat(false);
  room.switches.SetAllowPrivateChat(false);
  room.switches.SetAllowRoomNotice(false);
  room.switches.SetShowEnterLeave(false);
  room.welcome = "你好{style}font:italic 12pt 黑体;color:#00ff00";
  room.notices = {"一", "<b>二</b>", "三"};
  room.serverPort = 12345;
  store.SaveRoom(room);
  const auto read = store.FindRoom(2001);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->name, room.name);
  EXPECT_EQ(read->password, room.password);
  EXPECT_EQ(read->deputies, room.deputies);
  EXPECT_EQ(read->giftSpeed, 40);
  const RoomSwitches& on = read->switches;
  EXPECT_FALSE(on.AllowDice() || on.FreePublicMic() || on.FreePrivateMic() || on.AllowColorWord() ||
               on.AllowPublicChat() || on.AllowPrivateChat() || on.AllowRoomNotice() ||
               on.ShowEnterLeave());
  EXPECT_TRUE(on.RoomClosed());
  EXPECT_EQ(read->welcome, room.welcome);
  EXPECT_EQ(read->notices, room.notices);
  EXPECT_EQ(read->serverPort, 12345);

  // Saving again replaces the settings and keeps the room's lists.
  store.AddToBlacklist(2001, 10009);
  // The blacklist entry was added between the two saves. Saving by deleting and recreating the
  // room could lose it, so it is checked again after the update.
  room.name = "改名了";
  room.switches.SetAllowDice(true);
  store.SaveRoom(room);
  EXPECT_EQ(store.FindRoom(2001)->name, "改名了");
  EXPECT_TRUE(store.FindRoom(2001)->switches.AllowDice());
  EXPECT_TRUE(store.IsBlacklisted(2001, 10009));
}

// Flips one switch at a time from its default, which reveals two switches stored in each other's
// place. The test above cannot see that for the eight it sets alike. The same room is saved again
// each round, so the previous flip must also be undone.
TEST_F(StoreTest, RoomRecordsKeepEachSwitchAlone) {
  Store store(Path());
  for (const RoomSwitchRow& row : kRoomSwitchRows) {
    SCOPED_TRACE(row.key);
    RoomRecord room;
    room.number = 2001;
    room.name = "开关";
    room.switches.SetSwitch(row.id, !row.byDefault);
    store.SaveRoom(room);
    EXPECT_EQ(store.FindRoom(2001)->switches, room.switches);
  }
}

TEST_F(StoreTest, RoomListsAddRemoveAndExpire) {
  Store store(Path());
  store.SetRoomManager(1002, 10005, ManagerKind::Temporary);
  store.SetRoomManager(1002, 10006, ManagerKind::Temporary);
  store.SetRoomManager(1002, 10006, ManagerKind::Room);  // promoted, not listed twice
  EXPECT_EQ(store.RoomManagers(1002).size(), 2u);
  // Only 10005 is still temporary at this point, because 10006 was promoted. Clearing must
  // therefore leave exactly one manager.
  store.ClearTemporaryManagers(1002);
  EXPECT_EQ(store.RoomManagers(1002),
            (std::vector<std::pair<int64_t, ManagerKind>>{{10006, ManagerKind::Room}}));
  // The result tells whether an entry was there to remove, so the same call returns false the
  // second time.
  EXPECT_TRUE(store.RemoveRoomManager(1002, 10006));
  EXPECT_FALSE(store.RemoveRoomManager(1002, 10006));

  store.AddToBlacklist(1001, 10009);
  // Adding the same account twice is accepted silently and leaves one entry, so a single removal
  // is enough to lift the ban.
  store.AddToBlacklist(1001, 10009);
  EXPECT_EQ(store.Blacklist(1001), std::vector<int64_t>{10009});
  EXPECT_FALSE(store.IsBlacklisted(1002, 10009));
  EXPECT_TRUE(store.RemoveFromBlacklist(1001, 10009));
  EXPECT_FALSE(store.IsBlacklisted(1001, 10009));

  // The end is exclusive: a mute until 1000 still holds at 999 and is over at 1000. The caller
  // passes the current time, so expiry can be tested without waiting.
  store.Mute(1001, 10005, 1000);
  EXPECT_TRUE(store.IsMuted(1001, 10005, 999));
  EXPECT_FALSE(store.IsMuted(1001, 10005, 1000));
  store.Mute(1001, 10005, 5000);  // a new mute replaces the old end
  EXPECT_TRUE(store.IsMuted(1001, 10005, 4999));
  EXPECT_TRUE(store.Unmute(1001, 10005));
  // Time 0 lies well before the end at 5000, so only the removal of the mute can make this false.
  EXPECT_FALSE(store.IsMuted(1001, 10005, 0));

  store.AddFavourite(10005, 1003);
  store.AddFavourite(10005, 1001);
  store.AddFavourite(10005, 1003);
  // Favourites keep the order in which they were added, not the order of room numbers. Adding 1003
  // again neither repeats it nor moves it behind 1001.
  EXPECT_EQ(store.Favourites(10005), (std::vector<int64_t>{1003, 1001}));
  EXPECT_TRUE(store.RemoveFavourite(10005, 1003));
  EXPECT_EQ(store.Favourites(10005), std::vector<int64_t>{1001});
  // Lists only name rooms and accounts that exist.
  EXPECT_THROW(store.AddFavourite(10005, 9999), StoreError);
}
