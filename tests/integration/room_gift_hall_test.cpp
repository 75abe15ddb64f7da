// The hall's gifts, cheques and points exchange: what each booking moves in
// the store, who hears of it, and requests a modified client might send
// that must gain nothing.

#include <QString>

#include "room/clientengine.h"
#include "room/giftrules.h"
#include "room_hall_fixture.h"
#include "service/rooms/luckyodds.h"

namespace halltest {
namespace {

// The tests below check balances against literal figures derived from these accounts' starting
// coins, points and VIP kinds, so a change to the fixture's accounts has to be carried into those
// sums.
constexpr uint32_t kAlice = 10005;  // 10000 coins, 1000 points, not VIP
constexpr uint32_t kBob = 10006;    // 500000 coins, 50000 points, VIP 1070
constexpr uint32_t kOwner = 10001;  // 200000 coins, VIP 1020
// A room other than 1001, so that one session can sit apart from the others and show whether a
// world gift crosses rooms.
constexpr uint32_t kQuietRoom = 1003;

constexpr int32_t kRose = 101;    // 10 coins, plain
constexpr int32_t kGold = 102;    // 100 coins, the receiver gains coins
constexpr int32_t kClover = 103;  // 50 coins, lucky
constexpr int32_t kCheque = 104;  // cheque
constexpr int32_t kGroup = 105;   // the group window's icon
constexpr int32_t kFairy = 106;   // 20 coins, to a group
constexpr int32_t kComet = 901;   // world gift, 1000 coins

// The price rows and the messages carry the kind as a plain int32, so the scoped value is cast in
// one place.
int32_t Kind(TGiftKind kind) { return static_cast<int32_t>(kind); }

class GiftHallTest : public RoomHallTest {
 protected:
  // The room and world catalogues stay separate, and the refusal cases rely on it: an ID priced in
  // one must be unknown in the other. The prices here are repeated in the arithmetic of every gift
  // test.
  void Configure(rooms::HallOptions& options) override {
    auto gifts = std::make_shared<rooms::GiftCatalogues>();
    gifts->room = rooms::GiftPrices({
        {kRose, 0, 10, "玫瑰"},
        {kGold, Kind(TGiftKind::Coins), 100, "金元宝"},
        {kClover, Kind(TGiftKind::Lucky), 50, "四叶草"},
        {kCheque, Kind(TGiftKind::Cheque), 0, "支票"},
        {kGroup, Kind(TGiftKind::Group), 10, "群发"},
        {kFairy, Kind(TGiftKind::Fairy), 20, "仙女散花"},
    });
    gifts->world = rooms::GiftPrices({{kComet, 0, 1000, "流星雨"}});
    options.gifts = gifts;
    // One prize of ten times with chance 0.5: a draw of 0.25 wins it, while 0.75 or the default
    // 0.99 wins nothing.
    options.luckyOdds = rooms::LuckyOdds({{10, 0.5}});
    // The lambda captures the fixture, not the number, so FDraw is read anew at each draw and a
    // test can change the outcome between two gifts.
    options.luckyDraw = [this] { return FDraw; };
    options.giftTickerCoins = 500000;
  }

  // Fills the request field by field and hands it straight to the hall, with no check on the way,
  // so a test can send quantities, IDs and codes that an ordinary client would not. A group gift
  // passes 0 as the receiver and a negative target code.
  void Give(SessionId from, uint32_t to, int32_t gift, int32_t count, bool world = false,
            int32_t target = 0, const QString& words = {}) {
    vr::ClientMessage message;
    vr::GiftRequest* request = message.mutable_gift();
    request->set_to_user_id(to);
    request->set_gift_id(gift);
    request->set_count(count);
    request->set_world(world);
    request->set_target(target);
    // The words travel as GBK bytes, which is why the tests decode message, gift name and room
    // name before comparing them.
    request->set_message(gbk::encode(words).toStdString());
    FHall->Received(from, message);
  }

  // The amount counts ten-thousands of coins, not coins: 50 stands for 500000. The gift ID can be
  // overridden to try a cheque request that names a gift of another kind.
  void Cheque(SessionId from, uint32_t to, int32_t amount, int32_t gift = kCheque) {
    vr::ClientMessage message;
    message.mutable_cheque()->set_to_user_id(to);
    message.mutable_cheque()->set_gift_id(gift);
    message.mutable_cheque()->set_amount(amount);
    FHall->Received(from, message);
  }

  void Exchange(SessionId from, int32_t points) {
    vr::ClientMessage message;
    message.mutable_exchange()->set_points(points);
    FHall->Received(from, message);
  }

  // Picks the messages for which the given has_ accessor is true, in the order they arrived. It
  // searches everything the session received since the outbox was last cleared, so a test that
  // expects an exact count must clear first or allow for earlier messages.
  template <class Has>
  std::vector<vr::ServerMessage> Of(SessionId session, Has has) {
    std::vector<vr::ServerMessage> found;
    for (const vr::ServerMessage& m : FOutbox.received[session])
      if ((m.*has)()) found.push_back(m);
    return found;
  }
  std::vector<vr::ServerMessage> Balances(SessionId s) {
    return Of(s, &vr::ServerMessage::has_balance);
  }
  std::vector<vr::ServerMessage> Records(SessionId s) {
    return Of(s, &vr::ServerMessage::has_gift_record);
  }
  std::vector<vr::ServerMessage> Shown(SessionId s) {
    return Of(s, &vr::ServerMessage::has_gift_shown);
  }

  // Reads the store itself, so a booking is checked apart from what the balance messages claim.
  // The account must exist, as the result is dereferenced unchecked.
  int64_t Coins(uint32_t account) { return FStore->FindAccount(account)->coins; }
  int64_t Points(uint32_t account) { return FStore->FindAccount(account)->points; }
  // Counts the rows of the whole booking table, whoever they belong to. COUNT(*) gives one row
  // even for an empty table, so there is a value to read after a single Step.
  int64_t Bookings() {
    return FStore->WithDatabase([](Database& db) {
      Statement count = db.Prepare("SELECT COUNT(*) FROM coin_bookings");
      count.Step();
      return count.Int(0);
    });
  }

  double FDraw = 0.99;  // no prize unless a test says so
};

TEST_F(GiftHallTest, APlainGiftMovesThePriceFromCoinsToPointsAndBothSidesHearOfIt) {
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  const SessionId owner = Enter(kOwner, "owner123");
  // Drops what the three arrivals caused, so the counts below concern the gift alone.
  FOutbox.received.clear();
  const int64_t sum = FStore->TotalValue().Sum();

  Give(alice, kBob, kRose, 30, false, 0, QStringLiteral("生日快乐"));

  // 30 roses at 10 coins cost 300, and the receiver gains the same 300 as points while his own
  // coins stay as they were.
  EXPECT_EQ(Coins(kAlice), 10000 - 300);
  EXPECT_EQ(Points(kBob), 50000 + 300);
  EXPECT_EQ(Coins(kBob), 500000);
  // Coins and points weigh the same in this sum: 300 coins gone and 300 points gained leave it
  // unchanged.
  EXPECT_EQ(FStore->TotalValue().Sum(), sum);
  ASSERT_EQ(Balances(alice).size(), 1u);
  EXPECT_EQ(Balances(alice)[0].balance().coins(), 9700);
  EXPECT_EQ(Balances(alice)[0].balance().points(), 1000);
  ASSERT_EQ(Balances(bob).size(), 1u);
  EXPECT_EQ(Balances(bob)[0].balance().points(), 50300);
  // A bystander gets no balance and no record, yet does see the public line checked further down.
  EXPECT_TRUE(Balances(owner).empty());

  // Giver and receiver get the same record, so one set of checks serves both.
  for (SessionId side : {alice, bob}) {
    ASSERT_EQ(Records(side).size(), 1u) << side;
    const vr::GiftRecord record = Records(side)[0].gift_record();
    EXPECT_EQ(record.from().user_id(), kAlice);
    EXPECT_EQ(record.to().user_id(), kBob);
    EXPECT_EQ(record.gift_id(), kRose);
    EXPECT_EQ(record.gift_kind(), 0);
    EXPECT_EQ(record.count(), 30);
    EXPECT_EQ(gbk::decode(QByteArray::fromStdString(record.gift_name())), "玫瑰");
    EXPECT_EQ(record.coins_spent(), 300);
    EXPECT_EQ(record.gained(), 300);
  }
  EXPECT_TRUE(Records(owner).empty());
  for (SessionId everyone : {alice, bob, owner}) {
    ASSERT_EQ(Shown(everyone).size(), 1u) << everyone;
    const vr::GiftShown line = Shown(everyone)[0].gift_shown();
    EXPECT_EQ(line.to().user_id(), kBob);
    EXPECT_EQ(line.coins(), 300);
    EXPECT_EQ(gbk::decode(QByteArray::fromStdString(line.message())), "生日快乐");
    EXPECT_FALSE(line.world());
    // 300 coins are far below the 500000 set as the ticker's amount.
    EXPECT_FALSE(line.ticker());
  }
}

TEST_F(GiftHallTest, ACoinGiftGivesCoinsAndBigGiftsGoToTheTickers) {
  const SessionId bob = Enter(kBob, "bob123");
  const SessionId alice = Enter(kAlice, "alice123");
  Give(bob, kAlice, kGold, 5000);  // 500000 coins: exactly the ticker's amount
  // 5000 at 100 coins takes Bob's whole purse, so spending the last coin is allowed, and reaching
  // the ticker's amount exactly is enough.
  EXPECT_EQ(Coins(kBob), 0);
  EXPECT_EQ(Coins(kAlice), 10000 + 500000);
  // This kind of gift pays the receiver in coins, so her points must not move as well.
  EXPECT_EQ(Points(kAlice), 1000);
  ASSERT_EQ(Shown(alice).size(), 1u);
  EXPECT_TRUE(Shown(alice)[0].gift_shown().ticker());
}

TEST_F(GiftHallTest, RefusedRequestsBookNothingAndTellTheGiverWhy) {
  struct Case {
    const char* name;
    uint32_t to;
    int32_t gift;
    int32_t count;
    bool world;
    int32_t target;
    const char* notice;
  };
  // Each row breaks one rule. 1001 roses cost 10010 against a purse of 10000, just too much.
  // 999999 passes the quantity check and fails only on the price, while 2147483647 is refused as a
  // quantity before a price matters.
  const std::vector<Case> cases = {
      {"beyond the purse", kBob, kRose, 1001, false, 0, "您的金币不足，赠送失败！"},
      {"negative quantity", kBob, kRose, -5, false, 0, "赠送的数量无效！"},
      {"zero quantity", kBob, kRose, 0, false, 0, "赠送的数量无效！"},
      {"huge quantity", kBob, kRose, 2147483647, false, 0, "赠送的数量无效！"},
      {"the largest quantity, beyond the purse", kBob, kGold, 999999, false, 0,
       "您的金币不足，赠送失败！"},
      {"foreign gift ID", kBob, 4242, 1, false, 0, "礼物不存在！"},
      {"room gift asked as a world gift", kBob, kRose, 1, true, 0, "礼物不存在！"},
      {"world gift asked as a room gift", kBob, kComet, 1, false, 0, "礼物不存在！"},
      {"receiver not in the room", 10003, kRose, 1, false, 0, "接收礼物的用户不存在或已离开房间！"},
      {"no receiver", 0, kRose, 1, false, 0, "接收礼物的用户不存在或已离开房间！"},
      {"to oneself", kAlice, kRose, 1, false, 0, "不能给自己赠送礼物！"},
      {"a cheque as a gift", kBob, kCheque, 1, false, 0, "这个礼物不能这样赠送。"},
      {"the group window's icon", kBob, kGroup, 1, false, 0, "这个礼物不能这样赠送。"},
      {"a fairy gift without a group", kBob, kFairy, 1, false, 0, "这个礼物不能这样赠送。"},
      {"a fairy gift to an unknown code", 0, kFairy, 1, false, -9, "这个礼物不能这样赠送。"},
      {"a group code with a plain gift", 0, kRose, 1, false, -4, "这个礼物不能这样赠送。"},
  };
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  // Taken once, before the loop: no case may change the store, so the same total must hold after
  // every one of them.
  const ValueTotal before = FStore->TotalValue();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks for empty lists below must see only what this case sent.
    FOutbox.received.clear();
    Give(alice, c.to, c.gift, c.count, c.world, c.target);
    EXPECT_EQ(LastNotice(alice), QString::fromUtf8(c.notice));
    EXPECT_EQ(Coins(kAlice), 10000);
    EXPECT_EQ(Points(kBob), 50000);
    EXPECT_EQ(FStore->TotalValue().Sum(), before.Sum());
    // Still 0 after each case, so a refusal leaves no row at all, not even one that a later row
    // cancels.
    EXPECT_EQ(Bookings(), 0);
    EXPECT_TRUE(Balances(alice).empty());
    // The receiver must not learn of a gift that was refused.
    EXPECT_TRUE(Shown(bob).empty());
    EXPECT_TRUE(Records(bob).empty());
  }
}

TEST_F(GiftHallTest, AFairyGiftReachesEveryMemberOfItsGroupAndNobodyElse) {
  const SessionId bob = Enter(kBob, "bob123");
  const SessionId alice = Enter(kAlice, "alice123");   // not VIP
  const SessionId owner = Enter(kOwner, "owner123");   // VIP 1020
  const SessionId deputy = Enter(10008, "deputy123");  // VIP 1030
  FOutbox.received.clear();
  // Bob is a VIP himself, but the giver is not among the receivers: only the owner and the deputy
  // are served.
  Give(bob, 0, kFairy, 99, false, static_cast<int32_t>(TGiftTarget::VipAndAbove),
       QStringLiteral("大家好"));

  EXPECT_EQ(Coins(kBob), 500000 - 2 * 20);  // one each, whatever the quantity asked
  EXPECT_EQ(Points(kOwner), 20000 + 20);
  EXPECT_EQ(Points(10008), 6000 + 20);
  EXPECT_EQ(Points(kAlice), 1000);
  // The giver gets one record per receiver, here two, while each receiver gets only their own.
  EXPECT_EQ(Records(bob).size(), 2u);
  EXPECT_EQ(Records(owner).size(), 1u);
  EXPECT_EQ(Records(deputy).size(), 1u);
  EXPECT_TRUE(Records(alice).empty());
  // Alice is outside the group and gains nothing, but the public line still reaches her, once for
  // the whole group and not once per receiver.
  ASSERT_EQ(Shown(alice).size(), 1u);
  const vr::GiftShown line = Shown(alice)[0].gift_shown();
  EXPECT_EQ(line.target(), static_cast<int32_t>(TGiftTarget::VipAndAbove));
  EXPECT_EQ(line.receivers(), 2);
  // A group line names no single receiver; the target code and the number of receivers take that
  // place, and its coins are the total, 2 times 20.
  EXPECT_FALSE(line.has_to());
  EXPECT_EQ(line.coins(), 40);

  // A group with nobody in it books nothing.
  FOutbox.received.clear();
  // The kinds present are ordinary VIPs and a registered user, none of them a host, so the group
  // is empty and Alice keeps her 20 coins.
  Give(alice, 0, kFairy, 1, false, static_cast<int32_t>(TGiftTarget::AllHosts));
  EXPECT_EQ(LastNotice(alice), "房间里没有符合条件的用户。");
  EXPECT_EQ(Coins(kAlice), 10000);
}

TEST_F(GiftHallTest, TheLuckyGiftsPrizeIsDecidedByTheDrawAndPaidByTheHouse) {
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  const int64_t sum = FStore->TotalValue().Sum();
  FDraw = 0.25;  // inside the 10-times prize's half
  Give(alice, kBob, kClover, 2);
  // Two clovers cost 100. The prize is ten times the price of one clover, 500, not ten times the
  // 100 paid, which leaves 10400.
  EXPECT_EQ(Coins(kAlice), 10000 - 100 + 10 * 50);
  // The receiver gains the full price whether or not the giver wins.
  EXPECT_EQ(Points(kBob), 50000 + 100);
  // The house account may go below zero; its -500 balances the prize, so the total value stays the
  // same.
  EXPECT_EQ(FStore->HouseCoins(), -500);
  ASSERT_EQ(Shown(bob).size(), 1u);
  EXPECT_EQ(Shown(bob)[0].gift_shown().won_coins(), 500);
  EXPECT_EQ(Shown(bob)[0].gift_shown().won_multiple(), 10);

  FDraw = 0.75;
  Give(alice, kBob, kClover, 2);
  EXPECT_EQ(Coins(kAlice), 10400 - 100);
  // The outbox was not cleared in between, so index 1 is the second gift's line.
  EXPECT_EQ(Shown(bob)[1].gift_shown().won_coins(), 0);
  EXPECT_EQ(FStore->TotalValue().Sum(), sum);

  // A prize never pays for a price the purse lacks.
  FDraw = 0.25;
  Give(alice, kBob, kClover, 207);  // 10350 coins
  // The price is 50 coins more than the 10300 left. The winning draw would bring 500, but the
  // purse is checked against the price alone.
  EXPECT_EQ(LastNotice(alice), "您的金币不足，赠送失败！");
  EXPECT_EQ(Coins(kAlice), 10300);
}

TEST_F(GiftHallTest, AWorldGiftIsShownInEveryRoom) {
  const SessionId bob = Enter(kBob, "bob123");
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId owner = Enter(kOwner, "owner123", kQuietRoom);
  FOutbox.received.clear();
  Give(bob, kAlice, kComet, 2, true);
  EXPECT_EQ(Coins(kBob), 500000 - 2000);
  EXPECT_EQ(Points(kAlice), 1000 + 2000);
  // The owner sits in another room and still gets the line, exactly once like the others.
  for (SessionId everyone : {bob, alice, owner}) {
    ASSERT_EQ(Shown(everyone).size(), 1u) << everyone;
    const vr::GiftShown line = Shown(everyone)[0].gift_shown();
    EXPECT_TRUE(line.world());
    // The line names the room where the gift was given, not the one where it is read.
    EXPECT_EQ(line.room_id(), 1001u);
    EXPECT_EQ(gbk::decode(QByteArray::fromStdString(line.room_name())), "欢乐大厅");
  }
  // Only the line goes to every room; the record stays with the two sides.
  EXPECT_TRUE(Records(owner).empty());
  EXPECT_EQ(Records(alice).size(), 1u);
}

TEST_F(GiftHallTest, AHiddenGiversLineReachesOnlyThoseWhoSeeHiddenUsers) {
  const SessionId patrol = Enter(10003, "patrol123", 1001, true);  // hidden, 80000 coins
  const SessionId bob = Enter(kBob, "bob123");
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId service = Enter(10004, "service123");  // sees hidden users
  FOutbox.received.clear();
  // Bob is the receiver and the service account sees hidden users. Alice is neither, so she must
  // get no line, although a world gift from a visible giver would reach her.
  Give(patrol, kBob, kComet, 1, true);  // a world gift too stays in the room
  EXPECT_EQ(Points(kBob), 50000 + 1000);
  EXPECT_EQ(Shown(patrol).size(), 1u);
  EXPECT_EQ(Shown(bob).size(), 1u);
  EXPECT_EQ(Shown(service).size(), 1u);
  EXPECT_TRUE(Shown(alice).empty());
}

TEST_F(GiftHallTest, ChequesRunFromFiftyToFiveThousandTenThousands) {
  const SessionId bob = Enter(kBob, "bob123");
  const SessionId alice = Enter(kAlice, "alice123");
  // 49 and 5001 lie one step outside the range at either end. Bob could not pay 5001 either, yet
  // he hears about the range, so that check comes before the purse.
  Cheque(bob, kAlice, 49);
  EXPECT_EQ(LastNotice(bob), "提示：支票金额只能是50到5000万");
  Cheque(bob, kAlice, 5001);
  EXPECT_EQ(LastNotice(bob), "提示：支票金额只能是50到5000万");
  // The amount is valid here, so the refusal comes from the gift ID, which is no cheque.
  Cheque(bob, kAlice, 50, kRose);
  EXPECT_EQ(LastNotice(bob), "这个礼物不能这样赠送。");
  EXPECT_EQ(Bookings(), 0);

  Cheque(bob, kAlice, 50);
  // The smallest cheque, 50 times 10000, is exactly Bob's 500000 coins.
  EXPECT_EQ(Coins(kBob), 0);
  EXPECT_EQ(Coins(kAlice), 10000 + 500000);
  ASSERT_EQ(Records(alice).size(), 1u);
  // The record states the gain in coins, not in the ten-thousands of the request.
  EXPECT_EQ(Records(alice)[0].gift_record().gained(), 500000);
  EXPECT_EQ(Records(alice)[0].gift_record().gift_kind(), Kind(TGiftKind::Cheque));

  // 5000 ten-thousands is more than any purse here holds.
  Cheque(alice, kBob, 5000);
  // 5000 passes the range check, being its upper end, and fails only because 50000000 coins exceed
  // the purse of 510000.
  EXPECT_EQ(LastNotice(alice), "您的金币不足，赠送失败！");
  EXPECT_EQ(Coins(kAlice), 510000);
}

TEST_F(GiftHallTest, PointsExchangeAtEightyPercentForVipsFromAThousandPoints) {
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  // Alice holds exactly the 1000 points required, so only her lack of VIP stands in the way.
  Exchange(alice, 1000);
  EXPECT_EQ(LastNotice(alice), "注册用户暂时无法使用此功能，请升级成VIP用户！");
  struct Case {
    const char* name;
    int32_t points;
    const char* notice;
  };
  // 50001 is one more than Bob holds, and 999 one less than the minimum; the negative amount gets
  // its own notice, not the one about the minimum.
  for (const Case& c : std::vector<Case>{
           {"below 0", -1000, "兑换的礼品价值不能小于0！"},
           {"999", 999, "积分大于1000才能兑换！"},
           {"above the points held", 50001, "兑换的积分不能超过现有礼品积分！"},
       }) {
    SCOPED_TRACE(c.name);
    Exchange(bob, c.points);
    EXPECT_EQ(LastNotice(bob), QString::fromUtf8(c.notice));
  }
  EXPECT_EQ(Bookings(), 0);

  const int64_t sum = FStore->TotalValue().Sum();
  // The minimum itself is accepted. 1000 points become 800 coins for Bob and 200 for the house, so
  // the total value does not change.
  Exchange(bob, 1000);
  EXPECT_EQ(Points(kBob), 49000);
  EXPECT_EQ(Coins(kBob), 500800);
  EXPECT_EQ(FStore->HouseCoins(), 200);
  EXPECT_EQ(FStore->TotalValue().Sum(), sum);
  EXPECT_EQ(LastNotice(bob), "兑换成功：1000积分兑换为800金币。");
  // Calling back() on an empty vector is undefined, hence the ASSERT. The last balance is the one
  // sent after the exchange.
  ASSERT_FALSE(Balances(bob).empty());
  EXPECT_EQ(Balances(bob).back().balance().coins(), 500800);
}

TEST(GiftRulesTest, EachGroupOfAFairyGiftTakesItsMembers) {
  struct Case {
    const char* name;
    TGiftTarget target;
    uint16_t role;
    uint16_t vipKind;
    bool guest;
    bool member;
  };
  using T = TGiftTarget;
  // Hosts and VIPs are told by the VIP kind, managers by the role: 30 belongs and 29 does not.
  // Kind 2500 shows that the hosts' range has an upper end.
  for (const Case& c : std::vector<Case>{
           {"host kind 2010", T::AllHosts, 1, 2010, false, true},
           {"host kind 2030", T::AllHosts, 1, 2030, false, true},
           {"agent kind 2500 is no host", T::AllHosts, 1, 2500, false, false},
           {"room manager", T::AllManagers, 30, 100, false, true},
           {"temporary manager is not", T::AllManagers, 29, 100, false, false},
           {"VIP 1010", T::VipAndAbove, 1, 1010, false, true},
           {"host kinds are above VIP", T::VipAndAbove, 1, 2010, false, true},
           {"registered kind 100 is not", T::VipAndAbove, 1, 100, false, false},
           {"registered", T::RegisteredAndAbove, 1, 100, false, true},
           {"guest", T::RegisteredAndAbove, 0, 0, true, false},
       }) {
    EXPECT_EQ(giftrules::InGiftTarget(c.target, c.role, c.vipKind, c.guest), c.member) << c.name;
  }
  // Both ends of the valid codes and the nearest values outside them, so a shifted bound would
  // show.
  EXPECT_TRUE(giftrules::IsGiftTarget(-2));
  EXPECT_TRUE(giftrules::IsGiftTarget(-5));
  EXPECT_FALSE(giftrules::IsGiftTarget(-1));
  EXPECT_FALSE(giftrules::IsGiftTarget(-6));
}

TEST(LuckyOddsTest, ParsesPairsAndRefusesWhatCannotBeOdds) {
  const auto odds = rooms::LuckyOdds::Parse("500:0.001, 2:0.5");
  ASSERT_TRUE(odds);
  // The pairs take up the draw's range in the order written: 500 wins below 0.001, then 2 wins
  // from 0.001 up to 0.501, and a draw beyond that wins nothing. A draw equal to a limit belongs
  // to the next prize.
  EXPECT_EQ(odds->MultipleFor(0.0), 500);
  EXPECT_EQ(odds->MultipleFor(0.0009), 500);
  EXPECT_EQ(odds->MultipleFor(0.001), 2);
  EXPECT_EQ(odds->MultipleFor(0.5011), 0);
  // In order: no chance given, a multiple that is no number, a multiple of 0, one above 500, a
  // negative chance, and chances that add up to 1.2.
  for (const char* bad : {"500", "x:0.1", "0:0.1", "501:0.1", "2:-0.1", "2:0.6,3:0.6"}) {
    EXPECT_FALSE(rooms::LuckyOdds::Parse(bad)) << bad;
  }
  EXPECT_TRUE(rooms::LuckyOdds::Parse(""));  // no prizes at all
}

}  // namespace
}  // namespace halltest
