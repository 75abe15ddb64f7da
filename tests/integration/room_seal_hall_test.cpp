// Seals in the room hall: stamped for their price, seen by everyone in the
// room, gone when their time is over, cleared for 10000 coins; paid through
// the store's booking and refused with a line when the purse is short.

#include "room_hall_fixture.h"

namespace {

using namespace halltest;

// The key joins the two numbers: 4 * 1000 + 110 = 4110. Messages carry this key, and the tests
// expect the same number back as the seal ID in notices and user lists.
constexpr int32_t kCrown = 4110;  // type 4, ID 110
constexpr int64_t kCrownPrice = 5000;
constexpr int kCrownMinutes = 120;

class SealHallTest : public RoomHallTest {
 protected:
  // The crown is the one seal put into the options, so key 1101 can stand for an unknown seal in
  // the refusal test.
  void Configure(rooms::HallOptions& options) override {
    TSealInfo crown;
    crown.SealID = 110;
    crown.SealType = 4;
    crown.SealKey = kCrown;
    crown.SealName = QStringLiteral("皇冠");
    crown.SealPrice = static_cast<int32_t>(kCrownPrice);
    crown.SealMinutes = kCrownMinutes;
    options.seals = {crown};
  }

  void Stamp(SessionId from, uint32_t target, int32_t key) {
    vr::ClientMessage message;
    message.mutable_seal()->set_user_id(target);
    message.mutable_seal()->set_seal_key(key);
    FHall->Received(from, message);
  }
  void Clear(SessionId from, uint32_t target) {
    vr::ClientMessage message;
    message.mutable_clear_seal()->set_user_id(target);
    FHall->Received(from, message);
  }
  // The account must exist in the store, because the record found is dereferenced at once.
  int64_t Coins(uint32_t account) { return FStore->FindAccount(account)->coins; }
  void SetCoins(uint32_t account, int64_t coins) {
    // ChangeCoins takes a difference, not a new total, so the present balance is subtracted first:
    // to reach 7000 from 200 it is given 6800.
    ASSERT_TRUE(FStore->ChangeCoins(account, coins - Coins(account)));
  }
  // The seal notices about the user that the session received, in order.
  std::vector<int32_t> SealNotices(SessionId session, uint32_t user) {
    // The whole history is returned, not just the last state, so a test also notices a doubled or
    // an early notice. A removed seal shows up as -1.
    std::vector<int32_t> seals;
    for (const vr::ServerMessage& m : FOutbox.received[session]) {
      if (m.has_user_seal() && m.user_seal().user_id() == user) {
        seals.push_back(m.user_seal().seal_id());
      }
    }
    return seals;
  }
  // The user's seal in the user list a newcomer receives.
  int32_t SealSeenOnEntry(SessionId newcomer, uint32_t user) {
    for (const vr::ServerMessage& m : FOutbox.received[newcomer]) {
      if (m.has_user_entered() && m.user_entered().user().user_id() == user) {
        return m.user_entered().user().seal_id();
      }
    }
    // -2 means the user was not in the list at all, which keeps it apart from -1, a listed user
    // without a seal.
    return -2;
  }
  int32_t LastBalance(SessionId session) {
    // Later balances overwrite earlier ones; -1 remains when the session was sent none.
    int32_t coins = -1;
    for (const vr::ServerMessage& m : FOutbox.received[session]) {
      if (m.has_balance()) coins = m.balance().coins();
    }
    return coins;
  }
};

TEST_F(SealHallTest, ASealBoughtByAShowsOnBsListAndGoesWhenItsTimeIsOver) {
  SetCoins(10005, 7000);
  const SessionId alice = Enter(10005, "alice123");
  const SessionId bob = Enter(10006, "bob123");
  // The sender pays and the target wears the seal: Alice's purse falls from 7000 to 2000 while
  // both sessions get the notice about Bob.
  Stamp(alice, 10006, kCrown);
  EXPECT_EQ(Coins(10005), 7000 - kCrownPrice);
  EXPECT_EQ(LastBalance(alice), 7000 - kCrownPrice);
  EXPECT_EQ(SealNotices(bob, 10006), std::vector<int32_t>{kCrown});
  EXPECT_EQ(SealNotices(alice, 10006), std::vector<int32_t>{kCrown});
  const SessionId owner = Enter(10001, "owner123");
  EXPECT_EQ(SealSeenOnEntry(owner, 10006), kCrown);

  // 120 minutes are 7200 seconds. The clock first moves 7199, where a tick must leave the seal
  // alone, then one more, where the next tick must end it.
  FSeconds += kCrownMinutes * 60 - 1;
  FHall->Tick();
  EXPECT_EQ(SealNotices(bob, 10006).size(), 1u) << "one second is left";
  FSeconds += 1;
  FHall->Tick();
  EXPECT_EQ(SealNotices(bob, 10006), (std::vector<int32_t>{kCrown, -1}));
  // The owner came in after the stamp and learned of the crown from the user list, so the removal
  // is the one seal notice in this session.
  EXPECT_EQ(SealNotices(owner, 10006), std::vector<int32_t>{-1});
  const SessionId patrol = Enter(10003, "patrol123");
  EXPECT_EQ(SealSeenOnEntry(patrol, 10006), -1);
}

TEST_F(SealHallTest, AShortPurseOrAnUnknownSealIsRefusedWithALineAndBooksNothing) {
  // 4999 coins, one below the price, tests the edge of the purse check.
  SetCoins(10005, kCrownPrice - 1);
  const SessionId alice = Enter(10005, "alice123");
  const SessionId bob = Enter(10006, "bob123");
  Stamp(alice, 10006, kCrown);
  EXPECT_EQ(LastNotice(alice), QStringLiteral("您的金币不足，盖此印章需要5000金币。"));
  Stamp(alice, 10006, 1101);
  EXPECT_EQ(LastNotice(alice), QStringLiteral("该印章不存在。"));
  EXPECT_EQ(Coins(10005), kCrownPrice - 1);
  EXPECT_TRUE(SealNotices(bob, 10006).empty());
  // The price of a stamp goes to the house, so a zero here shows that neither refused stamp was
  // booked halfway.
  EXPECT_EQ(FStore->HouseCoins(), 0);
}

TEST_F(SealHallTest, ClearingCostsTenThousandCoinsAndNeedsASeal) {
  // 15000 coins pay for exactly one stamp and one clear, so Alice must end at 0. Bob's 9999 is one
  // coin short of a clear.
  SetCoins(10005, kCrownPrice + 10000);
  SetCoins(10006, 9999);
  const SessionId alice = Enter(10005, "alice123");
  const SessionId bob = Enter(10006, "bob123");
  Clear(alice, 10006);
  EXPECT_EQ(LastNotice(alice), QStringLiteral("对方没有印章。"));
  Stamp(alice, 10006, kCrown);
  // Bob wears the crown by now, so this refusal comes from his purse and not from a missing seal.
  Clear(bob, 10006);
  EXPECT_EQ(LastNotice(bob), QStringLiteral("您的金币不足，清除印章需要10000金币。"));
  EXPECT_EQ(Coins(10006), 9999);
  Clear(alice, 10006);
  EXPECT_EQ(Coins(10005), 0);
  EXPECT_EQ(FStore->HouseCoins(), kCrownPrice + 10000);
  EXPECT_EQ(SealNotices(bob, 10006), (std::vector<int32_t>{kCrown, -1}));
}

TEST_F(SealHallTest, APaidSealOutlivesARestartOfTheService) {
  SetCoins(10005, kCrownPrice);
  const SessionId alice = Enter(10005, "alice123");
  Enter(10006, "bob123");
  Stamp(alice, 10006, kCrown);
  // Opening the same database name again plays the restart. No stamp is sent afterwards, so the
  // crown the owner sees, and the moment it ends, must come from what was stored.
  Open("hall.db");
  const SessionId owner = Enter(10001, "owner123");
  const SessionId bob = Enter(10006, "bob123");
  EXPECT_EQ(SealSeenOnEntry(owner, 10006), kCrown);
  FSeconds += kCrownMinutes * 60;
  FHall->Tick();
  EXPECT_EQ(SealNotices(bob, 10006), std::vector<int32_t>{-1});
}

}  // namespace
