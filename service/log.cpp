#include "service/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace servicelog {
namespace {

std::mutex gLock;  // guards gSink and the writes to stderr
Sink gSink;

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
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(millis));
  return text;
}

}  // namespace

void SetSink(Sink sink) {
  std::lock_guard lock(gLock);
  gSink = std::move(sink);
}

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
  if (gSink) {
    gSink(level, line);
    return;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace servicelog
