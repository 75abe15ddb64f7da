/*
 * Keeps seals in a map that answers lookups and mirrors the user_seals table. Load replaces the
 * map with the table's contents, Stamp and Clear change both sides, and the static writers touch
 * only the table. The map has no lock of its own.
 */
#include "service/rooms/sealbook.h"

namespace rooms {

void SealBook::Load(int64_t nowSeconds) {
  FSeals.clear();
  FStore.WithDatabase([&](Database& db) {
    // Ended rows go first, so the query below needs no time filter; a seal ending exactly at
    // nowSeconds counts as over, as in SealOf.
    db.Prepare("DELETE FROM user_seals WHERE until_seconds <= ?").Bind(1, nowSeconds).Run();
    Statement query = db.Prepare("SELECT account, seal_key, until_seconds FROM user_seals");
    while (query.Step()) {
      FSeals[query.Int(0)] = {static_cast<int32_t>(query.Int(1)), query.Int(2)};
    }
  });
}

void SealBook::WriteStamp(Database& db, int64_t account, int32_t sealKey, int64_t untilSeconds) {
  db.Prepare(
        "INSERT INTO user_seals (account, seal_key, until_seconds) VALUES (?, ?, ?) "
        "ON CONFLICT (account) DO UPDATE SET seal_key = excluded.seal_key, "
        "until_seconds = excluded.until_seconds")
      .Bind(1, account)
      .Bind(2, sealKey)
      .Bind(3, untilSeconds)
      .Run();
}

void SealBook::WriteClear(Database& db, int64_t account) {
  db.Prepare("DELETE FROM user_seals WHERE account = ?").Bind(1, account).Run();
}

void SealBook::Remember(int64_t account, int32_t sealKey, int64_t untilSeconds) {
  FSeals[account] = {sealKey, untilSeconds};
}

void SealBook::Stamp(int64_t account, int32_t sealKey, int64_t untilSeconds) {
  // The table is written first: if that throws, the map still holds the previous seal.
  FStore.WithDatabase([&](Database& db) { WriteStamp(db, account, sealKey, untilSeconds); });
  Remember(account, sealKey, untilSeconds);
}

bool SealBook::Clear(int64_t account) {
  if (!FSeals.erase(account)) return false;
  FStore.WithDatabase([&](Database& db) { WriteClear(db, account); });
  return true;
}

int32_t SealBook::SealOf(int64_t account, int64_t nowSeconds) const {
  const auto found = FSeals.find(account);
  // Hides an ended seal that TakeExpired has not yet removed: one running until 100 already gives
  // -1 at 100.
  if (found == FSeals.end() || found->second.untilSeconds <= nowSeconds) return -1;
  return found->second.key;
}

std::vector<int64_t> SealBook::TakeExpired(int64_t nowSeconds) {
  std::vector<int64_t> expired;
  for (const auto& [account, seal] : FSeals) {
    if (seal.untilSeconds <= nowSeconds) expired.push_back(account);
  }
  // Clear erases from FSeals, which would invalidate the loop above, so the accounts are collected
  // first.
  for (int64_t account : expired) Clear(account);
  return expired;
}

}  // namespace rooms
