// A group gift as the group gift window sends it: one gift request a
// checked user. The service books each as one gift, exactly; once the
// purse no longer pays, the later users get nothing and nothing is booked.

#include "room_hall_fixture.h"

namespace halltest {
namespace {

constexpr int32_t kRose = 101;  // 10 coins
constexpr int kCount = 3;
constexpr int64_t kEach = 10 * kCount;

class GroupGiftHallTest : public RoomHallTest {
 protected:
  void Configure(rooms::HallOptions& options) override {
    auto gifts = std::make_shared<rooms::GiftCatalogues>();
    gifts->room = rooms::GiftPrices({{kRose, 0, 10, "玫瑰"}});
    options.gifts = gifts;
  }

  // The giver and five receivers in one room; the giver has `coins`.
  void Meet(int64_t coins) {
    FGiver = MakeAccount(1, 100);
    ASSERT_TRUE(FStore->ChangeCoins(FGiver, coins - FStore->FindAccount(FGiver)->coins));
    Enter(FGiver, "pw");
    for (int i = 0; i < 5; ++i) {
      FReceivers.push_back(MakeAccount(1, 100));
      Enter(FReceivers.back(), "pw");
    }
    FOutbox.received.clear();
  }
  // What the window does on "发送": one request a user, in row order.
  void SendToAll() {
    for (uint32_t receiver : FReceivers) {
      vr::ClientMessage message;
      message.mutable_gift()->set_to_user_id(receiver);
      message.mutable_gift()->set_gift_id(kRose);
      message.mutable_gift()->set_count(kCount);
      FHall->Received(FGiver, message);
    }
  }
  int Records(SessionId session) {
    int n = 0;
    for (const vr::ServerMessage& m : FOutbox.received[session]) n += m.has_gift_record();
    return n;
  }
  int64_t Coins(uint32_t account) { return FStore->FindAccount(account)->coins; }
  int64_t Points(uint32_t account) { return FStore->FindAccount(account)->points; }
  int64_t Bookings() {
    return FStore->WithDatabase([](Database& db) {
      Statement count = db.Prepare("SELECT COUNT(*) FROM coin_bookings");
      count.Step();
      return count.Int(0);
    });
  }

  uint32_t FGiver = 0;
  std::vector<uint32_t> FReceivers;
};

TEST_F(GroupGiftHallTest, AGroupGiftToFiveUsersBooksFiveGiftsExactly) {
  Meet(1000);
  const int64_t sum = FStore->TotalValue().Sum();
  SendToAll();
  EXPECT_EQ(Bookings(), 5);
  EXPECT_EQ(Coins(FGiver), 1000 - 5 * kEach);
  for (uint32_t receiver : FReceivers) {
    EXPECT_EQ(Points(receiver), kEach) << receiver;
    EXPECT_EQ(Records(receiver), 1) << receiver;
  }
  EXPECT_EQ(Records(FGiver), 5) << "the giver's statistics hear of each";
  EXPECT_EQ(FStore->TotalValue().Sum(), sum);
}

TEST_F(GroupGiftHallTest, WhenThePurseRunsOutTheLaterUsersGetNothing) {
  Meet(3 * kEach + kEach / 2);
  SendToAll();
  EXPECT_EQ(Bookings(), 3);
  EXPECT_EQ(Coins(FGiver), kEach / 2);
  for (size_t i = 0; i < FReceivers.size(); ++i) {
    EXPECT_EQ(Points(FReceivers[i]), i < 3 ? kEach : 0) << i;
    EXPECT_EQ(Records(FReceivers[i]), i < 3 ? 1 : 0) << i;
  }
  EXPECT_FALSE(LastNotice(FGiver).isEmpty()) << "the refusal is told";
}

}  // namespace
}  // namespace halltest
