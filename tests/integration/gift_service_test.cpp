// Gifts through the engine library against a real velora-service: what a
// gift moves on both sides and in the database, refusals that book
// nothing, a world gift in a second room, requests a modified client might
// send, and 1,000 gifts from 100 engines at once with the sum of all value
// unchanged.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <climits>
#include <map>
#include <memory>

#include "common/digest.h"
#include "room_testkit.h"
#include "service/store/store.h"

namespace roomtest {
namespace {

constexpr int32_t kRose = 101;    // 10 coins, plain
constexpr int32_t kIngot = 102;   // 100 coins, the receiver gains coins
constexpr int32_t kCheque = 103;  // a cheque
constexpr int32_t kFairy = 104;   // 20 coins, to a group of the room
constexpr int32_t kComet = 901;   // a world gift of 1000 coins
constexpr int kCrowd = 100;       // engines of the concurrent test
constexpr int kGiftsEach = 10;
constexpr int64_t kFirstCrowdAccount = 300000;

const char kGifts[] = R"(<?xml version="1.0" encoding="utf-8"?>
<gifts>
  <category id="1">
    <gift id="101" name="玫瑰" unit="朵" type="0" value="10" simple="1"/>
    <gift id="102" name="金元宝" unit="个" type="3" value="100" simple="0"/>
  </category>
  <category id="4">
    <gift id="103" name="支票" unit="张" type="5" value="0" simple="0"/>
    <gift id="104" name="仙女散花" unit="次" type="8" value="20" simple="0"/>
  </category>
</gifts>
)";
const char kWorldGifts[] = R"(<?xml version="1.0" encoding="utf-8"?>
<gifts>
  <category id="1">
    <gift id="901" name="流星雨" unit="场" type="0" value="1000" simple="0"/>
  </category>
</gifts>
)";

class GiftServiceTest : public ::testing::Test {
 protected:
  // The service with the test's own catalogues and, when asked, the crowd's
  // accounts, each with 1000 coins.
  void StartService(bool withCrowd = false) {
    const QString folder = FService.FolderPath() + "/GiftItem";
    ASSERT_TRUE(QDir().mkpath(folder));
    Write(folder + "/gift.xml", kGifts);
    Write(folder + "/WorldGift.xml", kWorldGifts);
    if (withCrowd) {
      Store store(FService.DatabasePath().toStdString());
      for (int i = 0; i < kCrowd; ++i) {
        NewAccount made;
        made.account.number = kFirstCrowdAccount + i;
        made.account.name = "crowd" + std::to_string(i);
        made.account.nickname = "送礼人" + std::to_string(i);
        made.account.coins = 1000;
        made.passwordDigest = PasswordDigest(QStringLiteral("crowd123")).toStdString();
        store.CreateAccount(made);
      }
    }
    ASSERT_TRUE(FService.Start(
        0, QStringLiteral("gift_folder = %1\nsessions_per_address = 256\n").arg(folder)));
  }

  static void Write(const QString& path, const char* text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // The database as the service left it (read through a store of the
  // test's own on the same file).
  std::optional<Account> Stored(uint32_t account) {
    Store store(FService.DatabasePath().toStdString());
    return store.FindAccount(account);
  }

  static bool HasBalance(const Client& client, int coins, int points) {
    for (const Event& e : client.sink.Named("OnBalance"))
      if (e.Arg(0).toInt() == coins && e.Arg(1).toInt() == points) return true;
    return false;
  }

  ServiceProcess FService;
};

TEST_F(GiftServiceTest, AGiftMovesExactlyItsPriceOnBothSidesAndInTheDatabase) {
  StartService();
  Client alice;
  Client bob;
  ASSERT_TRUE(alice.Enter(FService, kAlice, kPlainRoom));
  ASSERT_TRUE(bob.Enter(FService, kBob, kPlainRoom));
  alice.engine->GiveGift(kBob.id, kRose, 30, Gbk(QStringLiteral("生日快乐")).constData(), 0);
  // The recording sink names no unit, so the line reads "个".

  ASSERT_TRUE(
      WaitFor([&] { return HasBalance(alice, 9700, 1000) && HasBalance(bob, 500000, 50300); }));
  EXPECT_EQ(alice.engine->GetMyInfo()->Coins(), 9700);
  for (Client* side : {&alice, &bob}) {
    ASSERT_TRUE(WaitFor([&] { return side->sink.Has("OnGiftRecord"); }));
    const Event record = side->sink.Named("OnGiftRecord").front();
    EXPECT_EQ(record.args, (QStringList{"10005", "10006", "爱丽丝", "鲍勃", "101", "0", "30",
                                        "玫瑰", "300", "300"}));
    ASSERT_TRUE(WaitFor([&] { return side->sink.LineWith(QStringLiteral("30个玫瑰")); }));
    const Event* line = side->sink.LineWith(QStringLiteral("30个玫瑰"));
    EXPECT_EQ(line->Arg(1), "1");  // public
    EXPECT_EQ(line->Arg(2), "4");  // a gift line
    EXPECT_TRUE(line->Arg(0).contains(QStringLiteral("生日快乐")));
  }
  EXPECT_EQ(Stored(kAlice.id)->coins, 9700);
  EXPECT_EQ(Stored(kBob.id)->points, 50300);
  EXPECT_EQ(Stored(kBob.id)->coins, 500000);
}

TEST_F(GiftServiceTest, AGiftBeyondThePurseIsRefusedAndBooksNothing) {
  StartService();
  Client alice;
  Client bob;
  ASSERT_TRUE(alice.Enter(FService, kAlice, kPlainRoom));
  ASSERT_TRUE(bob.Enter(FService, kBob, kPlainRoom));
  alice.engine->GiveGift(kBob.id, kIngot, 101, "", 0);  // 10100 coins of 10000
  ASSERT_TRUE(
      WaitFor([&] { return alice.sink.LineWith(QStringLiteral("您的金币不足，赠送失败！")); }));
  // The coin gift that follows is booked; nothing of the refused one is.
  alice.engine->GiveGift(kBob.id, kIngot, 100, "", 0);
  ASSERT_TRUE(WaitFor([&] { return HasBalance(bob, 510000, 50000); }));
  EXPECT_EQ(bob.sink.Named("OnBalance").size(), 1u);
  EXPECT_EQ(bob.sink.Named("OnGiftRecord").size(), 1u);
  EXPECT_EQ(Stored(kAlice.id)->coins, 0);
  EXPECT_EQ(Stored(kBob.id)->coins, 510000);
}

TEST_F(GiftServiceTest, AWorldGiftReachesASecondRoom) {
  StartService();
  Client bob;
  Client alice;
  Client owner;
  ASSERT_TRUE(bob.Enter(FService, kBob, kPlainRoom));
  ASSERT_TRUE(alice.Enter(FService, kAlice, kPlainRoom));
  ASSERT_TRUE(owner.Enter(FService, kOwner, kQuietRoom));
  bob.engine->GiveGift(kAlice.id, kComet, 2, "", 1);
  const QString shown = QStringLiteral("2个流星雨");
  for (Client* everyone : {&bob, &alice, &owner}) {
    ASSERT_TRUE(WaitFor([&] { return everyone->sink.LineWith(shown); }));
    EXPECT_TRUE(everyone->sink.LineWith(shown)->Arg(0).contains(
        QStringLiteral("【世界道具】在(1001)欢乐大厅")));
  }
  EXPECT_FALSE(owner.sink.Has("OnGiftRecord"));
  EXPECT_EQ(Stored(kBob.id)->coins, 500000 - 2000);
  EXPECT_EQ(Stored(kAlice.id)->points, 1000 + 2000);
}

// The fairy gift's group code travels in the user's place of GiveGift.
TEST_F(GiftServiceTest, AFairyGiftReachesItsGroupThroughTheEngine) {
  StartService();
  Client bob;
  Client alice;
  Client owner;
  ASSERT_TRUE(bob.Enter(FService, kBob, kPlainRoom));
  ASSERT_TRUE(alice.Enter(FService, kAlice, kPlainRoom));  // not VIP
  ASSERT_TRUE(owner.Enter(FService, kOwner, kPlainRoom));  // VIP 1020
  bob.engine->GiveGift(static_cast<uint32_t>(TGiftTarget::VipAndAbove), kFairy, 1, "", 0);
  ASSERT_TRUE(WaitFor([&] { return HasBalance(owner, 200000, 20020); }));
  ASSERT_TRUE(WaitFor([&] { return alice.sink.LineWith(QStringLiteral("VIP用户以上(1人)")); }));
  EXPECT_FALSE(alice.sink.Has("OnGiftRecord"));
  EXPECT_EQ(Stored(kBob.id)->coins, 500000 - 20);
  EXPECT_EQ(Stored(kAlice.id)->points, 1000);
}

// What an engine passes on unchanged from a modified client: each request
// is answered with a refusal and moves nothing, while a sound request
// right after it is booked.
TEST_F(GiftServiceTest, AModifiedClientGainsNothing) {
  StartService();
  Client bob;
  Client alice;
  ASSERT_TRUE(bob.Enter(FService, kBob, kPlainRoom));
  ASSERT_TRUE(alice.Enter(FService, kAlice, kPlainRoom));
  struct Case {
    const char* name;
    std::function<void(IClientEngine*)> send;
    const char* refusal;
  };
  const std::vector<Case> cases = {
      {"negative quantity", [](IClientEngine* e) { e->GiveGift(kAlice.id, kIngot, -5, "", 0); },
       "赠送的数量无效！"},
      {"huge quantity", [](IClientEngine* e) { e->GiveGift(kAlice.id, kIngot, INT_MAX, "", 0); },
       "赠送的数量无效！"},
      {"foreign gift ID", [](IClientEngine* e) { e->GiveGift(kAlice.id, 4242, 1, "", 0); },
       "礼物不存在！"},
      {"room gift as a world gift",
       [](IClientEngine* e) { e->GiveGift(kAlice.id, kIngot, 1, "", 1); }, "礼物不存在！"},
      {"a cheque as a plain gift",
       [](IClientEngine* e) { e->GiveGift(kAlice.id, kCheque, 1, "", 0); },
       "这个礼物不能这样赠送。"},
      {"cheque of 49", [](IClientEngine* e) { e->GiveCheque(kAlice.id, kCheque, 49, ""); },
       "提示：支票金额只能是50到5000万"},
      {"cheque of 5001", [](IClientEngine* e) { e->GiveCheque(kAlice.id, kCheque, 5001, ""); },
       "提示：支票金额只能是50到5000万"},
      {"cheque with a plain gift",
       [](IClientEngine* e) { e->GiveCheque(kAlice.id, kRose, 50, ""); }, "这个礼物不能这样赠送。"},
      {"cheque to nobody", [](IClientEngine* e) { e->GiveCheque(4242, kCheque, 50, ""); },
       "接收礼物的用户不存在或已离开房间！"},
      {"exchange of 999", [](IClientEngine* e) { e->ExchangePoints(999); },
       "积分大于1000才能兑换！"},
      {"exchange above the points", [](IClientEngine* e) { e->ExchangePoints(50001); },
       "兑换的积分不能超过现有礼品积分！"},
      {"negative exchange", [](IClientEngine* e) { e->ExchangePoints(-1000); },
       "兑换的礼品价值不能小于0！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bob.sink.events.clear();
    c.send(bob.engine);
    ASSERT_TRUE(WaitFor([&] { return bob.sink.LineWith(QString::fromUtf8(c.refusal)); }));
    EXPECT_FALSE(bob.sink.Has("OnBalance"));
  }
  EXPECT_EQ(Stored(kBob.id)->coins, 500000);
  EXPECT_EQ(Stored(kBob.id)->points, 50000);
  EXPECT_EQ(Stored(kAlice.id)->coins, 10000);
  EXPECT_FALSE(alice.sink.Has("OnBalance"));

  // The limits themselves pass: a cheque of 50 and an exchange of 1000.
  bob.engine->GiveCheque(kAlice.id, kCheque, 50, "");
  ASSERT_TRUE(WaitFor([&] { return HasBalance(alice, 510000, 1000); }));
  ASSERT_TRUE(WaitFor([&] { return alice.sink.Has("OnTicker"); }));
  EXPECT_EQ(alice.sink.Named("OnTicker").front().Arg(1), "500000");
  bob.engine->ExchangePoints(1000);
  ASSERT_TRUE(WaitFor([&] { return HasBalance(bob, 800, 49000); }));
  EXPECT_EQ(Stored(kBob.id)->coins, 800);
}

// 100 engines each send 10 gifts at once to their neighbours, many beyond
// what is left in their purses. Every request is answered, each booked
// gift moves exactly what its records say, and the coins and points of all
// accounts with the house's coins add up to what they did before.
TEST_F(GiftServiceTest, AThousandConcurrentGiftsKeepTheSumOfAllValue) {
  StartService(true);
  const ValueTotal before = Store(FService.DatabasePath().toStdString()).TotalValue();
  std::vector<std::unique_ptr<Client>> crowd;
  for (int i = 0; i < kCrowd; ++i) {
    crowd.push_back(std::make_unique<Client>());
    crowd.back()->StartEnter(FService.RoomPort(),
                             {static_cast<uint32_t>(kFirstCrowdAccount + i), "crowd123"},
                             kPlainRoom);
  }
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const auto& c : crowd)
          if (!c->sink.Has("OnEnterSuccess")) return false;
        return true;
      },
      60000));
  for (int round = 0; round < kGiftsEach; ++round) {
    for (int i = 0; i < kCrowd; ++i) {
      const auto to = static_cast<uint32_t>(kFirstCrowdAccount + (i + 1 + round) % kCrowd);
      // 10 to 300 coins a gift: purses of 1000 run dry before the tenth.
      const int32_t count = 1 + ((i + round) % 3) * (round % 2 ? 1 : 10);
      crowd[i]->engine->GiveGift(to, round % 2 ? kIngot : kRose, count, "", 0);
    }
  }
  auto answers = [&] {
    int count = 0;
    for (int i = 0; i < kCrowd; ++i) {
      const uint32_t self = static_cast<uint32_t>(kFirstCrowdAccount + i);
      for (const Event& e : crowd[i]->sink.events) {
        if (e.name == "OnGiftRecord" && e.Arg(0).toUInt() == self) ++count;
        if (e.name == "OnShowMessage" && e.Arg(0).contains(QStringLiteral("您的金币不足"))) ++count;
      }
    }
    return count;
  };
  ASSERT_TRUE(WaitFor([&] { return answers() == kCrowd * kGiftsEach; }, 120000)) << answers();

  Store store(FService.DatabasePath().toStdString());
  EXPECT_EQ(store.TotalValue().Sum(), before.Sum());
  int booked = 0;
  for (int i = 0; i < kCrowd; ++i) {
    const uint32_t self = static_cast<uint32_t>(kFirstCrowdAccount + i);
    int64_t coins = 1000;
    int64_t points = 0;
    for (int j = 0; j < kCrowd; ++j) {
      for (const Event& e : crowd[j]->sink.Named("OnGiftRecord")) {
        if (e.Arg(0).toUInt() != static_cast<uint32_t>(kFirstCrowdAccount + j)) continue;  // once
        const bool gainsCoins = e.Arg(5) == "3";
        if (e.Arg(0).toUInt() == self) {
          coins -= e.Arg(8).toInt();
          ++booked;
        }
        if (e.Arg(1).toUInt() == self) (gainsCoins ? coins : points) += e.Arg(9).toInt();
      }
    }
    const Account account = *store.FindAccount(self);
    EXPECT_EQ(account.coins, coins) << self;
    EXPECT_EQ(account.points, points) << self;
  }
  EXPECT_GT(booked, kCrowd);               // most gifts were booked...
  EXPECT_LT(booked, kCrowd * kGiftsEach);  // ...and some refused
}

}  // namespace
}  // namespace roomtest
