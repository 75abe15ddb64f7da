// A real room window with the real engine library against a real
// velora-service on loopback: the window reconnects by its own timer when
// the service goes away and comes back.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/messageboxrecorder.h"
#include "chat/framechatview.h"
#include "chat/htmlchatview.h"
#include "common/apppath.h"
#include "common/digest.h"
#include "common/ticks.h"
#include "media/userlistpanel.h"
#include "room/frmroom.h"
#include "room/frmroomengine.h"
#include "room_testkit.h"
#include "support/testpaths.h"

using namespace roomtest;

namespace {

constexpr int kReconnectMs = 300;  // the lobby's setting, short for the test
constexpr int kDeadlineMs = 20000;

class RoomWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { SetAppPath(testpaths::ProgramDir()); }
  void TearDown() override {
    if (FRoom) {
      FRoom->SetOnClosed({});
      delete FRoom.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetAppPath(QString());
  }

  // A window made and connected as the lobby does, with the engine library
  // of the program folder.
  TfrmRoom* Open(uint16_t port, DemoUser user, uint32_t room) {
    FRoom = TfrmRoom::Create(&FLobby, nullptr, std::make_unique<TLibraryEngineSource>(), FClock);
    if (!FRoom) return nullptr;
    FRoom->SetOnClosed([this](TfrmRoom*) { ++FClosed; });
    FRoom->AddServerAddress(Loopback());
    FRoom->tmrReConnect().setInterval(kReconnectMs);
    FRoom->SetLoginInfo(room, user.id, QString(),
                        PasswordDigest(QString::fromLatin1(user.password)), port, false);
    return FRoom;
  }

  bool Lists(const QStringList& ids) const {
    QStringList shown = FRoom->pnlUserList->UserList();
    shown.sort();
    QStringList wanted = ids;
    wanted.sort();
    return shown == wanted;
  }
  QString PrivateText() const { return FRoom->frameChatView->hcvPrivate->PageText(); }

  TMessageBoxRecorder FBoxes;
  TScopedMessageBoxes FBoxesInstalled{FBoxes};
  ManualClock FClock{5000};
  QWidget FLobby;
  QPointer<TfrmRoom> FRoom;
  int FClosed = 0;
};

TEST_F(RoomWindowTest, ReconnectsByItsTimerAfterTheServiceRestarts) {
  ServiceProcess service;
  ASSERT_TRUE(service.Start());
  TfrmRoom* room = Open(service.RoomPort(), kOwner, kPlainRoom);
  ASSERT_NE(room, nullptr) << "the engine library of the program folder";
  Client bob;
  ASSERT_TRUE(bob.Enter(service, kBob, kPlainRoom));
  ASSERT_TRUE(WaitFor([&] { return room->isVisible() && Lists({"10001", "10006"}); }, kDeadlineMs));
  EXPECT_EQ(room->EnteredTick(), 5000u);

  FClock.Set(90000);
  const uint16_t port = service.RoomPort();
  service.Stop();
  ASSERT_TRUE(WaitFor([&] { return room->tmrReConnect().isActive(); }, kDeadlineMs));
  EXPECT_TRUE(room->pnlUserList->UserList().isEmpty());
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("与房间服务器的连接已断开")));
  // While the service is away, attempts fail silently and go on.
  ASSERT_TRUE(WaitFor(
      [&] { return PrivateText().count(QStringLiteral("正在重连服务器....")) >= 2; }, kDeadlineMs));
  EXPECT_TRUE(room->tmrReConnect().isActive());

  ASSERT_TRUE(service.Start(port));
  ASSERT_TRUE(bob.Enter(service, kBob, kPlainRoom));
  ASSERT_TRUE(WaitFor(
      [&] {
        return !room->tmrReConnect().isActive() && Lists({"10001", "10006"});
      },
      kDeadlineMs));
  EXPECT_TRUE(room->isVisible());
  EXPECT_EQ(room->EnteredTick(), 90000u);  // the entry counts from the reconnection
  EXPECT_EQ(room->lblRoomName->text(), QStringLiteral("(1001)欢乐大厅"));
  EXPECT_TRUE(FBoxes.Shown().isEmpty());
  EXPECT_EQ(FClosed, 0);
  // The new engine is the room's: it knows the user who is there now.
  ASSERT_NE(room->Engine(), nullptr);
  ASSERT_NE(room->Engine()->GetUserInfo(kBob.id), nullptr);
  EXPECT_EQ(room->Engine()->GetMyInfo()->UserID(), kOwner.id);
}

}  // namespace
