// Colour words and loudspeaker lines through the engine library against a
// real velora-service: what a loudspeaker costs and where it arrives, the
// refusals that book nothing (also for a modified client that skips the
// client's checks), colour words with both users' records, the tickers of
// the service's announcements and the room note on entry.

#include <gtest/gtest.h>

#include "room_testkit.h"
#include "service/store/store.h"

namespace roomtest {
namespace {

const QString kVipOnly = QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！");

class DecorationsServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(FService.Start()); }
  int64_t CoinsOf(DemoUser user) {
    Store store(FService.DatabasePath().toStdString());
    return store.FindAccount(user.id)->coins;
  }
  void SendLoudspeaker(Client& client, const QString& html) {
    client.engine->SendLoudspeaker(Gbk(html).constData(), 0);
  }
  static bool HasLoudspeakerWith(const Client& client, const QString& text) {
    for (const Event& e : client.sink.Named("OnLoudspeaker"))
      if (e.Arg(0).contains(text)) return true;
    return false;
  }

  ServiceProcess FService;
};

TEST_F(DecorationsServiceTest, ALoudspeakerCostsItsCoinsAndReachesEveryRoom) {
  Client bob, alice, owner;
  ASSERT_TRUE(bob.Enter(FService, kBob, kPlainRoom));
  ASSERT_TRUE(alice.Enter(FService, kAlice, kPlainRoom));
  ASSERT_TRUE(owner.Enter(FService, kOwner, kQuietRoom));
  const int64_t before = CoinsOf(kBob);
  SendLoudspeaker(bob, QStringLiteral("<FONT STYLE=\"font:10pt 宋体\">周末一起唱歌\\e101</FONT>"
                                      "<script>alert(1)</script>"));
  for (Client* everyone : {&bob, &alice, &owner}) {
    ASSERT_TRUE(
        WaitFor([&] { return HasLoudspeakerWith(*everyone, QStringLiteral("周末一起唱歌")); }));
  }
  const QString line = owner.sink.Named("OnLoudspeaker").front().Arg(0);
  EXPECT_TRUE(line.contains(QStringLiteral("鲍勃(10006)"))) << line.toStdString();
  EXPECT_TRUE(line.contains(QStringLiteral("欢乐大厅"))) << line.toStdString();
  EXPECT_TRUE(line.contains("emotions/1.gif")) << line.toStdString();
  EXPECT_FALSE(line.contains("script", Qt::CaseInsensitive)) << line.toStdString();
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnBalance"); }));
  EXPECT_EQ(bob.sink.Named("OnBalance").back().Arg(0), QString::number(before - 2000));
  EXPECT_EQ(bob.engine->GetMyInfo()->Coins(), before - 2000);
  EXPECT_EQ(CoinsOf(kBob), before - 2000);
}

TEST_F(DecorationsServiceTest, AModifiedClientThatIsNoVipCannotSendOne) {
  Client alice, manager;
  ASSERT_TRUE(alice.Enter(FService, kAlice, kPlainRoom));
  ASSERT_TRUE(manager.Enter(FService, kManager, kPlainRoom));
  const int64_t before = CoinsOf(kAlice);
  SendLoudspeaker(alice, QStringLiteral("<FONT STYLE=\"font:10pt\">买一送一</FONT>"));
  ASSERT_TRUE(WaitFor([&] { return alice.sink.LineWith(kVipOnly) != nullptr; }));
  // A chat line after it shows the loudspeaker had its turn and went nowhere.
  manager.engine->SendChatText(0, "", 0, 0, Gbk(QStringLiteral("收到")).constData());
  ASSERT_TRUE(WaitFor([&] { return alice.sink.LineWith(QStringLiteral("收到")) != nullptr; }));
  EXPECT_FALSE(manager.sink.Has("OnLoudspeaker"));
  EXPECT_FALSE(alice.sink.Has("OnLoudspeaker"));
  EXPECT_EQ(CoinsOf(kAlice), before);
}

TEST_F(DecorationsServiceTest, AShortPurseIsRefusedAndNothingIsBooked) {
  FService.Stop();
  {
    Store store(FService.DatabasePath().toStdString());
    ASSERT_TRUE(store.ChangeCoins(kOwner.id, 1500 - store.FindAccount(kOwner.id)->coins));
  }
  ASSERT_TRUE(FService.Start());
  Client owner, bob;
  ASSERT_TRUE(owner.Enter(FService, kOwner, kPlainRoom));
  ASSERT_TRUE(bob.Enter(FService, kBob, kPlainRoom));
  SendLoudspeaker(owner, QStringLiteral("<FONT>hello</FONT>"));
  ASSERT_TRUE(WaitFor([&] {
    return owner.sink.LineWith(QStringLiteral("您的金币不足，发送小喇叭需要2000金币！"));
  }));
  EXPECT_FALSE(owner.sink.Has("OnBalance"));
  EXPECT_EQ(CoinsOf(kOwner), 1500);
  // A line with nothing to show once cleaned costs nothing.
  bob.engine->SendLoudspeaker("<script>alert(1)</script>", 0);
  // Oversized lines are refused before any booking.
  bob.engine->SendLoudspeaker(QByteArray(4000, 'a').constData(), 0);
  ASSERT_TRUE(
      WaitFor([&] { return bob.sink.LineWith(QStringLiteral("您输入的字数超过最大字符限制！")); }));
  EXPECT_FALSE(bob.sink.Has("OnBalance"));
}

TEST_F(DecorationsServiceTest, AColourWordArrivesWithBothUsersRecords) {
  // Users of a room role above a guest's, who may speak at once.
  Client manager, deputy, bob;
  ASSERT_TRUE(manager.Enter(FService, kManager, kPlainRoom));
  ASSERT_TRUE(deputy.Enter(FService, kDeputy, kPlainRoom));
  ASSERT_TRUE(bob.Enter(FService, kBob, kPlainRoom));
  manager.engine->SendChatText(kBob.id, Gbk(QStringLiteral("随便")).constData(), 0, 0,
                               "\\ColorWord2");
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnColorWord"); }));
  const Event word = bob.sink.Named("OnColorWord").front();
  EXPECT_EQ(word.args,
            (QStringList{QStringLiteral("管理员小李"), QStringLiteral("鲍勃"), "\\ColorWord2",
                         "10002", "10006", "30", "1010", "1", "1070", "-1", "-1"}));
  // The sender sees the word too, and it is no chat line.
  ASSERT_TRUE(WaitFor([&] { return manager.sink.Has("OnColorWord"); }));
  EXPECT_EQ(bob.sink.LineWith("ColorWord"), nullptr);
  // To everyone: no receiver.
  deputy.engine->SendChatText(0, "", 0, 0, "\\ColorWord1");
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Named("OnColorWord").size() == 2; }));
  EXPECT_EQ(bob.sink.Named("OnColorWord")[1].Arg(0), QStringLiteral("副室主小周"));
  EXPECT_EQ(bob.sink.Named("OnColorWord")[1].Arg(4), "0");
  // Text around a code is ordinary chat.
  Client owner;
  ASSERT_TRUE(owner.Enter(FService, kOwner, kPlainRoom));
  owner.engine->SendChatText(0, "", 0, 0, "a \\ColorWord1");
  ASSERT_TRUE(WaitFor([&] { return bob.sink.LineWith("a \\ColorWord1") != nullptr; }));
  EXPECT_EQ(bob.sink.Named("OnColorWord").size(), 2u);
}

TEST_F(DecorationsServiceTest, AutomaticRepliesAreRelayedAsSuchAndNeverAnswered) {
  Client deputy, manager;
  ASSERT_TRUE(deputy.Enter(FService, kDeputy, kPlainRoom));
  ASSERT_TRUE(manager.Enter(FService, kManager, kPlainRoom));
  deputy.engine->SendChatText(kManager.id, "", 0, 0, "hi");
  ASSERT_TRUE(WaitFor([&] { return manager.sink.Has("OnMessageToMe"); }));
  manager.engine->SendChatText(kDeputy.id, "", 0, 1, Gbk(QStringLiteral("我不在")).constData());
  ASSERT_TRUE(WaitFor([&] { return deputy.sink.LineWith(QStringLiteral("我不在")) != nullptr; }));
  // It shows as an automatic reply; the line it answered did not.
  EXPECT_TRUE(deputy.sink.LineWith(QStringLiteral("[自动回复]</FONT>我不在")) != nullptr);
  EXPECT_EQ(manager.sink.LineWith(QStringLiteral("[自动回复]")), nullptr);
  // An automatic reply asks for no reply in turn.
  EXPECT_FALSE(deputy.sink.Has("OnMessageToMe"));
}

TEST_F(DecorationsServiceTest, TheRoomNoteOnEntryAndSystemNoticesInTheTickers) {
  Client service, bob;
  ASSERT_TRUE(bob.Enter(FService, kBob, kQuietRoom));
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnRoomNote"); }));
  EXPECT_TRUE(bob.sink.Named("OnRoomNote").front().Arg(0).contains(QStringLiteral("文明聊天")));
  ASSERT_TRUE(service.Enter(FService, kService, kPlainRoom));
  service.engine->SendSystemNotice(Gbk(QStringLiteral("<b>今晚维护</b>")).constData());
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnTicker"); }));
  const Event ticker = bob.sink.Named("OnTicker").front();
  EXPECT_EQ(ticker.Arg(0), QStringLiteral("<b>今晚维护</b>"));
  EXPECT_EQ(ticker.Arg(1), "0");
}

}  // namespace
}  // namespace roomtest
