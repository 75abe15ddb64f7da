// The room window against a fake engine: connection, entry, losses and
// reconnection, the chat lines, the send and shake rules, the engine
// events and the user menu. Timers are driven by calling their ticks; time
// rules read a manual clock.

#include "room/frmroom.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <memory>
#include "app/gdorvane.h"
#include "app/messageboxrecorder.h"
#include "app/shell.h"
#include "app/skin.h"
#include "chat/chatedit.h"
#include "chat/framechatview.h"
#include "chat/htmlchatview.h"
#include "chat/htmlroomnote.h"
#include "chat/rollingtippanel.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "common/maskoffset.h"
#include "frmroomfixture.h"
#include "media/userlistpanel.h"
#include "room/frmloginhint.h"
#include "support/nullengine.h"
#include "support/testpaths.h"

TEST_F(RoomTest, CreationFailsWithoutAnEngine) {
  W->FailCreation = true;
  EXPECT_EQ(TfrmRoom::Create(&Lobby, Hint, std::make_unique<TFakeEngineSource>(W), Clock), nullptr);
}

// Create is called directly and no login data is set, so the timer still has the interval the
// window starts with. The reconnection test below finds 16000 in a window that went through entry.
TEST_F(RoomTest, TheReconnectionIntervalIsFifteenSecondsUntilTheLobbySetsIt) {
  TfrmRoom* room = TfrmRoom::Create(&Lobby, Hint, std::make_unique<TFakeEngineSource>(W), Clock);
  Room = room;
  ASSERT_NE(room, nullptr);
  room->SetOnClosed([this](TfrmRoom*) { ++Closed; });
  EXPECT_EQ(room->tmrReConnect().interval(), 15000);
}

// The exact list pins the order: the sink is set before any call that can lead to an event, and
// the old servers are cleared before the new ones are added and the entry is sent. The window
// stays hidden until the entry succeeds.
TEST_F(RoomTest, CreationRegistersTheSinkAndConnectsInOrder) {
  TfrmRoom* room = Make();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(W->Sink, static_cast<IClientViewSink*>(room));
  EXPECT_FALSE(room->isVisible());
  EXPECT_EQ(Hint->Status(), QStringLiteral("正在连接房间服务器..."));
  // The last number is the count of rooms entered by this process, which other tests raise too, so
  // it is read at run time.
  const QString enter = QStringLiteral("EnterRoom engine1 5 7001 门 abcdef 10086 0 %1")
                            .arg(TfrmRoom::EnteredRoomCount());
  EXPECT_EQ(W->Calls, (QStringList{"SetSink engine1", "ClearServers", "AddServer 16777343",
                                   "AddServer 3232235777", enter}));
  EXPECT_EQ(room->Servers(), (QStringList{"16777343", "3232235777"}));
  const QList<QAction*> items = room->SystemMenu()->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), QStringLiteral("视频设置"));
  EXPECT_EQ(items[0]->data().toInt(), TfrmRoom::VideoSettingsCommand);
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), QStringLiteral("关于 Velora科技 (&A)  "));
  EXPECT_EQ(items[2]->data().toInt(), 99);
}

TEST_F(RoomTest, LayoutHasTheNamedPlacesAndSizes) {
  TfrmRoom* room = Enter();
  room->showNormal();
  room->resize(1008, 720);
  EXPECT_EQ(room->minimumSize(), QSize(800, 480));
  EXPECT_EQ(room->pnlTop->height(), 49);
  EXPECT_EQ(room->pnlLeft->width(), 244);
  EXPECT_EQ(room->pnlRight->width(), 250);
  EXPECT_EQ(room->pnlGift->height(), 192);
  EXPECT_EQ(room->pnlHorn->height(), 180);
  for (const char* name : {"frameAV1", "frameAV2", "frameAV3"}) {
    QWidget* panel = room->findChild<QWidget*>(name);
    ASSERT_NE(panel, nullptr) << name;
    EXPECT_EQ(panel->size(), QSize(242, 206)) << name;
  }
  EXPECT_LT(room->frameAV1->y(), room->frameAV2->y());
  EXPECT_GT(room->frameUserCtr->y(), room->frameAV3->y());
  const struct {
    QWidget* control;
    const char* skin;
  } skins[] = {{room->pnlTop, "panel_room_top"},
               {room->pnlLeft, "panel_room_left"},
               {room->pnlRight, "panel_room_left"},
               {room->pnlUserList, "panel_user"},
               {room->pnlGift, "panel_gift"},
               {room->pnlHorn, "panel_horn"},
               {room->btnAddCards, "button_addcard"},
               {room->btnModifyInfo, "button_modifyinfo"},
               {room->btnRoomOwnerSetting, "button_top_owner_set"}};
  for (const auto& s : skins) {
    EXPECT_EQ(SkinElement(s.control), s.skin) << s.control->objectName().toStdString();
  }
  EXPECT_FALSE(room->pnlUserInfo->isVisible());
  EXPECT_EQ(room->btnLookMe->parentWidget(), room->pnlUserList);
  EXPECT_EQ(room->btnLookMe->text(), QStringLiteral("我在哪儿"));
  // The caption shows whole and readable, right of the last tab and inside
  // the panel; the tabs keep their width.
  const QPushButton* lookMe = room->btnLookMe;
  QStyleOptionButton option;
  option.initFrom(lookMe);
  const QRect label =
      lookMe->style()->subElementRect(QStyle::SE_PushButtonContents, &option, lookMe);
  EXPECT_GE(label.width(), lookMe->fontMetrics().horizontalAdvance(lookMe->text()));
  EXPECT_GE(QFontInfo(lookMe->font()).pixelSize(), 9);
  const QTabBar* tabs = room->pnlUserList->pcUserList;
  ASSERT_GT(tabs->count(), 0);
  // tabRect is in the tab bar's own coordinates, so the bar's x is added before the comparison
  // with the button's. QRect::right() is x + width - 1, which is why the panel's width is lowered
  // by one below.
  EXPECT_LE(tabs->x() + tabs->tabRect(tabs->count() - 1).right(), lookMe->x());
  EXPECT_LE(lookMe->geometry().right(), room->pnlUserList->width() - 1);
  for (int i = 0; i < tabs->count(); ++i) EXPECT_EQ(tabs->tabRect(i).width(), 70) << i;
}

TEST_F(RoomTest, EntryShowsTheWindowAndCountsTheEntry) {
  W->Me.SetRole(50);
  // Read before the entry because the counter is shared by all windows of the process and may
  // already have been raised by earlier tests.
  const uint32_t before = TfrmRoom::EnteredRoomCount();
  Hint->show();
  Hint->Watch(&Lobby);
  TfrmRoom* room = Enter();
  EXPECT_TRUE(room->isVisible());
  EXPECT_FALSE(Hint->isVisible());
  EXPECT_FALSE(Hint->tmrTimeOver().isActive());
  EXPECT_EQ(room->windowTitle(), QStringLiteral("5房间(小王)"));
  EXPECT_EQ(room->lblRoomName->text(), QStringLiteral("(5)快乐大厅"));
  EXPECT_EQ(room->lbID->text(), "7001");
  EXPECT_EQ(room->lbName->text(), QStringLiteral("小王"));
  EXPECT_TRUE(room->btnRoomOwnerSetting->isVisible());
  EXPECT_EQ(room->pnlUserList->UserID(), 7001);
  EXPECT_EQ(room->pnlUserList->RoomOwnerID(), 4242);
  EXPECT_EQ(room->EnteredTick(), 1000000u);
  EXPECT_EQ(TfrmRoom::EnteredRoomCount(), before + 1);

  // The next window, whatever its room, sends the new count.
  std::shared_ptr<TFakeWorld> other = std::make_shared<TFakeWorld>();
  // The count is sent with the login, so this window, for another room and another fake world,
  // reports the raised count. The empty third value leaves two blanks in a row in the expected
  // call.
  TfrmRoom* second =
      TfrmRoom::Create(&Lobby, nullptr, std::make_unique<TFakeEngineSource>(other), Clock);
  second->SetLoginInfo(99, kOwnID, QString(), "d", 1, true);
  EXPECT_EQ(other->Calls.last(),
            QStringLiteral("EnterRoom engine1 99 7001  d 1 1 %1").arg(before + 1));
  delete second;
}

TEST_F(RoomTest, WindowHandlingAndPlacement) {
  TfrmRoom* room = Enter();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // On a screen wider than 1024 the window is centred sideways; at 1024 or less it fills the work
  // area.
  if (screen->geometry().width() > 1024) {
    EXPECT_EQ(room->frameGeometry().center().x(), screen->availableGeometry().center().x());
  } else {
    // The whole work area, as far as the minimum width of 800 allows.
    EXPECT_EQ(room->frameGeometry().topLeft(), screen->availableGeometry().topLeft());
    EXPECT_EQ(room->frameGeometry().height(), screen->availableGeometry().height());
    // width() leaves out the frame, so the frame's share is taken off the work area. With 1024
    // available and 16 for the frame that gives 1008; with 640 it would give 624, and the minimum
    // of 800 wins.
    EXPECT_EQ(room->width(), std::max(800, screen->availableGeometry().width() -
                                               (room->frameGeometry().width() - room->width())));
  }
  room->showNormal();
  QTest::mouseDClick(room->pnlTop, Qt::LeftButton);
  EXPECT_TRUE(room->windowState() & Qt::WindowMaximized);
  QTest::mouseDClick(room->pnlTop, Qt::LeftButton);
  EXPECT_FALSE(room->windowState() & Qt::WindowMaximized);
  room->SystemCommand(98);
  EXPECT_TRUE(Boxes.Shown().isEmpty());
  // The About box is a window of its own, no message box.
  room->SystemCommand(TfrmRoom::AboutCommand);
  EXPECT_TRUE(Boxes.Shown().isEmpty());
  const QWidgetList tops = QApplication::topLevelWidgets();
  EXPECT_TRUE(std::any_of(tops.begin(), tops.end(),
                          [](QWidget* w) { return w->isVisible() && w->inherits("TfrmAbout"); }));
}

TEST_F(RoomTest, OwnerButtonStaysHiddenForManagers) {
  W->Me.SetRole(30);
  // Role 30 does not get the button that role 50 gets above. The window is shown by the entry, so
  // the false comes from the button itself and not from a hidden parent.
  EXPECT_FALSE(Enter()->btnRoomOwnerSetting->isVisible());
}

TEST_F(RoomTest, EntryFailureTellsTheLobbyAndCloses) {
  TfrmRoom* room = Make();
  Hint->show();
  EXPECT_EQ(Hint->Status(), QStringLiteral("正在创建房间..."));
  // Strings cross the engine interface as GBK bytes, so the test encodes them and expects the
  // decoded text in the box.
  room->OnEnterFailed(gbk::encode(QStringLiteral("密码错误")).constData());
  EXPECT_FALSE(Hint->isVisible());
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Owner, &Lobby);
  EXPECT_EQ(Boxes.Shown()[0].Text, QStringLiteral("密码错误"));
  EXPECT_EQ(Boxes.Shown()[0].Caption, QStringLiteral("登录失败"));
  EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::Error);
  EXPECT_EQ(Closed, 1);
  EXPECT_TRUE(W->Called("LeaveRoom"));
  // The closed window is deleted later, not inside close(), as OnEnterFailed is still running in
  // it. The pending deletes are run by hand before looking at the guarded pointer and the released
  // engine.
  ProcessDeletes();
  EXPECT_TRUE(Room.isNull());
  EXPECT_TRUE(W->Called("ReleaseEngine engine1"));
}

TEST_F(RoomTest, ProgressWindowGivesUpAfterItsTimeOut) {
  TfrmRoom* room = Make();
  Lobby.setEnabled(false);
  Hint->show();
  Hint->Watch(room);
  EXPECT_TRUE(Hint->tmrTimeOver().isActive());
  EXPECT_EQ(Hint->tmrTimeOver().interval(), 15000);
  Hint->tmrTimeOverTimer();
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Text, QStringLiteral("与服务器连接失败！"));
  EXPECT_EQ(Boxes.Shown()[0].Caption, QStringLiteral("提示"));
  EXPECT_EQ(Boxes.Shown()[0].Owner, &Lobby);
  EXPECT_EQ(Closed, 1);
  EXPECT_FALSE(Hint->isVisible());
  EXPECT_TRUE(Lobby.isEnabled());
  EXPECT_EQ(Hint->Watched(), nullptr);
  // Without a watched window the time-out only hides itself.
  Hint->show();
  // The first time-out let go of the room, so this one has nothing to close and no message to
  // show; the box count stays at 1.
  Hint->tmrTimeOverTimer();
  EXPECT_EQ(Boxes.Shown().size(), 1);
}

TEST_F(RoomTest, LossOfKindZeroLeavesAndCloses) {
  TfrmRoom* room = Enter();
  AddUser(10, "a");
  // Kind 0 is a final loss: the room is left, the message shown and the window closed. Here the
  // room is on screen and owns the box, unlike a failed entry, where the lobby does.
  room->OnDisconnect(gbk::encode(QStringLiteral("您被踢出房间")).constData(), 0);
  EXPECT_EQ(room->pnlUserList->UserList().size(), 0);
  EXPECT_TRUE(W->Called("LeaveRoom"));
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Owner, room);
  EXPECT_EQ(Boxes.Shown()[0].Caption, QStringLiteral("提示"));
  EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::Information);
  EXPECT_EQ(Closed, 1);
}

TEST_F(RoomTest, LossOfKindOneReplacesTheEngineAndReconnectsUntilEntry) {
  TfrmRoom* room = Enter();
  AddUser(10, "a");
  W->Calls.clear();
  room->OnDisconnect(gbk::encode(QStringLiteral("网络断开")).constData(), 1);
  EXPECT_EQ(room->pnlUserList->UserList().size(), 0);
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("网络断开")));
  // The old engine is released before the new one gets the sink, and no entry is sent yet: that
  // waits for the timer's tick.
  EXPECT_EQ(W->Calls, (QStringList{"ReleaseEngine engine1", "SetSink engine2"}));
  EXPECT_TRUE(room->tmrReConnect().isActive());
  EXPECT_EQ(room->tmrReConnect().interval(), 16000);

  room->tmrReConnectTimer();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("正在重连服务器....")));
  EXPECT_EQ(W->CountOf("EnterRoom engine2"), 1);
  room->OnEnterFailed("refused");  // silent while reconnecting
  EXPECT_TRUE(Boxes.Shown().isEmpty());
  EXPECT_TRUE(room->tmrReConnect().isActive());
  EXPECT_FALSE(room->Closing());
  // Each tick sends one more entry through the same new engine, so the count goes from 1 to 2. A
  // failed entry leaves the timer running, and the success below stops it.
  room->tmrReConnectTimer();
  EXPECT_EQ(W->CountOf("EnterRoom engine2"), 2);
  room->OnEnterSuccess("r", 0, kRoomID, 0, 0, 30, 0);
  EXPECT_FALSE(room->tmrReConnect().isActive());
  EXPECT_EQ(Closed, 0);
}

TEST_F(RoomTest, ReEntryKeepsTheChatAndAMissingEngineIsMadeAtTheNextTick) {
  TfrmRoom* room = Enter();
  room->ShowRoomMessage("before-loss", true, 0);
  // Creation fails from here on, so the loss leaves the window without an engine. Code that uses
  // Engine() has to allow for null while a reconnection is pending.
  W->FailCreation = true;
  room->OnDisconnect("lost", 1);
  EXPECT_EQ(room->Engine(), nullptr);
  EXPECT_TRUE(room->tmrReConnect().isActive());
  room->tmrReConnectTimer();  // still no engine: nothing to connect with
  EXPECT_EQ(W->CountOf("EnterRoom"), 1);
  W->FailCreation = false;
  room->tmrReConnectTimer();
  // Two attempts have failed by now, at the loss and at the first tick, and the new engine is
  // still the second: the numbering counts engines that were made.
  EXPECT_EQ(W->CountOf("EnterRoom engine2"), 1);
  room->OnEnterSuccess("r", 0, kRoomID, 0, 0, 30, 0);
  EXPECT_TRUE(PublicText().contains("before-loss"));
}

TEST_F(RoomTest, OtherLossKindsOnlyEmptyTheList) {
  TfrmRoom* room = Enter();
  AddUser(10, "a");
  // Kind 2 is neither the final nor the reconnecting loss: the engine is kept, since Created stays
  // at 1, and the window neither closes nor starts the timer.
  room->OnDisconnect("x", 2);
  EXPECT_EQ(room->pnlUserList->UserList().size(), 0);
  EXPECT_FALSE(room->tmrReConnect().isActive());
  EXPECT_EQ(Closed, 0);
  EXPECT_EQ(W->Created, 1);
}

TEST_F(RoomTest, ASecondCloseIsRefused) {
  TfrmRoom* room = Enter();
  // A close request made while the first is handled, and one made after it.
  room->SetOnClosed([&](TfrmRoom* r) {
    // If the close from inside the callback were not refused, it would call the callback again and
    // never end.
    ++Closed;
    r->close();
  });
  room->close();
  room->close();
  EXPECT_TRUE(room->Closing());
  EXPECT_EQ(Closed, 1);
  EXPECT_EQ(W->CountOf("LeaveRoom"), 1);
}

TEST_F(RoomTest, LinesGoToTheirViewUnlessShielded) {
  TfrmRoom* room = Enter();
  // In these rows kinds 1, 2, 3 and 4 obey switches 0, 1, 2 and 3, while kinds 0 and 256 come
  // through although a switch is on.
  struct Case {
    const char* what;
    bool isPublic;
    int msgType;
    int switchOn;  // -1 none
    bool shown;
  } cases[] = {
      {"public chat under its switch", true, 1, 0, false},
      {"public chat under another switch", true, 1, 1, true},
      {"enter and leave lines under their switch", true, 3, 2, false},
      {"gift lines under their switch", true, 4, 3, false},
      {"a kind of 256 is no public chat", true, 256, 0, true},
      {"private chat under its switch", false, 2, 1, false},
      {"private chat under another switch", false, 2, 0, true},
      {"the room's own lines under any switch", false, 0, 1, true},
      {"another public kind without a switch", true, 5, -1, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case sets all twelve switches, so none stays on from the case before; -1 equals no
    // index and leaves them all off.
    for (int i = 0; i < 12; ++i) MaskOffSet().SetMasked(static_cast<uint8_t>(i), i == c.switchOn);
    // The views keep the lines of earlier cases, so each line gets a number of its own; the
    // closing x would keep line1 from being found in line10.
    const QString line = QStringLiteral("line%1x").arg(++n);
    room->OnShowMessage(line.toUtf8().constData(), c.isPublic ? 1 : 0, c.msgType);
    const QString view = c.isPublic ? PublicText() : PrivateText();
    EXPECT_EQ(view.contains(line), c.shown);
  }
}

TEST_F(RoomTest, WordsAreFilteredUnlessTheKindsLowByteIsZero) {
  TTestModule module;
  TfrmRoom* room = Enter();
  // The low byte of 5 is 5 and its line is filtered; 256 is 0x100 with a low byte of 0, and its
  // line passes unchanged. The room's own notice is not filtered either.
  room->OnShowMessage(gbk::encode(QStringLiteral("甲说坏话")).constData(), 1, 5);
  room->OnShowMessage(gbk::encode(QStringLiteral("乙说坏话")).constData(), 1, 256);
  room->ShowRoomNotice(QStringLiteral("丙说坏话"));
  EXPECT_TRUE(PublicText().contains(QStringLiteral("甲说***")));
  EXPECT_TRUE(PublicText().contains(QStringLiteral("乙说坏话")));
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("丙说坏话")));
}

TEST_F(RoomTest, PrivateLinesFlashOnlyAnInactiveWindow) {
  TfrmRoom* room = Enter();
  Lobby.show();
  // With the lobby active the room is inactive, so p1 flashes; p2 is public and does not, although
  // the window is still inactive.
  QApplication::setActiveWindow(&Lobby);
  room->ShowRoomMessage("p1", false, 2);
  EXPECT_EQ(room->FlashCount(), 1);
  room->ShowRoomMessage("p2", true, 1);
  EXPECT_EQ(room->FlashCount(), 1);
  QApplication::setActiveWindow(room);
  ASSERT_TRUE(room->isActiveWindow());
  room->ShowRoomMessage("p3", false, 2);
  EXPECT_EQ(room->FlashCount(), 1);
}

// Sends as the user does: the text goes into the input box and the button's handler is called, so
// the checks between them and the engine take part. Sent counts what came through.
class RoomSendTest : public RoomTest {
 protected:
  void Send(const QString& text) {
    Room->frameChatView->hceChat->SetInputText(text);
    Room->frameChatViewbtnSendMsgClick();
  }
  int Sent() const { return W->CountOf("SendChatText"); }
};

// Counted from the entry, a send at 9999 ms is too early for a guest, at 10000 it goes out, at
// 10299 it comes too soon after that one, and at 10300 the second goes out. While muted, the user
// gets the muted message, though the guest's wait would refuse the line as well.
TEST_F(RoomSendTest, MutedFirstThenGuestWaitThenSpacing) {
  W->Me.SetRole(1);
  W->Me.SetIsMuted(true);
  Enter();
  Send("hi");
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您在本房间被禁止发言")));
  W->Me.SetIsMuted(false);
  Clock.Advance(9999);
  Send("hi");
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("游客进房间十秒后才能发言!")));
  EXPECT_EQ(Sent(), 0);
  Clock.Advance(1);
  Send("hi");
  EXPECT_EQ(Sent(), 1);
  Clock.Advance(299);
  Send("again");
  EXPECT_EQ(Sent(), 1);
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("对不起，您说话太快了，请坐下来休息会！")));
  // The refused send did not move the reference: 300 ms after the first.
  Clock.Advance(1);
  Send("again");
  EXPECT_EQ(Sent(), 2);
  EXPECT_TRUE(W->Calls.last().startsWith("SendChatText 0 "));
}

TEST_F(RoomSendTest, TooLongTextGetsABoxAndStays) {
  Enter();
  Clock.Advance(1000);
  const QString text(701, 'a');
  Send(text);
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Text, QStringLiteral("您输入的字数超过最大字符限制！"));
  EXPECT_EQ(Boxes.Shown()[0].Caption, QStringLiteral("错误"));
  EXPECT_EQ(Sent(), 0);
  EXPECT_EQ(Room->frameChatView->hceChat->ReadChatText(), text);
}

TEST_F(RoomSendTest, RoomSwitchesAndTheSiteMaster) {
  W->Room.SetAllowPublicChat(false);
  W->Room.SetAllowPrivateChat(false);
  TfrmRoom* room = Enter();
  room->frameChatViewSendChat(0, QString(), false, false, "hello");
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("本房间不允许公聊！")));
  room->frameChatViewSendChat(12, "b", true, false, "hello");
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("本房间不允许私聊！")));
  room->frameChatViewSendChat(0, QString(), false, false, "   ");
  EXPECT_EQ(Sent(), 0);
  // The role is raised after the entry and counts at once, so it is looked up at the send and not
  // remembered from the entry. Role 255 passes both closed switches.
  W->Me.SetRole(255);
  room->frameChatViewSendChat(0, QString(), false, false, "hello");
  room->frameChatViewSendChat(12, "b", true, true, "psst");
  EXPECT_EQ(W->Calls.mid(W->Calls.size() - 2),
            (QStringList{"SendChatText 0  0 0 hello", "SendChatText 12 b 1 1 psst"}));
}

TEST_F(RoomTest, ShakeChecksAndTheShakeItself) {
  // 9 and 10 stand on either side of the limit for the right to shake.
  W->Me.SetRole(9);
  TfrmRoom* room = Enter();
  room->btnShakeSomeBodyClick();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您没有发送窗口抖动的权限。")));
  W->Me.SetRole(10);
  room->btnShakeSomeBodyClick();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("请选择一个有效用户。")));
  room->frameChatView->SelectChatTarget(88, QStringLiteral("小李"));
  // The two refused tries before did not start the ten second wait, as this one goes through at
  // the same clock time.
  room->btnShakeSomeBodyClick();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您向小李(88)发送了一个窗口抖动。")));
  EXPECT_TRUE(W->Called("ShakeUser 88"));
  EXPECT_TRUE(room->TimerShake().isActive());
  EXPECT_EQ(room->TimerShake().interval(), 40);
  Clock.Advance(9999);
  room->btnShakeSomeBodyClick();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。")));
  EXPECT_EQ(W->CountOf("ShakeUser"), 1);
  Clock.Advance(1);
  room->btnShakeSomeBodyClick();
  EXPECT_EQ(W->CountOf("ShakeUser"), 2);
}

TEST_F(RoomTest, AShakeCirclesSeventeenStepsAndEndsWhereItBegan) {
  TfrmRoom* room = Enter();
  room->move(100, 100);
  const QRect start = room->geometry();
  room->OnShake();
  QList<QPoint> moves;
  QPoint last = room->pos();
  // The moves repeat in a square of four, and 17 is 4 * 4 + 1, so the last equals the first and
  // the window stands 3 pixels to the right of its start. The eighteenth tick puts it back and
  // stops the timer.
  for (int i = 0; i < 17; ++i) {
    room->TimerShakeTimer();
    moves.append(room->pos() - last);
    last = room->pos();
  }
  EXPECT_EQ(moves.mid(0, 4),
            (QList<QPoint>{QPoint(3, 0), QPoint(0, -3), QPoint(-3, 0), QPoint(0, 3)}));
  EXPECT_EQ(moves.last(), QPoint(3, 0));
  EXPECT_TRUE(room->TimerShake().isActive());
  room->TimerShakeTimer();
  EXPECT_FALSE(room->TimerShake().isActive());
  EXPECT_EQ(room->geometry(), start);

  // A shake that runs late stops after two seconds.
  room->OnShake();
  room->TimerShakeTimer();
  // On time, 18 ticks of 40 ms take 720 ms. Here the second tick comes after more than 2000 ms,
  // and it must restore the window although only one step was made.
  Clock.Advance(2001);
  room->TimerShakeTimer();
  EXPECT_FALSE(room->TimerShake().isActive());
  EXPECT_EQ(room->geometry(), start);
}

TEST_F(RoomTest, HiddenUsersOnlyForPatrolServiceAndSiteMaster) {
  struct Case {
    const char* what;
    uint16_t ownRole;
    bool listed;
  } cases[] = {{"a registered user", 1, false},
               {"the room's owner", 50, false},
               {"a patrol", 70, true},
               {"the service staff", 235, true},
               {"the site master", 255, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    W->Me.SetRole(c.ownRole);
    TfrmRoom* room = Enter();
    AddUser(20, "ghost", 1, 0, true);
    EXPECT_EQ(room->pnlUserList->FindUser(20) != nullptr, c.listed);
    // Later events of a user who was not added change nothing.
    room->OnMicState(20, 0, 0, 0, 1);
    room->OnUserName(20, "x", 2);
    room->OnUserSeal(20, 3);
    EXPECT_EQ(room->pnlUserList->UserList().size(), c.listed ? 1 : 0);
    delete room;
  }
}

TEST_F(RoomTest, UserEventsReachTheList) {
  TfrmRoom* room = Enter();
  room->SetSealImageOf([](int seal) { return seal > 0 ? seal + 100 : -1; });
  AddUser(21, QStringLiteral("阿强"), 100);
  room->OnUserSeal(21, 4);
  EXPECT_EQ(room->pnlUserList->FindUser(21)->SealImage, 104);
  room->OnUserMuted(21, 0, 1);
  EXPECT_TRUE(room->pnlUserList->FindUser(21)->IsMuted);
  room->OnMicState(21, 0, 0, 0, 1);
  EXPECT_EQ(room->pnlUserList->MicCount(), 1);
  room->OnUserRole(21, 30);
  EXPECT_EQ(room->pnlUserList->FindUser(21)->Role, 30);
  // The reset turns role 200 into 1, not back into the 30 the user had before it: the earlier role
  // is not kept.
  room->OnUserRole(21, 200);
  room->OnCityTitlesReset();
  EXPECT_EQ(room->pnlUserList->FindUser(21)->Role, 1);
  room->OnUserName(kOwnID, gbk::encode(QStringLiteral("新名字")).constData(), 3);
  EXPECT_EQ(room->lbName->text(), QStringLiteral("新名字"));
  room->frameChatView->SelectChatTarget(21, QStringLiteral("阿强"));
  // The leaving user is the chat target, so the target falls back to 0; otherwise the next line
  // would be addressed to someone who is gone.
  room->OnUserLeave(21);
  EXPECT_EQ(room->pnlUserList->FindUser(21), nullptr);
  EXPECT_EQ(room->frameChatView->TargetID(), 0);
}

TEST_F(RoomTest, TickersRoomNameLoudspeakerAndShielding) {
  TfrmRoom* room = Enter();
  // The second argument picks the panel: 500000 already goes to pnlTop, 499999 still to the
  // rolling panel.
  room->OnTicker("top", 500000);
  room->OnTicker("under", 499999);
  EXPECT_EQ(room->frameChatView->pnlTop->Tip(), "top");
  EXPECT_EQ(room->frameChatView->RollingTipPanel->Tip(), "under");
  room->OnRoomName(6, gbk::encode(QStringLiteral("新房间")).constData());
  EXPECT_EQ(room->lblRoomName->text(), QStringLiteral("(6)新房间"));
  room->OnRoomNote("note-text");
  EXPECT_TRUE(room->HTMLRoomNote->NoteText().contains("note-text"));
  room->OnLoudspeaker("horn-line");
  EXPECT_TRUE(room->ChatHorn->PageText().contains("horn-line"));
  MaskOffSet().SetMasked(2, true);
  EXPECT_TRUE(room->IsMessageMasked(2));
  // 130 is 128 + 2 and answers as 2 does. 12 is past the switches 0 to 11 that the shielding test
  // sets, and counts as not masked.
  EXPECT_TRUE(room->IsMessageMasked(130));
  EXPECT_FALSE(room->IsMessageMasked(3));
  EXPECT_FALSE(room->IsMessageMasked(12));
}

TEST_F(RoomTest, ToolbarCommandsAndTheOwnPlace) {
  // Kind 100 is refused the dice and 1010 is allowed; the kind is changed after the entry, so it
  // is looked up at the click.
  W->Me.SetVipKind(100);
  TfrmRoom* room = Enter();
  room->frameChatView->btnBet->click();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("请升级成VIP用户")));
  EXPECT_EQ(W->CountOf("PlayDice"), 0);
  W->Me.SetVipKind(1010);
  room->frameChatView->btnBet->click();
  EXPECT_TRUE(W->Called("PlayDice 1"));
  room->frameChatView->btnFavorites->click();
  EXPECT_TRUE(W->Called("AddFavorite"));
  room->MicRequest(2);
  room->MicRequest(0);
  EXPECT_TRUE(W->Called("RequestMic 2"));
  EXPECT_TRUE(W->Called("LeaveMic"));

  AddUser(kOwnID, QStringLiteral("小王"), 30);
  AddUser(30, "other", 50);
  room->btnLookMe->click();
  ASSERT_NE(room->pnlUserList->SelectedUser(), nullptr);
  EXPECT_EQ(room->pnlUserList->SelectedUser()->UserID, static_cast<int>(kOwnID));

  // The recorder takes the place of the shell for this scope, so the click opens nothing outside
  // the test. The address must end with 4242, the ID of the room's owner.
  TShellRecorder shell;
  TScopedShell scoped(shell);
  room->btnAddCards->click();
  ASSERT_EQ(shell.Opened.size(), 1);
  EXPECT_TRUE(shell.Opened[0].endsWith("?agentID=4242")) << shell.Opened[0].toStdString();
}

TEST_F(RoomTest, UserMenuFollowsTheRightsAndSendsTheRequests) {
  W->Me.SetRole(50);
  TfrmRoom* room = Enter();
  AddUser(31, "target", 29, 1, false, true);
  // popUserListPopup sets captions, visibility and enabled states for the selected row, so the row
  // is selected first and the handler is called again after each change.
  room->pnlUserList->ShowUser(31);
  room->popUserListPopup();
  // findChild gives null for a name that does not exist, so these must match the window's object
  // names to the letter, miDropAndBalckUser included.
  auto item = [&](const char* name) { return room->popUserList->findChild<QAction*>(name); };
  EXPECT_EQ(item("miAddTmpManager")->text(), QStringLiteral("取消临时管理员"));
  EXPECT_EQ(item("miBanChat")->text(), QStringLiteral("取消房间禁言"));
  EXPECT_EQ(item("miAddMic")->text(), QStringLiteral("取消主持节目"));
  EXPECT_TRUE(item("miDropAndBlackIP")->isVisible());
  EXPECT_FALSE(item("miUserInfo")->isVisible());
  EXPECT_FALSE(item("miGiveWorldGiftProp")->isVisible());

  const struct {
    const char* name;
    QString call;
  } commands[] = {
      {"miAddMic", "DropFromMic 31"},
      {"miAddTmpManager", "RemoveTempManager 31"},
      {"miBanChat", "MuteUser 31 2 86400000 0"},
      {"miDropUser", "ManageUser 1 31"},
      {"miBlackUser", "ManageUser 4 31"},
      {"miDropAndBalckUser", "ManageUser 2 31"},
      {"miDropAndBlackIP", "ManageUser 3 31"},
      {"miInquiryIP", "QueryUserIP 31"},
      {"miAddRoomManager", "AddRoomManager 31"},
      {"miAddVIPMic", "InviteToMic 3 31"},
  };
  for (const auto& c : commands) {
    // Only the last call is compared; an item that sent nothing would leave the previous item's
    // call there and fail.
    item(c.name)->trigger();
    EXPECT_EQ(W->Calls.last(), c.call) << c.name;
  }
  item("miSelectToChat")->trigger();
  EXPECT_EQ(room->frameChatView->TargetID(), 31);

  // The private video item needs the target on a private microphone.
  EXPECT_FALSE(item("miReqMic")->isEnabled());
  room->OnMicState(31, 0, 0, 0, 2);
  room->popUserListPopup();
  EXPECT_EQ(item("miAddMic")->text(), QStringLiteral("邀请主持节目"));
  item("miReqMic")->trigger();
  EXPECT_EQ(W->Calls.last(), "RequestPrivateVideo 31");
  item("miAddMic")->trigger();
  EXPECT_EQ(W->Calls.last(), "InviteToMic 1 31");

  // Over the own row only the items of the own record stay.
  AddUser(kOwnID, QStringLiteral("小王"), 50);
  room->pnlUserList->ShowUser(kOwnID);
  room->popUserListPopup();
  EXPECT_FALSE(item("miDropUser")->isEnabled());
  EXPECT_FALSE(item("miSelectToChat")->isEnabled());
  EXPECT_TRUE(item("miInquiryIP")->isEnabled());
}

TEST_F(RoomTest, ChatLinksLocateAndAnswer) {
  TfrmRoom* room = Enter();
  AddUser(40, "linked");
  QList<int> picked;
  // The signal is the proof of a selection: the first link adds 40, and the link with the own ID
  // adds nothing and leaves the target at 40.
  QObject::connect(room->pnlUserList, &TUserListPanel::OnSelectUser,
                   [&](QTreeWidgetItem*, int id, const QString&) { picked.append(id); });
  room->LinkSelected("ID:40:linked");
  room->LinkSelected(QStringLiteral("id:%1:me").arg(kOwnID));
  EXPECT_EQ(picked, QList<int>{40});
  EXPECT_EQ(room->frameChatView->TargetID(), 40);
  // Agreeing and refusing differ in the last value, 1 or 0. Target 0 and the unknown prefix zz
  // must send nothing: a call from either would push the answer to 40 out of the last three.
  room->LinkSelected("rm:agree_40");
  room->LinkSelected("rm:refuse_41");
  room->LinkSelected("rm:agree_0");
  room->LinkSelected("mic1:40_3");
  room->LinkSelected("zz:whatever");
  EXPECT_EQ(W->Calls.mid(W->Calls.size() - 3),
            (QStringList{"AnswerPrivateVideo 40 1", "AnswerPrivateVideo 41 0",
                         "RequestPrivateVideo 40"}));
}

TEST_F(RoomTest, AutomaticReplyAnswersAPrivateMessage) {
  TfrmRoom* room = Enter();
  room->OnMessageToMe(55, "asker", 0);
  EXPECT_EQ(W->CountOf("SendChatText"), 0);  // no reply is on
  room->frameChatView->FAutoReplyOn = true;
  room->frameChatView->FAutoReplyText = QStringLiteral("稍后回来");
  room->OnMessageToMe(55, "asker", 0);
  ASSERT_EQ(W->CountOf("SendChatText"), 1);
  const QString style = room->frameChatView->hceChat->FontStyle();
  EXPECT_EQ(
      W->Calls.last(),
      QStringLiteral("SendChatText 55 asker 0 1 <FONT STYLE=\"%1\">稍后回来</FONT>").arg(style));
  // The reply goes through the room's switches like any line.
  W->Room.SetAllowPublicChat(false);
  room->OnMessageToMe(55, "asker", 0);
  EXPECT_EQ(W->CountOf("SendChatText"), 1);
}

// A reply menu as the reply store fills it: per reply a shortened caption
// with the whole reply as data, then a separator and the editing item.
void FillReplies(QMenu* menu, const QStringList& replies) {
  menu->clear();
  // The caption cannot give the reply back: 稍后回来，有事请留言 is cut to its first four characters and
  // dots. A test that finds the whole reply in the sent line shows that the data was used.
  for (const QString& reply : replies) menu->addAction(reply.left(4) + "...")->setData(reply);
  menu->addSeparator();
  menu->addAction(QStringLiteral("编辑回复..."));
}

TEST_F(RoomTest, TheAutoReplyButtonIsTheRoomsForVipsOnly) {
  W->Me.SetVipKind(100);
  TfrmRoom* room = Enter();
  TframeChatView* frame = room->frameChatView;
  QMenu* menu = frame->popAutoReply;
  FillReplies(menu, {QStringLiteral("稍后回来，有事请留言"), QStringLiteral("忙碌中，勿扰")});
  frame->btnAutoReply->click();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("请升级成VIP用户")));

  W->Me.SetVipKind(1010);
  // click() has to return while the menu is open, so the menu must be shown without waiting for a
  // choice.
  frame->btnAutoReply->click();
  ASSERT_TRUE(menu->isVisible());
  // The editing item opens the reply editor and switches nothing on.
  int edits = 0;
  // The runner stands in for the dialog, which would wait for a user; its comma expression counts
  // the call and returns false.
  room->SetReplyEditRunner([&edits](TfrmReplyEdit&) { return ++edits, false; });
  menu->actions().last()->trigger();
  EXPECT_EQ(edits, 1);
  EXPECT_FALSE(frame->FAutoReplyOn);
  menu->actions()[0]->trigger();
  // trigger() acts on the item without closing the menu as a mouse click would, so it is hidden by
  // hand.
  menu->hide();
  EXPECT_TRUE(menu->actions()[0]->isChecked());
  EXPECT_EQ(frame->btnAutoReply->text(), QStringLiteral("取消回复"));
  room->OnMessageToMe(55, "asker", 0);
  EXPECT_TRUE(W->Calls.last().endsWith(QStringLiteral(">稍后回来，有事请留言</FONT>")))
      << W->Calls.last().toStdString();

  // Pressed while a reply is on, the button switches it off without a menu.
  frame->btnAutoReply->click();
  EXPECT_FALSE(menu->isVisible());
  EXPECT_FALSE(menu->actions()[0]->isChecked());
  EXPECT_EQ(frame->btnAutoReply->text(), QStringLiteral("自动回复"));
  room->OnMessageToMe(55, "asker", 0);
  EXPECT_EQ(W->CountOf("SendChatText"), 1);
  // A checked item clicked again switches the reply off as well.
  frame->btnAutoReply->click();
  menu->actions()[1]->trigger();
  menu->actions()[1]->trigger();
  EXPECT_FALSE(frame->FAutoReplyOn);
  EXPECT_EQ(frame->btnAutoReply->text(), QStringLiteral("自动回复"));
}

TEST_F(RoomSendTest, AQuickPhraseIsSentWithTheRoomsChecks) {
  TfrmRoom* room = Enter();
  TframeChatView* frame = room->frameChatView;
  QMenu* menu = frame->popShortCutReply;
  FillReplies(menu, {QStringLiteral("\\e103欢迎大家来捧场")});
  // An empty send offers the phrases; offered twice, a phrase still goes once.
  for (int i = 0; i < 2; ++i) {
    Clock.Advance(1000);
    frame->btnSendMsg->click();
    ASSERT_TRUE(menu->isVisible());
    menu->hide();
  }
  Clock.Advance(1000);
  W->Me.SetIsMuted(true);
  menu->actions()[0]->trigger();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您在本房间被禁止发言")));
  EXPECT_EQ(Sent(), 0);

  W->Me.SetIsMuted(false);
  // The clock has not moved since the refusal, so this also shows that a muted try does not count
  // towards the spacing between lines.
  menu->actions()[0]->trigger();
  ASSERT_EQ(Sent(), 1);
  // A second send at the same moment would be stopped by the spacing rule and so not be counted in
  // Sent(), but it would leave this message.
  EXPECT_FALSE(PrivateText().contains(QStringLiteral("您说话太快了")));
  EXPECT_TRUE(W->Calls.last().contains(QStringLiteral(">\\e103欢迎大家来捧场</FONT>")))
      << W->Calls.last().toStdString();
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("欢迎大家来捧场")));
  Clock.Advance(1000);
  // The editing item opens the reply editor and sends nothing.
  int edits = 0;
  room->SetReplyEditRunner([&edits](TfrmReplyEdit&) { return ++edits, false; });
  menu->actions().last()->trigger();
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(Sent(), 1);
}

TEST_F(RoomSendTest, ColourWordsFollowTheRoomsSwitch) {
  W->Room.SetAllowColorWord(true);
  TfrmRoom* room = Enter();
  TframeChatView* frame = room->frameChatView;
  QMenu* menu = frame->popColorWord;
  for (const char* word : {"red", "green", "blue"}) menu->addAction(word);
  frame->btnVIPEmotion->click();
  ASSERT_TRUE(menu->isVisible());
  menu->actions()[1]->trigger();
  // The item's position becomes a number that starts at 1: index 1, green, is sent as ColorWord2.
  EXPECT_EQ(W->Calls.last(), QStringLiteral("SendChatText 0 大家 0 0 \\ColorWord2"));
  W->Room.SetAllowColorWord(false);
  menu->actions()[2]->trigger();
  EXPECT_EQ(Sent(), 1);
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("本房间屏蔽了彩字功能。")));
}

TEST_F(RoomTest, NicknamesInTheRoomsOwnNoticesAreEscaped) {
  W->Me.SetRole(10);
  TfrmRoom* room = Enter();
  room->frameChatView->SelectChatTarget(88, "<b>x</b>");
  room->btnShakeSomeBodyClick();
  room->OnPrivateMicCut(89, "<i>y</i>");
  // Unescaped, the nicknames would be read as markup and the tags would be missing from the shown
  // text.
  EXPECT_TRUE(PrivateText().contains("<b>x</b>(88)"));
  EXPECT_TRUE(PrivateText().contains("<i>y</i>(89)"));
}

TEST_F(RoomTest, GrabOfARoomWithUsersAndLines) {
  TTestModule module;
  W->Me.SetRole(50);
  TfrmRoom* room = Enter();
  room->resize(1008, 720);
  AddUser(kOwnID, QStringLiteral("小王"), 50);
  AddUser(8001, QStringLiteral("管理员小张"), 30, 1);
  AddUser(8002, QStringLiteral("游客8002"), 1);
  AddUser(8003, QStringLiteral("巡管"), 70);
  room->ShowRoomMessage(QStringLiteral("<b>小张</b> 对 大家 说: 欢迎光临!"), true, 1);
  room->ShowRoomNotice(QStringLiteral("欢迎进入房间"));
  room->OnLoudspeaker(gbk::encode(QStringLiteral("喇叭: 今晚八点有演出")).constData());
  room->OnRoomNote(gbk::encode(QStringLiteral("本房间公告")).constData());
  const QImage shot = room->grab().toImage();
  // grab() gives device pixels, so the sizes agree only at a scale factor of 1.
  EXPECT_EQ(shot.size(), QSize(1008, 720));
  EXPECT_TRUE(testpaths::KeepPicture(shot, "frmroom.png"));
}
