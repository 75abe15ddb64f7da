#pragma once
// The service's log: one line per event on standard error, from any thread.
// Callers never pass a password or a digest; the log has no way to tell
// one from other text, so the rule is kept at every call site.

#include <functional>
#include <string>
#include <string_view>

#include "common/ticks.h"

namespace servicelog {

enum class Level { Info, Warning, Error };

// Where the lines go. Tests install a recorder; nullptr restores stderr.
using Sink = std::function<void(Level, const std::string& line)>;
void SetSink(Sink sink);

// Lines written at most: a burst, then so many a second. A flood of
// refusals would otherwise fill the disk; the lines left out are counted
// and the count is written with the next line that passes. Clock null:
// the system's tick counter.
void SetRateLimit(const Clock* clock, uint32_t burst, uint32_t perSecond);

void Write(Level level, std::string_view module, std::string_view text);
inline void Info(std::string_view module, std::string_view text) {
  Write(Level::Info, module, text);
}
inline void Warning(std::string_view module, std::string_view text) {
  Write(Level::Warning, module, text);
}
inline void Error(std::string_view module, std::string_view text) {
  Write(Level::Error, module, text);
}

}  // namespace servicelog
