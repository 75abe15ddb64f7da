#pragma once
// The service's log: one line per event on standard error, from any thread.
// Callers never pass a password or a digest; the log has no way to tell
// one from other text, so the rule is kept at every call site.

#include <functional>
#include <string>
#include <string_view>

namespace servicelog {

enum class Level { Info, Warning, Error };

// Where the lines go. Tests install a recorder; nullptr restores stderr.
using Sink = std::function<void(Level, const std::string& line)>;
void SetSink(Sink sink);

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
