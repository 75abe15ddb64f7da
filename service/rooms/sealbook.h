#pragma once
// The seals on the users of the service, kept in the store so that a
// restart does not take away a paid seal. A seal is on an account, so it
// shows in every room the user is in, until its time is over.

#include <cstdint>
#include <map>
#include <vector>

#include "service/store/store.h"

namespace rooms {

class SealBook {
 public:
  explicit SealBook(Store& store) : FStore(store) {}

  // Reads the seals still running at nowSeconds; the rest are forgotten.
  void Load(int64_t nowSeconds);

  // Puts the seal on the account until the given time, replacing its seal.
  void Stamp(int64_t account, int32_t sealKey, int64_t untilSeconds);
  // False when the account had no running seal.
  bool Clear(int64_t account);
  // The store's part of a stamp or a clear, for a transaction that also
  // books its price; Remember and Forget then bring this book up to date.
  static void WriteStamp(Database& db, int64_t account, int32_t sealKey, int64_t untilSeconds);
  static void WriteClear(Database& db, int64_t account);
  void Remember(int64_t account, int32_t sealKey, int64_t untilSeconds);
  void Forget(int64_t account) { FSeals.erase(account); }
  // The account's seal at that time, or -1.
  int32_t SealOf(int64_t account, int64_t nowSeconds) const;
  // Takes off the seals whose time is over and returns their accounts.
  std::vector<int64_t> TakeExpired(int64_t nowSeconds);

 private:
  struct Seal {
    int32_t key = -1;
    int64_t untilSeconds = 0;
  };

  Store& FStore;
  std::map<int64_t, Seal> FSeals;  // by account; the store holds the same
};

}  // namespace rooms
