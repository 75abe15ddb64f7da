/*
 * Formats log lines and passes them to the sink, or to stderr when none is set, under one lock and
 * one rate limit for the whole process. Write builds the line before it takes the lock, then
 * spends a token; without one the line is only counted, and the next line that gets through
 * reports the count.
 */
#include "service/log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace servicelog {
namespace {

// Guards gSink, the rate limit and the writes to stderr.
std::mutex gLock;
Sink gSink;

// A token bucket in thousandths, one token a line. It has no lock of its own: callers hold gLock.
struct RateLimit {
  const Clock* clock = nullptr;
  uint32_t burst = 2000;
  uint32_t perSecond = 200;
  uint64_t tokensMilli = uint64_t{2000} * 1000;
  uint32_t lastTick = 0;
  // False until the first Take, which has no earlier tick to measure a refill from.
  bool started = false;
  uint64_t dropped = 0;

  const Clock& Time() const { return clock ? *clock : SystemClock::Instance(); }

  bool Take() {
    const uint32_t now = Time().Now();
    if (started) {
      // At 200 a second, 50 ms add 10000 thousandths, enough for ten lines.
      const uint64_t refill = uint64_t{TicksBetween(lastTick, now)} * perSecond;
      tokensMilli = std::min<uint64_t>(tokensMilli + refill, uint64_t{burst} * 1000);
    }
    started = true;
    lastTick = now;
    if (tokensMilli < 1000) return false;
    tokensMilli -= 1000;
    return true;
  }
};
RateLimit gRate;

const char* LevelName(Level level) {
  switch (level) {
    case Level::Info:
      return "info";
    case Level::Warning:
      return "warning";
    case Level::Error:
      return "error";
  }
  return "?";
}

std::string TimeText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  // Times are in UTC. The reentrant form matters because threads get here without holding gLock.
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(millis));
  return text;
}

}  // namespace

// Starts over with a full bucket and no dropped count. A null clock means the system clock;
// another one is kept by pointer and must outlive its use here.
void SetRateLimit(const Clock* clock, uint32_t burst, uint32_t perSecond) {
  std::lock_guard lock(gLock);
  gRate = RateLimit{};
  gRate.clock = clock;
  gRate.burst = burst;
  gRate.perSecond = perSecond;
  gRate.tokensMilli = uint64_t{burst} * 1000;
}

void SetSink(Sink sink) {
  std::lock_guard lock(gLock);
  gSink = std::move(sink);
  // A new reader starts with a full burst.
  gRate.tokensMilli = uint64_t{gRate.burst} * 1000;
  gRate.dropped = 0;
}

// Bytes are compared as unsigned so that UTF-8 text, whose bytes may be negative as char, is not
// replaced by question marks.
void Write(Level level, std::string_view module, std::string_view text) {
  std::string line = TimeText();
  line += ' ';
  line += LevelName(level);
  line += " [";
  line += module;
  line += "] ";
  // Control characters from outside input would let a peer forge lines.
  for (const char c : text) line += (static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  std::lock_guard lock(gLock);
  if (!gRate.Take()) {
    ++gRate.dropped;
    return;
  }
  if (gRate.dropped > 0) {
    line += " (" + std::to_string(gRate.dropped) + " earlier lines dropped: too many lines)";
    gRate.dropped = 0;
  }
  if (gSink) {
    // Called with gLock held, so a sink must not call Write or SetSink itself. It gets the line
    // without a newline.
    gSink(level, line);
    return;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace servicelog
