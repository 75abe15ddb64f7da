// Password guessing: free failures, a doubling wait, the lock, and what a
// success clears.

#include <gtest/gtest.h>

#include "common/ticks.h"
#include "service/security/guessguard.h"

namespace {

constexpr uint32_t kHome = 0x0100007f;
constexpr uint32_t kOther = 0x0200007f;

// These limits are small enough for six failures to pass through every stage: two free ones, waits
// of 1000, 2000 and 4000 ms, then the 60000 ms lock.
GuessLimits Limits() {
  GuessLimits limits;
  limits.freeFailures = 2;
  limits.firstDelayMs = 1000;
  limits.maxDelayMs = 4000;
  limits.lockFailures = 6;
  limits.lockMs = 60000;
  return limits;
}

TEST(GuessGuard, TheWaitDoublesAfterTheFreeFailuresUpToItsLimitThenLocks) {
  ManualClock clock(5000);
  GuessGuard guard(clock, Limits());
  struct Step {
    const char* name;
    uint32_t wait;
  } steps[] = {{"first failure is free", 0},   {"second failure is free", 0},
               {"third waits a second", 1000}, {"fourth waits two", 2000},
               {"fifth waits four", 4000},     {"sixth locks", 60000}};
  // The clock stands still in this loop, so the full wait is read after each failure, and a
  // failure during a running wait still counts.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    guard.Failed("10005", kHome);
    EXPECT_EQ(guard.WaitMs("10005", kHome), step.wait);
  }
  clock.Advance(59999);
  EXPECT_EQ(guard.WaitMs("10005", kHome), 1u);
  clock.Advance(1);
  EXPECT_EQ(guard.WaitMs("10005", kHome), 0u);
}

TEST(GuessGuard, AnAccountIsGuardedFromEveryAddressAndAnAddressForEveryAccount) {
  ManualClock clock(5000);
  GuessGuard guard(clock, Limits());
  // Three is the smallest count that brings a wait, since the first two failures are free.
  for (int i = 0; i < 3; ++i) guard.Failed("10005", kHome);
  EXPECT_EQ(guard.WaitMs("10005", kOther), 1000u) << "another address for the same account";
  EXPECT_EQ(guard.WaitMs("10006", kHome), 1000u) << "another account from the same address";
  // Neither this account nor this address has failed, so the two counts above must be kept by key
  // and not globally.
  EXPECT_EQ(guard.WaitMs("10006", kOther), 0u);
}

TEST(GuessGuard, ASuccessClearsTheAccountButNotTheAddress) {
  ManualClock clock(5000);
  GuessGuard guard(clock, Limits());
  for (int i = 0; i < 3; ++i) guard.Failed("10005", kHome);
  guard.Succeeded("10005");
  // Asking from an address without failures shows the account's count alone; the next line then
  // shows what the address still owes.
  EXPECT_EQ(guard.WaitMs("10005", kOther), 0u);
  EXPECT_EQ(guard.WaitMs("10005", kHome), 1000u);
}

TEST(GuessGuard, AFloodOfMadeUpNamesKeepsTheTableBounded) {
  ManualClock clock(5000);
  GuessLimits limits = Limits();
  limits.maxKeys = 100;
  GuessGuard guard(clock, limits);
  for (int i = 0; i < 10000; ++i) {
    guard.Failed("name " + std::to_string(i), kHome);
    clock.Advance(1);
  }
  // The address itself is never forgotten while it floods.
  EXPECT_GT(guard.WaitMs({}, kHome), 0u);
  EXPECT_LE(guard.KeyCount(), 100u);
}

TEST(GuessGuard, TheRefusalNamesTheSecondsLeft) {
  EXPECT_EQ(WaitRefusalText(1), "密码错误次数过多，请1秒后再试！");
  // Part of a second is rounded up, so 2001 ms reads as 3 seconds and a user who waits that long
  // is not refused again.
  EXPECT_EQ(WaitRefusalText(2001), "密码错误次数过多，请3秒后再试！");
}

}  // namespace
