// The service log under a flood: a burst passes, the rest is counted and
// the count is told with the next line that passes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ticks.h"
#include "service/log.h"

namespace {

class LogRateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    servicelog::SetRateLimit(&FClock, 3, 2);
    servicelog::SetSink(
        [this](servicelog::Level, const std::string& line) { FLines.push_back(line); });
  }
  void TearDown() override {
    servicelog::SetSink(nullptr);
    servicelog::SetRateLimit(nullptr, 2000, 200);
  }

  ManualClock FClock{1000};
  std::vector<std::string> FLines;
};

TEST_F(LogRateTest, AFloodKeepsTheBurstAndCountsWhatItLeftOut) {
  for (int i = 0; i < 10; ++i) servicelog::Info("test", "line " + std::to_string(i));
  ASSERT_EQ(FLines.size(), 3u);
  EXPECT_NE(FLines[2].find("line 2"), std::string::npos);

  FClock.Advance(499);  // not yet a whole line at two a second
  servicelog::Info("test", "too soon");
  EXPECT_EQ(FLines.size(), 3u);
  FClock.Advance(1);
  servicelog::Info("test", "after the wait");
  ASSERT_EQ(FLines.size(), 4u);
  EXPECT_NE(FLines[3].find("after the wait"), std::string::npos);
  EXPECT_NE(FLines[3].find("(8 earlier lines dropped"), std::string::npos) << FLines[3];
}

TEST_F(LogRateTest, ALineThatPassesAfterNoLossCarriesNoCount) {
  servicelog::Info("test", "one");
  FClock.Advance(10000);
  servicelog::Info("test", "two");
  ASSERT_EQ(FLines.size(), 2u);
  EXPECT_EQ(FLines[1].find("dropped"), std::string::npos);
}

}  // namespace
