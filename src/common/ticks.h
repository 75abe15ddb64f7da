#pragma once
// The 32-bit millisecond tick counter. Time rules take differences of two
// ticks with uint32_t subtraction, so they survive the wrap after 49 days.

#include <cstdint>

uint32_t TickCount();

// Rules that depend on time read a Clock so tests can set the tick.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t Now() const = 0;
};

class SystemClock : public Clock {
 public:
  uint32_t Now() const override { return TickCount(); }
  static SystemClock& Instance();
};

class ManualClock : public Clock {
 public:
  explicit ManualClock(uint32_t start = 0) : FNow(start) {}
  uint32_t Now() const override { return FNow; }
  void Set(uint32_t tick) { FNow = tick; }
  void Advance(uint32_t ms) { FNow += ms; }

 private:
  uint32_t FNow;
};

// Milliseconds from `earlier` to `later`, modulo 2^32.
constexpr uint32_t TicksBetween(uint32_t earlier, uint32_t later) { return later - earlier; }
