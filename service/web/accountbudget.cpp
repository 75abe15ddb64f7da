/*
 * Keeps a sliding window of creation ticks for each address and refuses an account once the window
 * holds FPerWindow of them.
 */
#include "service/web/accountbudget.h"

namespace web {

namespace {
// Addresses kept before the idle ones are forgotten.
constexpr size_t kPruneAt = 4096;
}  // namespace

AccountBudget::AccountBudget(const Clock& clock, int perWindow, uint32_t windowMs)
    : FClock(clock), FPerWindow(perWindow), FWindowMs(windowMs) {}

bool AccountBudget::Take(const std::string& address) {
  const uint32_t now = FClock.Now();
  std::lock_guard lock(FLock);
  // Must run before the lookup below, as pruning could erase the entry `made` refers to.
  if (FMade.size() >= kPruneAt) PruneIdle(now);
  std::deque<uint32_t>& made = FMade[address];
  ForgetOld(made, now);
  // A refusal adds no tick, so repeated tries don't lengthen the wait.
  if (static_cast<int>(made.size()) >= FPerWindow) return false;
  made.push_back(now);
  return true;
}

void AccountBudget::ForgetOld(std::deque<uint32_t>& made, uint32_t now) const {
  while (!made.empty() && TicksBetween(made.front(), now) >= FWindowMs) made.pop_front();
}

void AccountBudget::PruneIdle(uint32_t now) {
  for (auto it = FMade.begin(); it != FMade.end();) {
    ForgetOld(it->second, now);
    // erase returns the next entry, which keeps the loop's iterator valid.
    it = it->second.empty() ? FMade.erase(it) : std::next(it);
  }
}

}  // namespace web
