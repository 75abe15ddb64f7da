/*
 * Lets environment variables shorten two of the default timings.
 */
#include "quillnet/sessiontimings.h"

#include <QtGlobal>

#include "quillnet/quillnet.h"

namespace {
uint32_t Shortened(const char* variable, uint32_t fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(variable, &ok);
  // With a fallback of 1500, 200 gives 200, while 0, -5 and 1501 give 1500. Testing the sign first
  // keeps a negative value from wrapping in the cast.
  if (!ok || value <= 0 || static_cast<uint32_t>(value) > fallback) return fallback;
  return static_cast<uint32_t>(value);
}
}  // namespace

SessionTimings SessionTimings::FromEnvironment() {
  SessionTimings timings;
  timings.attemptIntervalMs =
      Shortened(kQuillnetAttemptIntervalVariable, timings.attemptIntervalMs);
  timings.connectionTimeoutMs = Shortened(kQuillnetTimeoutVariable, timings.connectionTimeoutMs);
  return timings;
}
