// Running a room against a real velora-service on loopback: the room's
// settings saved by those allowed and refused to the others, temporary and
// system notices, the details of a user and the own personal settings with
// the password they change.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/messageboxrecorder.h"
#include "common/apppath.h"
#include "common/digest.h"
#include "common/gbk.h"
#include "common/ticks.h"
#include "room/frmroom.h"
#include "room/frmroomengine.h"
#include "room_testkit.h"
#include "support/testpaths.h"

using namespace roomtest;

namespace {

// Drives engine clients against a service process started afresh for each test and checks what one
// client's action does to the others. A test enters clients into rooms, calls an engine method on
// one of them, then waits on the event sinks or on the settings the engines hold, because the
// answers come asynchronously from another process. A refusal shows as a notice line in the asking
// client's sink. Checks that something did not happen follow a wait for a related event, so they
// do not pass merely because nothing has arrived yet.
const QString kNoRight = QStringLiteral("您没有执行此操作的权限。");

class RoomManagementTest : public ::testing::Test {
 protected:
  // Every test changes the store: each has a service of its own.
  void SetUp() override { ASSERT_TRUE(FService.Start()); }

  // Returns the outcome instead of asserting it: an ASSERT inside a helper would leave only the
  // helper, while the caller's ASSERT_TRUE ends the test.
  bool Entered(Client& client, DemoUser user, uint32_t room = kPlainRoom) {
    return client.Enter(FService, user, room);
  }
  // The settings the engine holds, saved again with one change.
  static void SaveWith(Client& client, const std::function<void(TRoomInfo&)>& change) {
    // The copies let change edit locals, so the engine's own settings move only through what the
    // save brings about. Both pointers are dereferenced unchecked, so call this only for a client
    // that has entered.
    TRoomInfo room = *client.engine->GetRoomInfo();
    const TRoomTexts texts = *client.engine->GetRoomTexts();
    change(room);
    // The last argument is 0 here, where the texts go back unchanged, and 1 in the test that edits
    // a notice.
    client.engine->SaveRoomInfo(&room, 1, &texts, 0);
  }
  // Gives false once WaitFor gives up, so it suits lines that should come; proving an absence with
  // it would cost the whole wait.
  static bool Sees(const Client& client, const QString& line) {
    return WaitFor([&] { return client.sink.LineWith(line) != nullptr; });
  }

  // Clients are locals of the test bodies and are destroyed before this fixture member, so the
  // service outlives them.
  ServiceProcess FService;
};

// Alice sits in the real form and the owner uses a bare engine client, so the new name has to
// travel through the service to reach the label.
TEST_F(RoomManagementTest, OwnerRenamesTheRoomAndAnotherWindowShowsTheName) {
  SetAppPath(testpaths::ProgramDir());
  TMessageBoxRecorder boxes;
  TScopedMessageBoxes scoped(boxes);
  ManualClock clock;
  QWidget lobby;
  QPointer<TfrmRoom> window =
      TfrmRoom::Create(&lobby, nullptr, std::make_unique<TLibraryEngineSource>(), clock);
  ASSERT_NE(window, nullptr);
  window->AddServerAddress(Loopback());
  window->SetLoginInfo(kPlainRoom, kAlice.id, QString(),
                       PasswordDigest(QString::fromLatin1(kAlice.password)), FService.RoomPort(),
                       false);
  // The window becoming visible is taken as the sign of a finished entry; the label is read
  // straight after it without another wait.
  ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }, 10000));
  EXPECT_EQ(window->lblRoomName->text(), QStringLiteral("(1001)欢乐大厅"));

  Client owner;
  ASSERT_TRUE(Entered(owner, kOwner));
  SaveWith(owner, [](TRoomInfo& room) { room.SetRoomName(QStringLiteral("星光大道")); });
  EXPECT_TRUE(
      WaitFor([&] { return window->lblRoomName->text() == QStringLiteral("(1001)星光大道"); }));
  // The owner's event arrives on a different connection from the window's, so it needs its own
  // wait, and front() needs at least one event.
  ASSERT_TRUE(WaitFor([&] { return owner.sink.Has("OnRoomName"); }));
  EXPECT_EQ(owner.sink.Named("OnRoomName").front().Arg(1), QStringLiteral("星光大道"));
  EXPECT_EQ(window->Engine()->GetRoomInfo()->RoomName(), QStringLiteral("星光大道"));

  // Kept by the store: who enters later sees it.
  Client later;
  ASSERT_TRUE(Entered(later, kBob));
  EXPECT_EQ(later.sink.Named("OnEnterSuccess").front().Arg(0), QStringLiteral("星光大道"));
  window->SetOnClosed({});
  delete window.data();
  // Objects queued with deleteLater would otherwise wait for an event loop; they are destroyed
  // here while the clock and the lobby still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetAppPath(QString());
}

// Both accounts get the same refusal line. Alice's entry without a password then proves that
// nothing was stored, since a saved password would have kept her out.
TEST_F(RoomManagementTest, ThoseWithoutTheRightCannotSetThePassword) {
  struct Case {
    const char* name;
    DemoUser user;
  };
  // A room manager may not open the settings at all; the site's staff of
  // VIP kind 1070 may, but their form leaves the password shut.
  const Case cases[] = {{"room manager", kManager}, {"staff of VIP kind 1070", kService}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client manager;
    ASSERT_TRUE(Entered(manager, c.user));
    SaveWith(manager, [](TRoomInfo& room) {
      room.SetHasPassword(true);
      room.SetPassword("letmein");
    });
    EXPECT_TRUE(Sees(manager, kNoRight));
  }
  // The room is still open to everyone.
  Client alice;
  EXPECT_TRUE(Entered(alice, kAlice));
  EXPECT_FALSE(alice.engine->GetRoomInfo()->HasPassword());
}

TEST_F(RoomManagementTest, OwnerSetsPasswordSwitchesAndTextsForEveryone) {
  Client owner;
  ASSERT_TRUE(Entered(owner, kOwner));
  Client alice;
  ASSERT_TRUE(Entered(alice, kAlice));
  // SaveWith hands the texts back unchanged, so this test makes its own copies to edit a notice
  // along with the settings.
  TRoomInfo room = *owner.engine->GetRoomInfo();
  TRoomTexts texts = *owner.engine->GetRoomTexts();
  room.SetHasPassword(true);
  room.SetPassword("5678");
  room.SetAllowPublicChat(false);
  texts.SetNotice1(QStringLiteral("<b>新公告</b>"));
  owner.engine->SaveRoomInfo(&room, 1, &texts, 1);
  // Only the chat switch is waited for. The checks on Alice below read at once, so they rely on
  // the password flag, the texts and the room note having been handled by then.
  ASSERT_TRUE(WaitFor([&] { return !alice.engine->GetRoomInfo()->AllowPublicChat(); }));
  EXPECT_TRUE(alice.engine->GetRoomInfo()->HasPassword());
  EXPECT_EQ(alice.engine->GetRoomInfo()->Password(), QString()) << "not for ordinary users";
  EXPECT_EQ(alice.engine->GetRoomTexts()->Notice1(), QStringLiteral("<b>新公告</b>"));
  ASSERT_TRUE(alice.sink.Has("OnRoomNote"));
  EXPECT_TRUE(alice.sink.Named("OnRoomNote").back().Arg(0).contains(QStringLiteral("新公告")));
  // The owner's engine does receive the password, so Alice's empty one comes from filtering by
  // recipient.
  ASSERT_TRUE(WaitFor([&] { return owner.engine->GetRoomInfo()->Password() == "5678"; }));

  // A deputy may not touch the first two deputies.
  Client deputy;
  // Entered has no password parameter, so Enter is called directly; its success also shows that
  // the new password is accepted.
  ASSERT_TRUE(deputy.Enter(FService, kDeputy, kPlainRoom, "5678"));
  SaveWith(deputy, [](TRoomInfo& info) { info.SetDeputyID(2, kBob.id); });
  EXPECT_TRUE(Sees(deputy, kNoRight));
  EXPECT_EQ(owner.engine->GetRoomInfo()->DeputyID(2), 0u);

  Client bob;
  // StartEnter only begins the entry, which leaves the test free to wait for the failure event.
  bob.StartEnter(FService.RoomPort(), kBob, kPlainRoom, "wrong");
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnEnterFailed"); }));
}

TEST_F(RoomManagementTest, AChangedPasswordWorksAtTheNextEntryAndTheOldOneNoLonger) {
  Client alice;
  ASSERT_TRUE(Entered(alice, kAlice));
  Client owner;
  ASSERT_TRUE(Entered(owner, kOwner));
  const QByteArray oldDigest = PasswordDigest(QString::fromLatin1(kAlice.password)).toLatin1();
  const QByteArray newDigest = PasswordDigest("fresh-pass").toLatin1();

  // A wrong current digest changes nothing.
  alice.engine->ChangeMyInfo(PasswordDigest("guess").toLatin1().constData(),
                             Gbk(QStringLiteral("冒名")).constData(), newDigest.constData(), 2);
  EXPECT_TRUE(Sees(alice, QStringLiteral("您输入的旧密码不正确，请重新输入")));

  alice.engine->ChangeMyInfo(oldDigest.constData(), Gbk(QStringLiteral("爱丽丝二号")).constData(),
                             newDigest.constData(), 4);
  ASSERT_TRUE(WaitFor([&] { return owner.sink.Has("OnUserName"); }));
  // front() is the first rename the owner heard. Had the refused call taken effect, its nickname
  // and its value 2 would stand here instead of 4.
  const Event renamed = owner.sink.Named("OnUserName").front();
  EXPECT_EQ(renamed.Arg(0), QString::number(kAlice.id));
  EXPECT_EQ(renamed.Arg(1), QStringLiteral("爱丽丝二号"));
  EXPECT_EQ(renamed.Arg(2), "4");
  ASSERT_TRUE(WaitFor(
      [&] { return alice.engine->GetMyInfo()->NickName() == QStringLiteral("爱丽丝二号"); }));

  Client oldPassword;
  // Alice's first client is still in the plain room; trying both passwords on another room keeps a
  // double presence in one room out of the result.
  oldPassword.StartEnter(FService.RoomPort(), kAlice, kQuietRoom);
  ASSERT_TRUE(WaitFor([&] { return oldPassword.sink.Has("OnEnterFailed"); }));
  Client newPassword;
  ASSERT_TRUE(newPassword.Enter(FService, DemoUser{kAlice.id, "fresh-pass"}, kQuietRoom));
  EXPECT_EQ(newPassword.engine->GetMyInfo()->NickName(), QStringLiteral("爱丽丝二号"));
}

TEST_F(RoomManagementTest, TemporaryNoticeReachesTheRoomAndSystemNoticeEveryRoom) {
  Client owner;
  ASSERT_TRUE(Entered(owner, kOwner));
  Client alice;
  ASSERT_TRUE(Entered(alice, kAlice));
  Client elsewhere;
  ASSERT_TRUE(Entered(elsewhere, kBob, kQuietRoom));
  // Alice's enter line offers its rebroadcast as a temporary notice.
  ASSERT_TRUE(Sees(owner, QStringLiteral("zb:enterroom_%1").arg(kAlice.id)));

  owner.engine->SendRoomNotice(Gbk(QStringLiteral("<b>今晚八点开播</b>")).constData());
  ASSERT_TRUE(Sees(alice, QStringLiteral("今晚八点开播")));
  // Sees has just found this line, so the pointer can be used without a null check.
  const Event* line = alice.sink.LineWith(QStringLiteral("今晚八点开播"));
  // The text sent held neither this prefix nor the sender's name and ID; both were added on the
  // way.
  EXPECT_TRUE(line->Arg(0).contains(QStringLiteral("【临时公告】")));
  EXPECT_TRUE(line->Arg(0).contains(QStringLiteral("房主小王(10001)")));
  EXPECT_EQ(line->Arg(1), "1") << "in the public view";

  // An ordinary user's modified client gains nothing.
  alice.engine->SendRoomNotice(Gbk(QStringLiteral("假公告")).constData());
  EXPECT_TRUE(Sees(alice, QStringLiteral("您没有发送临时公告的权限。")));
  alice.engine->SendSystemNotice(Gbk(QStringLiteral("假系统公告")).constData());
  EXPECT_TRUE(Sees(alice, kNoRight));

  Client staff;
  ASSERT_TRUE(Entered(staff, kService));
  staff.engine->SendSystemNotice(Gbk(QStringLiteral("【系统通知】：维护")).constData());
  // The sender is in the plain room and this client in the quiet one, so the notice has crossed
  // rooms.
  EXPECT_TRUE(Sees(elsewhere, QStringLiteral("【系统通知】：维护")));
  EXPECT_TRUE(Sees(alice, QStringLiteral("【系统通知】：维护")));
  EXPECT_EQ(owner.sink.LineWith(QStringLiteral("假公告")), nullptr);
  // This client has already received a later system notice, so the refused one would have shown up
  // before it.
  EXPECT_EQ(elsewhere.sink.LineWith(QStringLiteral("假系统公告")), nullptr);
}

TEST_F(RoomManagementTest, UserDetailsOnlyForThoseAllowed) {
  Client alice;
  ASSERT_TRUE(Entered(alice, kAlice));
  Client staff;
  ASSERT_TRUE(Entered(staff, kService));
  staff.engine->QueryUserDetail(kAlice.id);
  ASSERT_TRUE(WaitFor([&] { return staff.sink.Has("OnUserDetail"); }));
  const Event detail = staff.sink.Named("OnUserDetail").front();
  EXPECT_EQ(detail.Arg(0), QString::number(kAlice.id));
  // The second argument is the user's address as a number, which is loopback because the clients
  // connect from this machine.
  EXPECT_EQ(detail.Arg(1), QString::number(Loopback()));

  alice.engine->QueryUserDetail(kService.id);
  EXPECT_TRUE(Sees(alice, kNoRight));
  EXPECT_FALSE(alice.sink.Has("OnUserDetail"));
}

}  // namespace
