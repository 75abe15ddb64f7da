/*
 * Refills a peer's bucket from the time passed since the last request, then takes a whole token or
 * refuses.
 */
#include "service/lobby/peerbudget.h"

#include <algorithm>

PeerBudget::PeerBudget(const Clock& clock, uint32_t capacity, uint32_t refillPerSecond)
    : FClock(clock),
      FCapacity(capacity),
      FRefillPerSecond(refillPerSecond),
      FTokensMilli(uint64_t{capacity} * 1000),
      FLastTick(clock.Now()) {}

// At 10 a second, 250 ms add 2500 thousandths, two and a half requests; idle time never fills
// beyond the capacity.
void PeerBudget::Refill() {
  const uint32_t now = FClock.Now();
  const uint64_t elapsed = TicksBetween(FLastTick, now);
  FLastTick = now;
  // One token per 1000 / rate ms, in thousandths: elapsed * rate.
  FTokensMilli =
      std::min<uint64_t>(FTokensMilli + elapsed * FRefillPerSecond, uint64_t{FCapacity} * 1000);
}

bool PeerBudget::Take() {
  Refill();
  if (FTokensMilli < 1000) return false;
  FTokensMilli -= 1000;
  return true;
}
