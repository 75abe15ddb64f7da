/*
 * Slows password guessing with waits that grow as failures add up, counted separately per account
 * and per address in one table. WaitMs gives the longer of the two waits, and Failed raises both
 * counts. Succeeded clears the account's count alone, so the address keeps its failures. These
 * methods take FLock; WaitOf, Count and ForgetOldest rely on it being held.
 */
#include "service/security/guessguard.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::string AccountKey(const std::string& account) { return "a:" + account; }
std::string AddressKey(uint32_t address) { return "i:" + std::to_string(address); }

}  // namespace

GuessGuard::GuessGuard(const Clock& clock, GuessLimits limits) : FClock(clock), FLimits(limits) {}

uint32_t GuessGuard::WaitOf(const std::string& key, uint32_t now) {
  const auto found = FEntries.find(key);
  if (found == FEntries.end()) return 0;
  const Entry& entry = found->second;
  const uint32_t since = TicksBetween(entry.lastFailure, now);
  if (since >= FLimits.forgetMs) {
    FEntries.erase(found);
    return 0;
  }
  uint32_t needed = 0;
  if (entry.failures >= FLimits.lockFailures) {
    needed = FLimits.lockMs;
  } else if (entry.failures > FLimits.freeFailures) {
    // With 3 free failures and a first delay of 1000 ms, the 4th failure shifts by 0 for 1000 ms
    // and the 6th by 2 for 4000 ms. Capping the shift at 20 keeps the 64-bit product from
    // overflowing before maxDelayMs limits it.
    const int doublings = std::min(entry.failures - FLimits.freeFailures - 1, 20);
    needed = static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{FLimits.firstDelayMs} << doublings, FLimits.maxDelayMs));
  }
  // Time already passed counts: 4000 needed and 1500 since the last failure leaves 2500.
  return since >= needed ? 0 : needed - since;
}

uint32_t GuessGuard::WaitMs(const std::string& account, uint32_t address) {
  const uint32_t now = FClock.Now();
  std::lock_guard lock(FLock);
  uint32_t wait = WaitOf(AddressKey(address), now);
  if (!account.empty()) wait = std::max(wait, WaitOf(AccountKey(account), now));
  return wait;
}

void GuessGuard::Count(const std::string& key, uint32_t now) {
  // Only a new key grows the table, so a known one evicts nothing.
  if (FEntries.size() >= FLimits.maxKeys && !FEntries.count(key)) ForgetOldest();
  Entry& entry = FEntries[key];
  if (entry.failures > 0 && TicksBetween(entry.lastFailure, now) >= FLimits.forgetMs)
    entry.failures = 0;
  ++entry.failures;
  entry.lastFailure = now;
}

void GuessGuard::Failed(const std::string& account, uint32_t address) {
  const uint32_t now = FClock.Now();
  std::lock_guard lock(FLock);
  Count(AddressKey(address), now);
  if (!account.empty()) Count(AccountKey(account), now);
}

void GuessGuard::Succeeded(const std::string& account) {
  std::lock_guard lock(FLock);
  FEntries.erase(AccountKey(account));
}

size_t GuessGuard::KeyCount() {
  std::lock_guard lock(FLock);
  return FEntries.size();
}

// A full table forgets its older half at once, so the cost spreads over
// the many failures that filled it; the keys that fail now (the flooding
// address among them) stay.
void GuessGuard::ForgetOldest() {
  const uint32_t now = FClock.Now();
  std::vector<std::pair<uint32_t, std::string>> ages;
  ages.reserve(FEntries.size());
  for (const auto& [key, entry] : FEntries)
    ages.emplace_back(TicksBetween(entry.lastFailure, now), key);
  const auto half = ages.begin() + static_cast<std::ptrdiff_t>(ages.size() / 2);
  // Larger ages sort first, putting the oldest entries in front without a full sort.
  std::nth_element(ages.begin(), half, ages.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  // The middle entry goes too: of 5 keys the 3 oldest are erased, and a single key is still
  // removed.
  for (auto it = ages.begin(); it != half + 1 && it != ages.end(); ++it) FEntries.erase(it->second);
}

std::string WaitRefusalText(uint32_t waitMs) {
  // Rounds up, so 1001 ms reads as 2 seconds.
  const uint32_t seconds = std::max<uint32_t>(1, (waitMs + 999) / 1000);
  return "密码错误次数过多，请" + std::to_string(seconds) + "秒后再试！";
}
