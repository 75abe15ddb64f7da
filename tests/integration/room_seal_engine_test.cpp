// Seals through engines of the Chatkern library against a real
// velora-service: the stamp reaches every list, a newcomer sees it, the
// clear costs 10000 coins, and a clear of no seal books nothing.

#include <gtest/gtest.h>

#include "room_testkit.h"

using namespace roomtest;

namespace {

constexpr int32_t kHandsome = 1101;  // the program folder's first seal, 500 coins

class RoomSealEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FService = new ServiceProcess();
    ASSERT_TRUE(FService->Start());
  }
  static void TearDownTestSuite() {
    delete FService;
    FService = nullptr;
  }

  static bool SealSeen(const RecordingSink& sink, uint32_t user, int32_t seal) {
    const std::vector<Event> seals = sink.Named("OnUserSeal");
    return !seals.empty() && seals.back().Arg(0).toUInt() == user &&
           seals.back().Arg(1).toInt() == seal;
  }
  static int32_t LastCoins(const RecordingSink& sink) {
    const std::vector<Event> balances = sink.Named("OnBalance");
    return balances.empty() ? -1 : balances.back().Arg(0).toInt();
  }

  static ServiceProcess* FService;
};

ServiceProcess* RoomSealEngineTest::FService = nullptr;

TEST_F(RoomSealEngineTest, AStampReachesEveryListAndAClearCostsTenThousandCoins) {
  Client bob;
  Client alice;
  ASSERT_TRUE(bob.Enter(*FService, kBob, kPlainRoom));
  ASSERT_TRUE(alice.Enter(*FService, kAlice, kPlainRoom));
  const int32_t coins = bob.sink.Named("OnEnterSuccess").front().Arg(2).toInt();

  bob.engine->SealUser(kAlice.id, kHandsome, Gbk(QStringLiteral("爱丽丝")).constData());
  ASSERT_TRUE(WaitFor([&] { return SealSeen(alice.sink, kAlice.id, kHandsome); }));
  ASSERT_TRUE(WaitFor([&] { return SealSeen(bob.sink, kAlice.id, kHandsome); }));
  ASSERT_TRUE(WaitFor([&] { return LastCoins(bob.sink) == coins - 500; }));

  // Who enters later finds the seal in the user list.
  Client owner;
  ASSERT_TRUE(owner.Enter(*FService, kOwner, kPlainRoom));
  bool listed = false;
  for (const Event& e : owner.sink.Named("OnUserEnter")) {
    if (e.Arg(0).toUInt() == kAlice.id) listed = e.Arg(10).toInt() == kHandsome;
  }
  EXPECT_TRUE(listed);

  bob.engine->ClearSeal(kAlice.id, Gbk(QStringLiteral("爱丽丝")).constData());
  ASSERT_TRUE(WaitFor([&] { return SealSeen(owner.sink, kAlice.id, -1); }));
  ASSERT_TRUE(WaitFor([&] { return LastCoins(bob.sink) == coins - 500 - 10000; }));

  // Nothing to clear: refused with a line, nothing booked.
  alice.engine->ClearSeal(kBob.id, Gbk(QStringLiteral("鲍勃")).constData());
  ASSERT_TRUE(WaitFor([&] { return alice.sink.LineWith(QStringLiteral("对方没有印章。")); }));
  EXPECT_FALSE(alice.sink.Has("OnBalance"));
}

}  // namespace
