#pragma once
// The timings of one session: how the transport connects, when it gives a
// connection up and how long a shutdown may wait for the goodbye.

#include <cstdint>

struct SessionTimings {
  int connectAttempts = 3;
  uint32_t attemptIntervalMs = 1500;
  uint32_t connectionTimeoutMs = 45000;
  uint32_t shutdownWaitMs = 500;
  // Pause of the worker thread after each emptied receive queue.
  uint32_t pollPauseMs = 10;

  // The defaults, shortened where the test variables of quillnet.h ask for
  // it. Values that are not numbers, not above 0 or above the default are
  // ignored.
  static SessionTimings FromEnvironment();
};
