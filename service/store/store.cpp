/*
 * Turns calls on Store into prepared SQL statements on FDb, run while FLock is held. The
 * constructor migrates the schema and fills a new file before any other method can run. Reads step
 * a statement and copy its rows into plain structs before the lock is released; the writes that
 * return bool judge success by the row count in FDb.Changes(). Changes made of several statements
 * open a Transaction, and returning without Commit undoes them. FLock is not recursive, so code
 * that holds it works on FDb directly or through free helpers and must not call a Store method
 * that locks.
 */
#include "service/store/store.h"

#include "service/store/demoseed.h"
#include "service/store/migration.h"
#include "service/store/passwordhash.h"
#include "service/store/rowwriters.h"

namespace {

// ReadAccount reads these columns by position, so a column added, removed or moved here needs the
// same change there.
constexpr char kAccountColumns[] =
    "number, name, nickname, face, role, vip_kind, star_kind, net_kind, coins, bank_coins, "
    "points, locked, guest, may_enter_hidden";

// Needs a row from a statement that has just stepped to one. Columns count from 0 here, while Bind
// counts parameters from 1.
Account ReadAccount(const Statement& row) {
  Account account;
  account.number = row.Int(0);
  account.name = row.Text(1);
  account.nickname = row.Text(2);
  account.face = static_cast<int>(row.Int(3));
  account.role = static_cast<int>(row.Int(4));
  account.vipKind = static_cast<int>(row.Int(5));
  account.starKind = static_cast<int>(row.Int(6));
  account.netKind = static_cast<int>(row.Int(7));
  account.coins = row.Int(8);
  account.bankCoins = row.Int(9);
  account.points = row.Int(10);
  account.locked = row.Int(11) != 0;
  account.guest = row.Int(12) != 0;
  account.mayEnterHidden = row.Int(13) != 0;
  return account;
}

// A store counts as new until its meta table holds a 'seeded' row. The row's value plays no part,
// nor do the accounts or rooms already present.
bool NewStore(Database& db) {
  Statement statement = db.Prepare("SELECT value FROM meta WHERE key = 'seeded'");
  return !statement.Step();
}

}  // namespace

Store::Store(const std::string& path, const StoreOptions& options) : FDb(path) {
  std::lock_guard lock(FLock);
  ApplyMigrations(FDb, StoreMigrations());
  // Migrations have run by now on every open; only the seeding below is limited to a new store.
  if (!NewStore(FDb)) return;
  // The demo data and the 'seeded' mark commit together: if seeding throws, neither stays and the
  // next open tries again. The mark is also written, as "empty", when no demo data is wanted, so a
  // later open with seedDemoData set does not add it to a store in use.
  Transaction transaction(FDb);
  if (options.seedDemoData) SeedDemoData(FDb, options.demoRoomPort);
  FDb.Prepare("INSERT INTO meta (key, value) VALUES ('seeded', ?)")
      .Bind(1, std::string(options.seedDemoData ? "demo" : "empty"))
      .Run();
  transaction.Commit();
}

// Shared by the lookups by number and by name. The condition becomes part of the SQL text, so it
// must be fixed text with placeholders, and values go in through bind. The callback runs with
// FLock held and must not call back into the store.
std::optional<Account> Store::FindAccountWhere(const char* where,
                                               const std::function<void(Statement&)>& bind) {
  std::lock_guard lock(FLock);
  Statement statement =
      FDb.Prepare(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + where);
  bind(statement);
  if (!statement.Step()) return std::nullopt;
  return ReadAccount(statement);
}

std::optional<Account> Store::FindAccount(int64_t number) {
  return FindAccountWhere("number = ?", [&](Statement& s) { s.Bind(1, number); });
}

std::optional<Account> Store::FindAccountByName(const std::string& name) {
  return FindAccountWhere("name = ?", [&](Statement& s) { s.Bind(1, name); });
}

// The stored salt and hash go to Matches with the given digest; the hash itself is not returned. A
// caller can't tell an unknown account from a wrong password by the result.
bool Store::CheckPassword(int64_t number, const std::string& passwordDigest) {
  std::lock_guard lock(FLock);
  Statement statement =
      FDb.Prepare("SELECT password_salt, password_hash FROM accounts WHERE number = ?");
  statement.Bind(1, number);
  if (!statement.Step()) return false;
  return passwordhash::Matches(statement.Text(0), statement.Text(1), passwordDigest);
}

int64_t Store::CreateAccount(const NewAccount& created) {
  // Checked before the lock is taken, so a malformed digest costs no database work. Here it
  // throws, while SetPasswordDigest and ChangeProfile return false for it.
  if (!passwordhash::IsDigest(created.passwordDigest))
    throw StoreError("create account: the password digest is not 32 hexadecimal digits");
  std::lock_guard lock(FLock);
  return InsertAccount(FDb, created);
}

bool Store::SetPasswordDigest(int64_t number, const std::string& passwordDigest) {
  if (!passwordhash::IsDigest(passwordDigest)) return false;
  std::lock_guard lock(FLock);
  // Each password change gets a new salt. Salt and hash are written by one UPDATE, because a hash
  // stored beside another salt would no longer match its password.
  const std::string salt = passwordhash::NewSalt();
  FDb.Prepare("UPDATE accounts SET password_salt = ?, password_hash = ? WHERE number = ?")
      .Bind(1, salt)
      .Bind(2, passwordhash::Hash(salt, passwordDigest))
      .Bind(3, number)
      .Run();
  // The update is keyed by number, so an unknown account changes 0 rows and gives false. The count
  // belongs to the last change on the connection and has to be read before the lock is released.
  return FDb.Changes() == 1;
}

bool Store::SetLocked(int64_t number, bool locked) {
  std::lock_guard lock(FLock);
  FDb.Prepare("UPDATE accounts SET locked = ? WHERE number = ?")
      .Bind(1, locked ? 1 : 0)
      .Bind(2, number)
      .Run();
  // SQLite counts the rows an UPDATE matches, even if their values stay the same, so locking an
  // account that is already locked still returns true.
  return FDb.Changes() == 1;
}

bool Store::UpdateProfile(int64_t number, const std::string& nickname, int face) {
  std::lock_guard lock(FLock);
  FDb.Prepare("UPDATE accounts SET nickname = ?, face = ? WHERE number = ?")
      .Bind(1, nickname)
      .Bind(2, face)
      .Bind(3, number)
      .Run();
  return FDb.Changes() == 1;
}

bool Store::ChangeProfile(int64_t number, const std::string& nickname, int face,
                          const std::string& newDigest) {
  // An empty digest means "keep the password" and passes; a malformed one is refused before the
  // nickname or face is touched.
  if (!newDigest.empty() && !passwordhash::IsDigest(newDigest)) return false;
  std::lock_guard lock(FLock);
  // UpdateProfile and SetPasswordDigest can't be called from here, as both lock FLock again. Their
  // statements are repeated inside one transaction, so a failure in the password step also takes
  // back the profile change.
  Transaction transaction(FDb);
  FDb.Prepare("UPDATE accounts SET nickname = ?, face = ? WHERE number = ?")
      .Bind(1, nickname)
      .Bind(2, face)
      .Bind(3, number)
      .Run();
  if (FDb.Changes() != 1) return false;
  if (!newDigest.empty()) {
    const std::string salt = passwordhash::NewSalt();
    FDb.Prepare("UPDATE accounts SET password_salt = ?, password_hash = ? WHERE number = ?")
        .Bind(1, salt)
        .Bind(2, passwordhash::Hash(salt, newDigest))
        .Bind(3, number)
        .Run();
  }
  transaction.Commit();
  return true;
}

BankOutcome Store::MoveCoins(int64_t number, BankOperation operation, int64_t amount) {
  std::lock_guard lock(FLock);
  Transaction transaction(FDb);
  Statement read = FDb.Prepare("SELECT coins, bank_coins FROM accounts WHERE number = ?");
  read.Bind(1, number);
  BankOutcome outcome;
  // The outcome starts as UnknownAccount with zero balances, which is what a missing row returns.
  if (!read.Step()) return outcome;
  outcome.coins = read.Int(0);
  outcome.bankCoins = read.Int(1);
  using Status = BankOutcome::Status;
  const bool deposit = operation == BankOperation::Deposit;
  // From here on the checks speak of a source and a target: a deposit goes from purse to bank, a
  // withdrawal from bank to purse.
  const int64_t from = deposit ? outcome.coins : outcome.bankCoins;
  const int64_t to = deposit ? outcome.bankCoins : outcome.coins;
  // This has to come first: a negative amount would pass the balance check below and move coins
  // the opposite way.
  if (amount <= 0) {
    outcome.status = Status::BadAmount;
  } else if (amount > from) {
    outcome.status = deposit ? Status::NotEnoughCoins : Status::NotEnoughBankCoins;
  } else if (to > kMaxCoins - amount) {
    outcome.status = Status::TooMany;
  } else {
    // One statement serves both directions through the sign. Withdrawing 30 with 100 in the purse
    // and 50 in the bank gives sign -1: the purse becomes 100 + 30 = 130 and the bank 50 - 30 =
    // 20, the sum staying 150.
    const int64_t sign = deposit ? 1 : -1;
    FDb.Prepare(
           "UPDATE accounts SET coins = coins - ?, bank_coins = bank_coins + ? "
           "WHERE number = ?")
        .Bind(1, sign * amount)
        .Bind(2, sign * amount)
        .Bind(3, number)
        .Run();
    transaction.Commit();
    // The returned balances follow the same arithmetic as the UPDATE, and only after the commit.
    // Refused moves skip this and report the balances as read.
    outcome.coins -= sign * amount;
    outcome.bankCoins += sign * amount;
    outcome.status = Status::Done;
  }
  return outcome;
}

// The range test sits in the WHERE clause, so test and change are one step. With 50 coins and a
// delta of -80 the result would be -30: no row matches and the purse stays at 50.
bool Store::ChangeCoins(int64_t number, int64_t delta) {
  return ChangeBalance(
      "UPDATE accounts SET coins = coins + ? WHERE number = ? AND coins + ? >= 0 AND "
      "coins + ? <= ?",
      number, delta);
}

bool Store::TransferCoins(int64_t from, int64_t to, int64_t amount) {
  // A negative amount would draw coins from the receiver, so it is refused along with zero and a
  // transfer to oneself.
  if (amount <= 0 || from == to) return false;
  std::lock_guard lock(FLock);
  Transaction transaction(FDb);
  // An unknown sender and one with too few coins look alike here: neither matches a row, and the
  // transfer ends before anything is credited.
  FDb.Prepare("UPDATE accounts SET coins = coins - ? WHERE number = ? AND coins >= ?")
      .Bind(1, amount)
      .Bind(2, from)
      .Bind(3, amount)
      .Run();
  if (FDb.Changes() != 1) return false;
  // The receiver must exist and stay within kMaxCoins. A purse of 2147483600 can't take 100 more,
  // so the whole transfer fails.
  FDb.Prepare("UPDATE accounts SET coins = coins + ? WHERE number = ? AND coins + ? <= ?")
      .Bind(1, amount)
      .Bind(2, to)
      .Bind(3, amount)
      .Bind(4, kMaxCoins)
      .Run();
  if (FDb.Changes() != 1) return false;  // the transaction rolls the debit back
  transaction.Commit();
  return true;
}

bool Store::ChangePoints(int64_t number, int64_t delta) {
  return ChangeBalance(
      "UPDATE accounts SET points = points + ? WHERE number = ? AND points + ? >= 0 AND "
      "points + ? <= ?",
      number, delta);
}

// The binding order is fixed, so any statement passed in must have its five placeholders in just
// this order.
bool Store::ChangeBalance(const char* update, int64_t number, int64_t delta) {
  std::lock_guard lock(FLock);
  FDb.Prepare(update)
      .Bind(1, delta)
      .Bind(2, number)
      .Bind(3, delta)
      .Bind(4, delta)
      .Bind(5, kMaxCoins)
      .Run();
  return FDb.Changes() == 1;
}

std::optional<RoomRecord> Store::FindRoom(int64_t number) {
  std::lock_guard lock(FLock);
  // RoomColumns and ReadRoomRecord share one column order; selecting other columns here would fill
  // the wrong fields.
  Statement statement = FDb.Prepare("SELECT " + RoomColumns() + " FROM rooms WHERE number = ?");
  statement.Bind(1, number);
  if (!statement.Step()) return std::nullopt;
  return ReadRoomRecord(statement);
}

std::vector<RoomRecord> Store::Rooms() {
  std::lock_guard lock(FLock);
  Statement statement = FDb.Prepare("SELECT " + RoomColumns() + " FROM rooms ORDER BY number");
  std::vector<RoomRecord> rooms;
  while (statement.Step()) rooms.push_back(ReadRoomRecord(statement));
  return rooms;
}

void Store::SaveRoom(const RoomRecord& room) {
  std::lock_guard lock(FLock);
  SaveRoomRecord(FDb, room);
}

void Store::SetRoomManager(int64_t room, int64_t account, ManagerKind kind) {
  std::lock_guard lock(FLock);
  // The upsert relies on (room, account) being unique: a second call changes the kind in place
  // instead of adding a row. The kind is stored as its enum number, so renumbering ManagerKind
  // would change the meaning of saved rows.
  FDb.Prepare(
         "INSERT INTO room_managers (room, account, kind) VALUES (?, ?, ?) "
         "ON CONFLICT (room, account) DO UPDATE SET kind = excluded.kind")
      .Bind(1, room)
      .Bind(2, account)
      .Bind(3, static_cast<int64_t>(kind))
      .Run();
}

bool Store::RemoveRoomManager(int64_t room, int64_t account) {
  std::lock_guard lock(FLock);
  FDb.Prepare("DELETE FROM room_managers WHERE room = ? AND account = ?")
      .Bind(1, room)
      .Bind(2, account)
      .Run();
  return FDb.Changes() == 1;
}

std::optional<ManagerKind> Store::RoomManagerKind(int64_t room, int64_t account) {
  std::lock_guard lock(FLock);
  Statement statement =
      FDb.Prepare("SELECT kind FROM room_managers WHERE room = ? AND account = ?");
  statement.Bind(1, room).Bind(2, account);
  if (!statement.Step()) return std::nullopt;
  return static_cast<ManagerKind>(statement.Int(0));
}

std::vector<std::pair<int64_t, ManagerKind>> Store::RoomManagers(int64_t room) {
  std::lock_guard lock(FLock);
  Statement statement =
      FDb.Prepare("SELECT account, kind FROM room_managers WHERE room = ? ORDER BY account");
  statement.Bind(1, room);
  std::vector<std::pair<int64_t, ManagerKind>> managers;
  while (statement.Step())
    managers.emplace_back(statement.Int(0), static_cast<ManagerKind>(statement.Int(1)));
  return managers;
}

// Managers of another kind stay, since the kind is part of the condition.
void Store::ClearTemporaryManagers(int64_t room) {
  std::lock_guard lock(FLock);
  FDb.Prepare("DELETE FROM room_managers WHERE room = ? AND kind = ?")
      .Bind(1, room)
      .Bind(2, static_cast<int64_t>(ManagerKind::Temporary))
      .Run();
}

void Store::AddToBlacklist(int64_t room, int64_t account) {
  std::lock_guard lock(FLock);
  // Adding an account twice leaves one row and is no error, so callers needn't ask IsBlacklisted
  // first.
  FDb.Prepare("INSERT OR IGNORE INTO blacklist (room, account) VALUES (?, ?)")
      .Bind(1, room)
      .Bind(2, account)
      .Run();
}

bool Store::RemoveFromBlacklist(int64_t room, int64_t account) {
  std::lock_guard lock(FLock);
  FDb.Prepare("DELETE FROM blacklist WHERE room = ? AND account = ?")
      .Bind(1, room)
      .Bind(2, account)
      .Run();
  return FDb.Changes() == 1;
}

bool Store::IsBlacklisted(int64_t room, int64_t account) {
  std::lock_guard lock(FLock);
  Statement statement = FDb.Prepare("SELECT 1 FROM blacklist WHERE room = ? AND account = ?");
  statement.Bind(1, room).Bind(2, account);
  return statement.Step();
}

std::vector<int64_t> Store::Blacklist(int64_t room) {
  std::lock_guard lock(FLock);
  Statement statement =
      FDb.Prepare("SELECT account FROM blacklist WHERE room = ? ORDER BY account");
  statement.Bind(1, room);
  std::vector<int64_t> accounts;
  while (statement.Step()) accounts.push_back(statement.Int(0));
  return accounts;
}

void Store::Mute(int64_t room, int64_t account, int64_t untilSeconds) {
  std::lock_guard lock(FLock);
  // The latest call wins, even if it ends sooner: a mute until 1000 followed by one until 500 ends
  // at 500.
  FDb.Prepare(
         "INSERT INTO mutes (room, account, until) VALUES (?, ?, ?) "
         "ON CONFLICT (room, account) DO UPDATE SET until = excluded.until")
      .Bind(1, room)
      .Bind(2, account)
      .Bind(3, untilSeconds)
      .Run();
}

// True means a row was removed, not that the mute was still running: IsMuted leaves expired rows
// in place.
bool Store::Unmute(int64_t room, int64_t account) {
  std::lock_guard lock(FLock);
  FDb.Prepare("DELETE FROM mutes WHERE room = ? AND account = ?")
      .Bind(1, room)
      .Bind(2, account)
      .Run();
  return FDb.Changes() == 1;
}

bool Store::IsMuted(int64_t room, int64_t account, int64_t nowSeconds) {
  std::lock_guard lock(FLock);
  Statement statement =
      FDb.Prepare("SELECT 1 FROM mutes WHERE room = ? AND account = ? AND until > ?");
  statement.Bind(1, room).Bind(2, account).Bind(3, nowSeconds);
  return statement.Step();
}

void Store::AddFavourite(int64_t account, int64_t room) {
  std::lock_guard lock(FLock);
  // A repeated add is ignored and keeps the old row, so the room keeps its place in the list.
  FDb.Prepare("INSERT OR IGNORE INTO favourites (account, room) VALUES (?, ?)")
      .Bind(1, account)
      .Bind(2, room)
      .Run();
}

bool Store::RemoveFavourite(int64_t account, int64_t room) {
  std::lock_guard lock(FLock);
  FDb.Prepare("DELETE FROM favourites WHERE account = ? AND room = ?")
      .Bind(1, account)
      .Bind(2, room)
      .Run();
  return FDb.Changes() == 1;
}

std::vector<int64_t> Store::Favourites(int64_t account) {
  std::lock_guard lock(FLock);
  // The rowid grows with each insert and so gives the order of adding. A room removed and added
  // again moves to the end.
  Statement statement = FDb.Prepare("SELECT room FROM favourites WHERE account = ? ORDER BY rowid");
  statement.Bind(1, account);
  std::vector<int64_t> rooms;
  while (statement.Step()) rooms.push_back(statement.Int(0));
  return rooms;
}
