/*
 * Counts milliseconds on the steady clock, so setting the system time does not disturb
 * differences.
 */
#include "common/ticks.h"

#include <chrono>

uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

SystemClock& SystemClock::Instance() {
  static SystemClock clock;
  return clock;
}
