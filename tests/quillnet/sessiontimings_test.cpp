/*
 * Proves that two environment variables can lower the session's attempt interval and time-out but
 * not raise them above their defaults. One text goes into both variables at once, each held by a
 * guard that undoes it before the next case. The expected pairs differ only where the two defaults
 * do.
 */
#include "quillnet/sessiontimings.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include "quillnet/quillnet.h"

namespace {
// Sets a variable for one test and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QByteArray& value)
      : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedVariable() {
    if (FHad)
      qputenv(FName, FOld);
    else
      qunsetenv(FName);
  }

 private:
  const char* FName;
  // qgetenv gives an empty array for an unset and for an empty variable, so this flag decides
  // between putting back and unsetting.
  bool FHad;
  QByteArray FOld;
};
}  // namespace

TEST(SessionTimings, TestVariablesMayOnlyShortenTheTimeOuts) {
  const SessionTimings defaults;
  EXPECT_EQ(defaults.connectAttempts, 3);
  EXPECT_EQ(defaults.attemptIntervalMs, 1500u);
  EXPECT_EQ(defaults.connectionTimeoutMs, 45000u);
  EXPECT_EQ(defaults.shutdownWaitMs, 500u);
  // 2000 is above the 1500 default but below 45000: the interval keeps 1500, the time-out becomes
  // 2000.
  struct Case {
    QByteArray value;
    uint32_t interval;
    uint32_t timeout;
  } cases[] = {
      {"300", 300, 300},    {"1500", 1500, 1500}, {"0", 1500, 45000},     {"-20", 1500, 45000},
      {"abc", 1500, 45000}, {"", 1500, 45000},    {"45001", 1500, 45000}, {"2000", 1500, 2000},
  };
  for (const Case& c : cases) {
    ScopedVariable interval(kQuillnetAttemptIntervalVariable, c.value);
    ScopedVariable timeout(kQuillnetTimeoutVariable, c.value);
    const SessionTimings timings = SessionTimings::FromEnvironment();
    EXPECT_EQ(timings.attemptIntervalMs, c.interval) << c.value.constData();
    EXPECT_EQ(timings.connectionTimeoutMs, c.timeout) << c.value.constData();
    EXPECT_EQ(timings.connectAttempts, 3);
  }
}
