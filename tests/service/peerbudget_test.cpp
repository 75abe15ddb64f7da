// A peer's request budget: a burst at once, then a steady rate.

#include <gtest/gtest.h>

#include "common/ticks.h"
#include "service/lobby/peerbudget.h"

namespace {

int TakeAll(PeerBudget& budget) {
  int taken = 0;
  while (budget.Take()) ++taken;
  return taken;
}

}  // namespace

TEST(PeerBudget, ABurstAtOnceThenOneRequestPerTenthOfASecond) {
  ManualClock clock(0xFFFFFF00u);  // the tick counter wraps during the test
  PeerBudget budget(clock, 3, 10);
  EXPECT_EQ(TakeAll(budget), 3);
  clock.Advance(99);
  EXPECT_FALSE(budget.Take());
  clock.Advance(1);
  EXPECT_TRUE(budget.Take());
  EXPECT_FALSE(budget.Take());
  clock.Advance(250);
  EXPECT_EQ(TakeAll(budget), 2);  // the half token left over is kept
  clock.Advance(50);
  EXPECT_EQ(TakeAll(budget), 1);
  clock.Advance(60000);
  EXPECT_EQ(TakeAll(budget), 3);  // an idle peer saves up no more than the burst
}
