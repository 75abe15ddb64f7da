#pragma once
// How many requests one peer may have answered: a bucket of tokens that
// refills at a steady rate. A client needs a handful per session; a peer
// that sends more than the bucket holds is flooding, and its excess is
// dropped before it costs the store anything, so that other peers are
// served.

#include <cstdint>

#include "common/ticks.h"

class PeerBudget {
 public:
  PeerBudget(const Clock& clock, uint32_t capacity, uint32_t refillPerSecond);

  // Takes one token; false when the bucket is empty.
  bool Take();

 private:
  void Refill();

  const Clock& FClock;
  uint32_t FCapacity;
  uint32_t FRefillPerSecond;
  uint64_t FTokensMilli;  // thousandths of a token
  uint32_t FLastTick;
};
