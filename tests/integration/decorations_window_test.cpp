// Two real room windows with the engine library against a real
// velora-service: a colour word chosen from one window's menu arrives as
// its line in the other's public view, and a loudspeaker line sent from the
// form reaches the other's loudspeaker view.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "app/gdorvane.h"
#include "app/messageboxrecorder.h"
#include "chat/chatedit.h"
#include "chat/framechatview.h"
#include "chat/frmemotion.h"
#include "chat/frmlaba.h"
#include "chat/htmlchatview.h"
#include "common/apppath.h"
#include "common/digest.h"
#include "common/ticks.h"
#include "media/userlistpanel.h"
#include "room/catalogues.h"
#include "room/frmroom.h"
#include "room/frmroomengine.h"
#include "room_testkit.h"
#include "support/testpaths.h"

using namespace roomtest;

namespace {

constexpr int kDeadlineMs = 20000;

class DecorationsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAppPath(testpaths::ProgramDir());
    FModule = std::make_unique<TgDorvane>(&TCatalogues::Create);
    gDorvane = FModule.get();
    ASSERT_TRUE(FService.Start());
  }
  void TearDown() override {
    for (QPointer<TfrmRoom>& room : FRooms) {
      if (!room) continue;
      room->SetOnClosed({});
      delete room.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete TfrmEmotion::Existing();
    gDorvane = nullptr;
    FModule.reset();
    SetAppPath(QString());
  }

  TfrmRoom* Open(DemoUser user) {
    TfrmRoom* room =
        TfrmRoom::Create(&FLobby, nullptr, std::make_unique<TLibraryEngineSource>(), FClock);
    if (!room) return nullptr;
    FRooms.append(room);
    room->AddServerAddress(Loopback());
    room->SetLoginInfo(kPlainRoom, user.id, QString(),
                       PasswordDigest(QString::fromLatin1(user.password)), FService.RoomPort(),
                       false);
    return room;
  }
  static bool Lists(TfrmRoom* room, int users) {
    return room->isVisible() && room->pnlUserList->UserList().size() == users;
  }
  static QString PublicHtml(TfrmRoom* room) {
    return room->frameChatView->hcvPublic->PageLines().join(QString());
  }

  ServiceProcess FService;
  std::unique_ptr<TgDorvane> FModule;
  TMessageBoxRecorder FBoxes;
  TScopedMessageBoxes FBoxesInstalled{FBoxes};
  ManualClock FClock{5000};
  QWidget FLobby;
  QList<QPointer<TfrmRoom>> FRooms;
};

TEST_F(DecorationsWindowTest, AColourWordAndALoudspeakerLineReachTheOtherWindow) {
  TfrmRoom* manager = Open(kManager);  // VIP 1010, room manager: may speak at once
  ASSERT_NE(manager, nullptr) << "the engine library of the program folder";
  TfrmRoom* owner = Open(kOwner);
  ASSERT_NE(owner, nullptr);
  ASSERT_TRUE(WaitFor([&] { return Lists(manager, 2) && Lists(owner, 2); }, kDeadlineMs));

  // The second colour word of the manager's menu.
  manager->btnVIPEmotionClick();
  QMenu* menu = manager->frameChatView->popColorWord;
  menu->close();
  ASSERT_GE(menu->actions().size(), 2);
  menu->actions()[1]->trigger();
  ASSERT_TRUE(WaitFor([&] { return PublicHtml(owner).contains("ColorWord/cw2.gif"); }, kDeadlineMs))
      << PublicHtml(owner).toStdString();
  const QString text = owner->frameChatView->hcvPublic->PageText();
  EXPECT_TRUE(text.contains(QStringLiteral("管理员小李(10002)"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("对 大家"))) << text.toStdString();
  // The sender's own window shows it as well.
  ASSERT_TRUE(WaitFor([&] { return PublicHtml(manager).contains("cw2.gif"); }, kDeadlineMs));

  // A loudspeaker line from the form, in the owner's loudspeaker view.
  manager->miLabaClick();
  TfrmLaba* laba = manager->LabaForm();
  ASSERT_NE(laba, nullptr);
  ASSERT_TRUE(WaitFor([&] { return laba->htmlchtdt->HasEditingDocument(); }, kDeadlineMs));
  laba->htmlchtdt->SetInputText(QStringLiteral("今晚八点歌会"));
  laba->btnOK->click();
  ASSERT_TRUE(
      WaitFor([&] { return owner->ChatHorn->PageText().contains(QStringLiteral("今晚八点歌会")); },
              kDeadlineMs));
  EXPECT_TRUE(owner->ChatHorn->PageText().contains(QStringLiteral("【小喇叭】")));
  EXPECT_TRUE(owner->ChatHorn->PageText().contains(QStringLiteral("管理员小李(10002)")));
}

}  // namespace
