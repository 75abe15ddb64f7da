#pragma once
// The service's store: accounts with their coins, rooms with their
// settings, and the per-room lists (managers, blacklist, mutes) and the
// users' favourite rooms, in one SQLite file.
//
// Thread-safe: every operation holds the store's lock for its whole run,
// and every change that touches more than one value is one transaction, so
// several stores on one file (several processes) stay consistent too.
// Failures of SQLite itself are thrown as StoreError.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service/store/account.h"
#include "service/store/coinbooking.h"
#include "service/store/database.h"
#include "service/store/roomrecord.h"

struct StoreOptions {
  // The room port the demo rooms are seeded with.
  int demoRoomPort = 10086;
  // Seed demo accounts and rooms into a new store.
  bool seedDemoData = true;
};

enum class BankOperation { Deposit, Withdraw };

struct BankOutcome {
  enum class Status {
    Done,
    UnknownAccount,
    BadAmount,           // 0 or less
    NotEnoughCoins,      // a deposit above the purse
    NotEnoughBankCoins,  // a withdrawal above the bank balance
    TooMany,             // the result would not fit the 32-bit balances of the wire
  };
  Status status = Status::UnknownAccount;
  int64_t coins = 0;  // after the operation (unchanged when refused)
  int64_t bankCoins = 0;
};

class Store {
 public:
  // Opens or creates the store, brings its schema up to date and, when it
  // was new, seeds the demo data.
  explicit Store(const std::string& path, const StoreOptions& options = {});

  // Accounts.
  std::optional<Account> FindAccount(int64_t number);
  std::optional<Account> FindAccountByName(const std::string& name);
  // True when the digest is the account's password digest. False for an
  // unknown account.
  bool CheckPassword(int64_t number, const std::string& passwordDigest);
  // Creates the account and returns its number; throws StoreError for a
  // taken name or number, or a digest that is not 32 hexadecimal digits.
  int64_t CreateAccount(const NewAccount& account);
  bool SetPasswordDigest(int64_t number, const std::string& passwordDigest);
  bool SetLocked(int64_t number, bool locked);
  bool UpdateProfile(int64_t number, const std::string& nickname, int face);
  // The nickname and head picture and, when newDigest is not empty, the
  // password, all in one transaction; false for an unknown account or a
  // new digest that is not one (nothing changes then).
  bool ChangeProfile(int64_t number, const std::string& nickname, int face,
                     const std::string& newDigest);

  // Coins. Moving between purse and bank is all or nothing.
  BankOutcome MoveCoins(int64_t number, BankOperation operation, int64_t amount);
  // Adds delta (negative: takes) to the purse when the result stays between
  // 0 and the 32-bit limit; false otherwise or for an unknown account.
  bool ChangeCoins(int64_t number, int64_t delta);
  // Moves coins from one purse to another (a gift), all or nothing.
  bool TransferCoins(int64_t from, int64_t to, int64_t amount);
  bool ChangePoints(int64_t number, int64_t delta);

  // Books coins and points between accounts, the house balancing the rest,
  // as one transaction: all lines or, refused, none (coinbooking.h).
  BookingOutcome Book(const CoinBooking& booking);
  // The house's coins: what bookings took in minus what they paid out.
  int64_t HouseCoins();
  // The sum of all coins, bank coins, points and the house's coins.
  ValueTotal TotalValue();

  // Rooms.
  std::optional<RoomRecord> FindRoom(int64_t number);
  std::vector<RoomRecord> Rooms();
  // Inserts or replaces the room's record (its lists are kept).
  void SaveRoom(const RoomRecord& room);

  // Room managers: an account is at most one kind of manager in a room.
  void SetRoomManager(int64_t room, int64_t account, ManagerKind kind);
  bool RemoveRoomManager(int64_t room, int64_t account);
  std::optional<ManagerKind> RoomManagerKind(int64_t room, int64_t account);
  std::vector<std::pair<int64_t, ManagerKind>> RoomManagers(int64_t room);
  // Drops every temporary manager of the room (they last while the room runs).
  void ClearTemporaryManagers(int64_t room);

  // Blacklist of a room.
  void AddToBlacklist(int64_t room, int64_t account);
  bool RemoveFromBlacklist(int64_t room, int64_t account);
  bool IsBlacklisted(int64_t room, int64_t account);
  std::vector<int64_t> Blacklist(int64_t room);

  // Mutes of a room, until a time in seconds since the epoch.
  void Mute(int64_t room, int64_t account, int64_t untilSeconds);
  bool Unmute(int64_t room, int64_t account);
  // Muted at the given time: the mute's end lies after it.
  bool IsMuted(int64_t room, int64_t account, int64_t nowSeconds);

  // Favourite rooms of an account, in the order added.
  void AddFavourite(int64_t account, int64_t room);
  bool RemoveFavourite(int64_t account, int64_t room);
  std::vector<int64_t> Favourites(int64_t account);

  // For modules that keep tables of their own (added by migration steps):
  // runs f(Database&) under the store's lock.
  template <class F>
  auto WithDatabase(F&& f) {
    std::lock_guard lock(FLock);
    return f(FDb);
  }

 private:
  // Runs Update, a balance change with the parameters delta, number, delta,
  // delta, limit; true when it changed the account.
  bool ChangeBalance(const char* update, int64_t number, int64_t delta);
  std::optional<Account> FindAccountWhere(const char* where,
                                          const std::function<void(Statement&)>& bind);

  std::mutex FLock;  // guards FDb: one operation at a time
  Database FDb;
};

// The largest balance the wire can carry.
inline constexpr int64_t kMaxCoins = 2147483647;
