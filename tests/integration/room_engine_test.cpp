// Engines of the Chatkern library against a real velora-service on
// loopback: entry, the user list, chat, management and connection loss.

#include <gtest/gtest.h>

#include <memory>

#include <QtEndian>

#include "common/digest.h"
#include "room_testkit.h"

using namespace roomtest;

namespace {

class RoomEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    FService = new ServiceProcess();
    ASSERT_TRUE(FService->Start());
  }
  static void TearDownTestSuite() {
    delete FService;
    FService = nullptr;
  }

  static bool Entered(Client& client, DemoUser user, uint32_t room = kPlainRoom,
                      const char* password = "") {
    return client.Enter(*FService, user, room, password);
  }

  static ServiceProcess* FService;
};

ServiceProcess* RoomEngineTest::FService = nullptr;

bool HasUser(const RecordingSink& sink, uint32_t id) {
  for (const Event& e : sink.Named("OnUserEnter")) {
    if (e.Arg(0).toUInt() == id) return true;
  }
  return false;
}

TEST_F(RoomEngineTest, TwoEnginesEnterOneRoomAndSeeEachOther) {
  Client owner;
  ASSERT_TRUE(Entered(owner, kOwner));
  const Event entry = owner.sink.Named("OnEnterSuccess").front();
  EXPECT_EQ(entry.Arg(0), QStringLiteral("欢乐大厅"));
  EXPECT_EQ(entry.Arg(1), "1001");
  EXPECT_EQ(entry.Arg(4), "50");  // the master is the room's owner

  Client manager;
  ASSERT_TRUE(Entered(manager, kManager));
  ASSERT_TRUE(WaitFor([&] { return HasUser(owner.sink, kManager.id); }));

  // The newcomer's list holds both, with every field the user list shows.
  EXPECT_TRUE(HasUser(manager.sink, kOwner.id));
  EXPECT_TRUE(HasUser(manager.sink, kManager.id));
  for (const Event& e : owner.sink.Named("OnUserEnter")) {
    if (e.Arg(0).toUInt() != kManager.id) continue;
    EXPECT_EQ(e.Arg(1), QStringLiteral("管理员小李"));
    EXPECT_EQ(e.Arg(3), "30");    // room manager
    EXPECT_EQ(e.Arg(4), "1010");  // VIP kind
    EXPECT_EQ(e.Arg(8), "0");     // not hidden
    EXPECT_EQ(e.Arg(9), "0");     // not muted
  }

  // The getters give the records of the room the engine entered.
  const TRoomSelfInfo* self = manager.engine->GetMyInfo();
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->UserID(), kManager.id);
  EXPECT_EQ(self->NickName(), QStringLiteral("管理员小李"));
  EXPECT_EQ(self->Role(), 30);
  const TRoomUserInfo* ownerInfo = manager.engine->GetUserInfo(kOwner.id);
  ASSERT_NE(ownerInfo, nullptr);
  EXPECT_EQ(ownerInfo->NickName(), QStringLiteral("房主小王"));
  EXPECT_EQ(ownerInfo->Role(), 50);
  EXPECT_EQ(manager.engine->GetUserInfo(4242), nullptr);
  const TRoomInfo* room = manager.engine->GetRoomInfo();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->MasterID(), kOwner.id);
  EXPECT_EQ(room->DeputyID(1), kDeputy.id);
  EXPECT_TRUE(room->AllowPublicChat());
  EXPECT_FALSE(room->HasPassword());
  EXPECT_TRUE(manager.engine->GetRoomTexts()->Welcome().startsWith(QStringLiteral("欢迎来到")));

  // The owner is present: the newcomer gets the greeting in its style,
  // and the owner sees the public enter line.
  const Event* greeting = manager.sink.LineWith(QStringLiteral("欢迎来到欢乐大厅"));
  ASSERT_NE(greeting, nullptr);
  EXPECT_TRUE(greeting->Arg(0).contains(QStringLiteral("font:bold 10pt 宋体;color:#c00000")));
  EXPECT_EQ(greeting->Arg(1), "0");
  ASSERT_TRUE(WaitFor([&] { return owner.sink.LineWith(QStringLiteral("管理员小李(10002)")); }));
  const Event* enterLine = owner.sink.LineWith(QStringLiteral("管理员小李(10002)"));
  EXPECT_TRUE(enterLine->Arg(0).contains(QStringLiteral("<a href=\"id:10002:管理员小李\"")));
  EXPECT_TRUE(enterLine->Arg(0).contains(QStringLiteral("进入房间")));
  EXPECT_EQ(enterLine->Arg(1), "1");
  EXPECT_EQ(enterLine->Arg(2), "3");

  manager.engine->LeaveRoom();
  ASSERT_TRUE(WaitFor([&] { return owner.sink.Has("OnUserLeave"); }));
  EXPECT_EQ(owner.sink.Named("OnUserLeave").front().Arg(0), "10002");
  EXPECT_EQ(owner.engine->GetUserInfo(kManager.id), nullptr);
}

TEST_F(RoomEngineTest, PublicPrivateAndWhisperReachWhomTheyShould) {
  Client owner, manager, deputy, patrol;
  ASSERT_TRUE(Entered(owner, kOwner));
  ASSERT_TRUE(Entered(manager, kManager));
  ASSERT_TRUE(Entered(deputy, kDeputy));
  ASSERT_TRUE(Entered(patrol, kPatrol));

  const QByteArray hello = Gbk(QStringLiteral("<FONT STYLE=\"font:10pt 宋体\">大家好</FONT>"));
  owner.engine->SendChatText(0, Gbk(QStringLiteral("大家")).constData(), 0, 0, hello.constData());
  ASSERT_TRUE(WaitFor([&] { return manager.sink.LineWith(QStringLiteral("大家好")) != nullptr; }));
  const Event* line = manager.sink.LineWith(QStringLiteral("大家好"));
  EXPECT_TRUE(line->Arg(0).contains(QStringLiteral("<a href=\"id:10001:房主小王\"")));
  EXPECT_TRUE(line->Arg(0).contains(QStringLiteral("房主小王(10001)")));
  EXPECT_TRUE(line->Arg(0).contains(QStringLiteral(" 对 大家 ")));
  EXPECT_TRUE(line->Arg(0).endsWith(QStringLiteral("大家好</FONT>")));
  EXPECT_EQ(line->Arg(1), "1");  // public view
  EXPECT_EQ(line->Arg(2), "1");  // public chat

  // A line to one person: public, addressed to "you" at the receiver.
  manager.engine->SendChatText(kOwner.id, Gbk(QStringLiteral("房主小王")).constData(), 0, 0,
                               Gbk(QStringLiteral("你好房主")).constData());
  ASSERT_TRUE(WaitFor([&] { return owner.sink.LineWith(QStringLiteral("你好房主")) != nullptr; }));
  EXPECT_TRUE(
      owner.sink.LineWith(QStringLiteral("你好房主"))->Arg(0).contains(QStringLiteral("对 您")));
  ASSERT_EQ(owner.sink.Named("OnMessageToMe").size(), 1u);
  EXPECT_EQ(owner.sink.Named("OnMessageToMe").front().Arg(0), "10002");
  ASSERT_TRUE(WaitFor([&] { return deputy.sink.LineWith(QStringLiteral("你好房主")) != nullptr; }));
  EXPECT_TRUE(deputy.sink.LineWith(QStringLiteral("你好房主"))
                  ->Arg(0)
                  .contains(QStringLiteral(
                      "<a href=\"id:10001:房主小王\" class=\"nickrgb\">房主小王</a>")));

  // A whisper reaches its target alone, in the private view; an automatic
  // reply asks for no answer.
  deputy.engine->SendChatText(kOwner.id, "", 1, 1, Gbk(QStringLiteral("悄悄话内容")).constData());
  ASSERT_TRUE(
      WaitFor([&] { return owner.sink.LineWith(QStringLiteral("悄悄话内容")) != nullptr; }));
  const Event* whisper = owner.sink.LineWith(QStringLiteral("悄悄话内容"));
  EXPECT_EQ(whisper->Arg(1), "0");
  EXPECT_EQ(whisper->Arg(2), "2");
  EXPECT_TRUE(whisper->Arg(0).contains(QStringLiteral("悄悄说")));
  EXPECT_EQ(owner.sink.Named("OnMessageToMe").size(), 1u);

  // Whatever the service sent the manager before this line has arrived.
  patrol.engine->SendChatText(0, "", 0, 0, Gbk(QStringLiteral("分隔线")).constData());
  ASSERT_TRUE(WaitFor([&] { return manager.sink.LineWith(QStringLiteral("分隔线")) != nullptr; }));
  EXPECT_EQ(manager.sink.LineWith(QStringLiteral("悄悄话内容")), nullptr);
  EXPECT_EQ(patrol.sink.LineWith(QStringLiteral("悄悄话内容")), nullptr);
  EXPECT_EQ(patrol.sink.LineWith(QStringLiteral("分隔线")), nullptr);  // no echo to the sender
}

TEST_F(RoomEngineTest, ChatRulesAreKeptByTheService) {
  Client owner, manager;
  ASSERT_TRUE(Entered(owner, kOwner, kQuietRoom));
  ASSERT_TRUE(Entered(manager, kManager, kQuietRoom));  // an ordinary user in this room

  // Public chat is off in this room; the owner's engine sends anyway.
  owner.engine->SendChatText(0, "", 0, 0, Gbk(QStringLiteral("有人吗")).constData());
  ASSERT_TRUE(WaitFor([&] { return owner.sink.LineWith(QStringLiteral("本房间不允许公聊！")); }));
  // Whispers are allowed; a second line within 300 ms is not.
  owner.engine->SendChatText(kManager.id, "", 1, 0, Gbk(QStringLiteral("第一句")).constData());
  owner.engine->SendChatText(kManager.id, "", 1, 0, Gbk(QStringLiteral("第二句")).constData());
  ASSERT_TRUE(WaitFor([&] { return owner.sink.LineWith(QStringLiteral("您说话太快了")); }));
  ASSERT_TRUE(WaitFor([&] { return manager.sink.LineWith(QStringLiteral("第一句")); }));
  // A registered user waits ten seconds after entry before speaking.
  manager.engine->SendChatText(kOwner.id, "", 1, 0, Gbk(QStringLiteral("我来了")).constData());
  ASSERT_TRUE(
      WaitFor([&] { return manager.sink.LineWith(QStringLiteral("游客进房间十秒后才能发言!")); }));
  EXPECT_EQ(owner.sink.LineWith(QStringLiteral("我来了")), nullptr);
  EXPECT_EQ(manager.sink.LineWith(QStringLiteral("第二句")), nullptr);
}

TEST_F(RoomEngineTest, EntryIsRefusedWithItsReason) {
  struct Case {
    DemoUser user;
    uint32_t room;
    const char* password;
    const char* reason;
  };
  const DemoUser wrongDigest{kAlice.id, "not-her-password"};
  const DemoUser locked{10009, "locked123"};
  const Case cases[] = {
      {kAlice, kPasswordRoom, "4321", "房间密码错误！"},
      {kAlice, kPasswordRoom, "", "房间密码错误！"},
      {wrongDigest, kPlainRoom, "", "帐号或密码错误，无法进入房间！"},
      {locked, kPlainRoom, "", "您的帐号已被锁定，无法进入房间！"},
      {kAlice, 4711, "", "房间不存在！"},
  };
  for (const Case& c : cases) {
    Client client;
    client.StartEnter(FService->RoomPort(), c.user, c.room, c.password);
    ASSERT_TRUE(WaitFor([&] { return client.sink.Has("OnEnterFailed"); })) << c.reason;
    EXPECT_EQ(client.sink.Named("OnEnterFailed").front().Arg(0), QString::fromUtf8(c.reason));
    EXPECT_FALSE(client.sink.Has("OnEnterSuccess"));
  }
  Client alice;
  EXPECT_TRUE(Entered(alice, kAlice, kPasswordRoom, "1234"));
  // Hidden entry is for those allowed to enter hidden.
  Client hidden;
  hidden.StartEnter(FService->RoomPort(), kAlice, kPlainRoom, "", true);
  ASSERT_TRUE(WaitFor([&] { return hidden.sink.Has("OnEnterFailed"); }));
  EXPECT_EQ(hidden.sink.Named("OnEnterFailed").front().Arg(0),
            QStringLiteral("您没有隐身进入房间的权限！"));
}

TEST_F(RoomEngineTest, HiddenUserIsSeenOnlyByThoseWhoMay) {
  Client alice, owner, patrol;
  ASSERT_TRUE(Entered(alice, kAlice));
  ASSERT_TRUE(Entered(owner, kOwner));
  ASSERT_TRUE(patrol.Enter(*FService, kPatrol, kPlainRoom, "", true));
  EXPECT_TRUE(HasUser(patrol.sink, kAlice.id));
  // Owner and alice see nothing of the patrol; a later visible arrival
  // tells us their queues are past the hidden one's.
  Client bob;
  ASSERT_TRUE(Entered(bob, kBob));
  ASSERT_TRUE(
      WaitFor([&] { return HasUser(alice.sink, kBob.id) && HasUser(owner.sink, kBob.id); }));
  EXPECT_FALSE(HasUser(alice.sink, kPatrol.id));
  EXPECT_FALSE(HasUser(owner.sink, kPatrol.id));
  EXPECT_EQ(alice.sink.LineWith(QStringLiteral("巡管老张")), nullptr);
}

TEST_F(RoomEngineTest, ManagerMutesAndKicksAndOthersMayNot) {
  Client owner, manager, alice;
  ASSERT_TRUE(Entered(owner, kOwner));
  ASSERT_TRUE(Entered(manager, kManager));
  ASSERT_TRUE(Entered(alice, kAlice));

  // A registered user's engine asks to kick the manager: the service says no.
  alice.engine->ManageUser(1, kManager.id);
  ASSERT_TRUE(
      WaitFor([&] { return alice.sink.LineWith(QStringLiteral("您没有执行此操作的权限。")); }));
  EXPECT_FALSE(manager.sink.Has("OnDisconnect"));

  manager.engine->MuteUser(kAlice.id, 2, 86400000, 1);
  ASSERT_TRUE(
      WaitFor([&] { return alice.sink.Has("OnUserMuted") && owner.sink.Has("OnUserMuted"); }));
  EXPECT_EQ(owner.sink.Named("OnUserMuted").front().args, QStringList({"10005", "1"}));
  EXPECT_TRUE(alice.engine->GetMyInfo()->IsMuted());
  alice.engine->SendChatText(0, "", 0, 0, Gbk(QStringLiteral("我被禁言了吗")).constData());
  ASSERT_TRUE(WaitFor([&] { return alice.sink.LineWith(QStringLiteral("您在本房间被禁止发言")); }));

  // The mute is kept: entering again does not lift it.
  alice.engine->LeaveRoom();
  ASSERT_TRUE(WaitFor([&] { return owner.sink.Has("OnUserLeave"); }));
  ASSERT_TRUE(Entered(alice, kAlice));
  EXPECT_TRUE(alice.engine->GetMyInfo()->IsMuted());
  manager.engine->MuteUser(kAlice.id, 2, 86400000, 0);
  ASSERT_TRUE(WaitFor([&] { return !alice.engine->GetMyInfo()->IsMuted(); }));

  manager.engine->ManageUser(1, kAlice.id);
  ASSERT_TRUE(WaitFor([&] { return alice.sink.Has("OnDisconnect"); }));
  const Event kicked = alice.sink.Named("OnDisconnect").front();
  EXPECT_EQ(kicked.Arg(0), QStringLiteral("您被管理员请出了房间。"));
  EXPECT_EQ(kicked.Arg(1), "0");  // final: the room window closes
  ASSERT_TRUE(WaitFor([&] { return owner.sink.Named("OnUserLeave").size() == 2; }));
  EXPECT_EQ(owner.sink.Named("OnUserLeave").back().Arg(0), "10005");

  // The menu offers a room manager to mute the owner, but the owner
  // outranks him: the service refuses with a line of its own.
  manager.engine->MuteUser(kOwner.id, 2, 86400000, 1);
  ASSERT_TRUE(WaitFor([&] {
    return manager.sink.LineWith(QStringLiteral("对方的级别不低于您，您不能对其执行此操作。"));
  }));
  EXPECT_FALSE(owner.engine->GetMyInfo()->IsMuted());
}

TEST_F(RoomEngineTest, BlacklistKeepsAUserOut) {
  Client owner, bob;
  ASSERT_TRUE(Entered(owner, kOwner, kPasswordRoom, ""));
  ASSERT_TRUE(Entered(bob, kBob, kPasswordRoom, "1234"));
  owner.engine->ManageUser(2, kBob.id);
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnDisconnect"); }));
  EXPECT_EQ(bob.sink.Named("OnDisconnect").front().Arg(1), "0");
  Client again;
  again.StartEnter(FService->RoomPort(), kBob, kPasswordRoom, "1234");
  ASSERT_TRUE(WaitFor([&] { return again.sink.Has("OnEnterFailed"); }));
  EXPECT_EQ(again.sink.Named("OnEnterFailed").front().Arg(0),
            QStringLiteral("您已被列入本房间黑名单，无法进入！"));
}

TEST_F(RoomEngineTest, ShakeDiceFavouriteMicrophonesAndManagers) {
  Client owner, bob, alice;
  ASSERT_TRUE(Entered(owner, kOwner));
  ASSERT_TRUE(Entered(bob, kBob));
  ASSERT_TRUE(Entered(alice, kAlice));

  owner.engine->ShakeUser(kBob.id);
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnShake"); }));
  EXPECT_NE(bob.sink.LineWith(QStringLiteral("向您发送了一个窗口抖动")), nullptr);
  alice.engine->ShakeUser(kBob.id);  // registered users may not shake
  ASSERT_TRUE(
      WaitFor([&] { return alice.sink.LineWith(QStringLiteral("您没有发送窗口抖动的权限。")); }));

  bob.engine->PlayDice(1);
  ASSERT_TRUE(WaitFor([&] { return alice.sink.LineWith(QStringLiteral("掷出了")) != nullptr; }));
  alice.engine->PlayDice(1);
  ASSERT_TRUE(WaitFor([&] { return alice.sink.LineWith(QStringLiteral("请升级成VIP用户")); }));
  alice.engine->AddFavorite();
  ASSERT_TRUE(WaitFor([&] { return alice.sink.LineWith(QStringLiteral("已将本房间加入收藏。")); }));

  auto micOf = [](const RecordingSink& sink, uint32_t id) {
    int state = -100;
    for (const Event& e : sink.Named("OnMicState")) {
      if (e.Arg(0).toUInt() == id) state = e.Arg(1).toInt();
    }
    return state;
  };
  alice.engine->RequestMic(1);
  ASSERT_TRUE(WaitFor([&] { return micOf(owner.sink, kAlice.id) == 1; }));
  bob.engine->DropFromMic(kAlice.id);  // bob is no manager
  ASSERT_TRUE(
      WaitFor([&] { return bob.sink.LineWith(QStringLiteral("您没有执行此操作的权限。")); }));
  owner.engine->DropFromMic(kAlice.id);
  ASSERT_TRUE(WaitFor([&] { return micOf(bob.sink, kAlice.id) == 0; }));
  owner.engine->InviteToMic(1, kBob.id);
  ASSERT_TRUE(WaitFor([&] { return micOf(alice.sink, kBob.id) == 1; }));
  bob.engine->LeaveMic();
  ASSERT_TRUE(WaitFor([&] { return micOf(alice.sink, kBob.id) == 0; }));

  owner.engine->AddTempManager(kAlice.id);
  ASSERT_TRUE(WaitFor([&] { return alice.engine->GetMyInfo()->Role() == 29; }));
  EXPECT_EQ(bob.engine->GetUserInfo(kAlice.id)->Role(), 29);
  owner.engine->RemoveTempManager(kAlice.id);
  ASSERT_TRUE(WaitFor([&] { return alice.engine->GetMyInfo()->Role() == 1; }));
  owner.engine->AddRoomManager(kBob.id);
  ASSERT_TRUE(WaitFor([&] { return bob.engine->GetMyInfo()->Role() == 30; }));
}

TEST_F(RoomEngineTest, AnIpQueryIsAnsweredWithAPrivateLineToTheAskerAlone) {
  Client owner, manager, alice, bob;
  ASSERT_TRUE(Entered(owner, kOwner));
  ASSERT_TRUE(Entered(manager, kManager));
  ASSERT_TRUE(Entered(alice, kAlice));
  ASSERT_TRUE(Entered(bob, kBob));

  // The owner by its role, bob as a room manager (the room keeps its
  // managers, so he may be one already).
  if (bob.engine->GetMyInfo()->Role() != 30) owner.engine->AddRoomManager(kBob.id);
  ASSERT_TRUE(WaitFor([&] { return bob.engine->GetMyInfo()->Role() == 30; }));
  const QString answer = QStringLiteral("爱丽丝(10005)</a> 的IP地址是: 127.0.0.1");
  owner.engine->QueryUserIP(kAlice.id);
  bob.engine->QueryUserIP(kAlice.id);
  ASSERT_TRUE(WaitFor([&] { return owner.sink.LineWith(answer) && bob.sink.LineWith(answer); }));
  const Event* line = owner.sink.LineWith(answer);
  EXPECT_TRUE(
      line->Arg(0).startsWith(QStringLiteral("<FONT STYLE=\"FONT:bold; color: black\">"
                                             "【系统消息】</FONT>")));
  EXPECT_TRUE(line->Arg(0).contains(QStringLiteral("<a href=\"id:10005:爱丽丝\"")));
  EXPECT_EQ(line->Arg(1), "0");  // the private view
  EXPECT_EQ(line->Arg(2), "0");  // never filtered nor dropped
  // The answer is no user detail: the details form does not open for it.
  EXPECT_FALSE(owner.sink.Has("OnUserDetail"));
  EXPECT_FALSE(bob.sink.Has("OnUserDetail"));

  // A room manager without the right, and a registered user, get the
  // refusal, and nobody the address.
  manager.engine->QueryUserIP(kAlice.id);
  alice.engine->QueryUserIP(kOwner.id);
  ASSERT_TRUE(WaitFor([&] {
    return manager.sink.LineWith(QStringLiteral("您没有执行此操作的权限。")) &&
           alice.sink.LineWith(QStringLiteral("您没有执行此操作的权限。"));
  }));
  for (const RecordingSink* sink : {&manager.sink, &alice.sink}) {
    EXPECT_EQ(sink->LineWith(QStringLiteral("的IP地址是")), nullptr);
    EXPECT_FALSE(sink->Has("OnUserDetail"));
  }
}

TEST(RoomServiceRestart, GivesAKindOneLossAndACleanListOnEnteringAgain) {
  ServiceProcess service;
  ASSERT_TRUE(service.Start());
  Client owner, bob;
  ASSERT_TRUE(owner.Enter(service, kOwner, kPlainRoom));
  ASSERT_TRUE(bob.Enter(service, kBob, kPlainRoom));
  ASSERT_TRUE(WaitFor([&] { return HasUser(owner.sink, kBob.id); }));

  // A room window ends its engine from inside the loss event and makes a
  // new one.
  Client leaver;
  ASSERT_TRUE(leaver.Enter(service, kPatrol, kPlainRoom));
  leaver.sink.onEvent = [&](const Event& e) {
    if (e.name != QLatin1String("OnDisconnect") || !leaver.engine) return;
    leaver.engine->ReleaseEngine();
    leaver.engine = nullptr;
  };

  const uint16_t port = service.RoomPort();
  service.Stop();
  ASSERT_TRUE(WaitFor([&] { return owner.sink.Has("OnDisconnect") && !leaver.engine; }, 10000));
  EXPECT_EQ(owner.sink.Named("OnDisconnect").front().Arg(1), "1");
  EXPECT_EQ(owner.engine->GetUserInfo(kBob.id), nullptr);

  ASSERT_TRUE(service.Start(port));
  owner.sink.events.clear();
  ASSERT_TRUE(owner.Enter(service, kOwner, kPlainRoom));
  // Bob has not come back: the list holds the owner alone.
  const std::vector<Event> users = owner.sink.Named("OnUserEnter");
  ASSERT_TRUE(WaitFor([&] { return !owner.sink.Named("OnUserEnter").empty(); }));
  for (const Event& e : owner.sink.Named("OnUserEnter")) EXPECT_EQ(e.Arg(0), "10001");
  EXPECT_EQ(owner.engine->GetUserInfo(kBob.id), nullptr);
}

}  // namespace

namespace {

TEST(RoomIpBlock, KickAndBlockTheAddressOutlastsARestart) {
  ServiceProcess service;
  ASSERT_TRUE(service.Start());
  Client owner, bob;
  ASSERT_TRUE(owner.Enter(service, kOwner, kQuietRoom));
  ASSERT_TRUE(bob.Enter(service, kBob, kQuietRoom));
  owner.engine->ManageUser(3, kBob.id);
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnDisconnect"); }));

  const uint16_t port = service.RoomPort();
  service.Stop();
  ASSERT_TRUE(service.Start(port));
  // Every account from that address stays out; the owner does not.
  Client alice;
  alice.StartEnter(port, kAlice, kQuietRoom);
  ASSERT_TRUE(WaitFor([&] { return alice.sink.Has("OnEnterFailed"); }));
  EXPECT_EQ(alice.sink.Named("OnEnterFailed").front().Arg(0),
            QStringLiteral("您的IP已被本房间封禁，无法进入！"));
  Client ownerAgain;
  EXPECT_TRUE(ownerAgain.Enter(service, kOwner, kQuietRoom));
  Client elsewhere;
  EXPECT_TRUE(elsewhere.Enter(service, kAlice, kPlainRoom));
}

TEST(RoomServers, EnteringTriesTheServersInOrder) {
  ServiceProcess service;
  ASSERT_TRUE(service.Start());
  Client owner;
  // 127.0.0.2 is loopback too, but nothing answers there on this port.
  owner.engine->AddServer(qToBigEndian<uint32_t>(0x7F000002));
  owner.engine->AddServer(Loopback());
  const QByteArray digest = PasswordDigest(QString::fromLatin1(kOwner.password)).toLatin1();
  owner.engine->EnterRoom(kPlainRoom, kOwner.id, "", digest.constData(), service.RoomPort(), 0, 0);
  ASSERT_TRUE(WaitFor([&] { return owner.sink.Has("OnEnterSuccess"); }, 10000));
  EXPECT_FALSE(owner.sink.Has("OnEnterFailed"));

  // Without any server the refusal comes from the event loop, not from
  // inside EnterRoom.
  Client none;
  none.engine->EnterRoom(kPlainRoom, kOwner.id, "", digest.constData(), service.RoomPort(), 0, 0);
  EXPECT_FALSE(none.sink.Has("OnEnterFailed"));
  ASSERT_TRUE(WaitFor([&] { return none.sink.Has("OnEnterFailed"); }));

  // With no server that answers, entry fails once.
  Client lonely;
  lonely.engine->AddServer(qToBigEndian<uint32_t>(0x7F000002));
  lonely.engine->EnterRoom(kPlainRoom, kOwner.id, "", digest.constData(), service.RoomPort(), 0, 0);
  ASSERT_TRUE(WaitFor([&] { return lonely.sink.Has("OnEnterFailed"); }, 10000));
  EXPECT_EQ(lonely.sink.Named("OnEnterFailed").size(), 1u);
  EXPECT_FALSE(lonely.sink.Has("OnEnterSuccess"));
}

}  // namespace
