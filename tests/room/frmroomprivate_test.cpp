// The room window's private microphones against a fake engine: the
// floating windows that video notices open and close, their close buttons,
// the own private microphone with its viewers and their form, and the
// user menu items and links that ask for a private video.

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "app/skin.h"
#include "common/gbk.h"
#include "common/loginstate.h"
#include "frmroomfixture.h"
#include "media/frameavshow.h"
#include "media/framecontrol.h"
#include "media/frmpersonmic.h"
#include "media/personmicmanage.h"
#include "media/primicmng.h"
#include "media/skinpicturebutton.h"
#include "platform/mediax/avengine.h"
#include "room/frmroom.h"

namespace {

// The first octet sits in the lowest byte: 0x7F is 127 and the 0x01 at the top is the last octet.
constexpr uint32_t kRelay = 0x0100007F;  // 127.0.0.1
constexpr uint16_t kRelayPort = 10087;
// The high bit of the slot number marks a private microphone. The closing tests pass it alone and
// as 0x8001, and both close the window, so it acts as a flag beside other slot bits.
constexpr uint16_t kPrivateSlot = 0x8000;

// Drives the room by calling its notice handlers directly, as the engine would, and then reads
// back the windows, the microphone button and the calls recorded in W->Calls. Deletion of a closed
// window is deferred, so tests hold windows in QPointer and call ProcessDeletes before expecting
// null.
class RoomPrivateMicTest : public RoomTest {
 protected:
  // The base SetUp comes first because Enter works on what it builds. NetKind is a global reached
  // through a reference, so it is put to 0 before entering and no value from an earlier test
  // carries over.
  void SetUp() override {
    RoomTest::SetUp();
    ::NetKind() = 0;
    Enter();
  }
  // A private microphone of kind `kind` opened for user.
  void Open(uint32_t user, int16_t kind = 2, const QString& nick = QStringLiteral("私麦主")) {
    // The first argument is 1 just for the own user, which is what makes the room treat the window
    // as its own video. The encoded nick is a temporary that lives until the call returns.
    Room->OnVideoOpen(user == kOwnID ? 1 : 0, user, gbk::encode(nick).constData(), 30, 1010, kind,
                      kPrivateSlot, kRelay, 0, kRelayPort);
  }
  // The room's private windows of user, by their name.
  QList<TframeAVShow*> Windows(uint32_t user) const {
    // Searches direct children by object name, "f42" for user 42. A closed window loses its name
    // at once, so it drops out of this list before it is actually deleted.
    return Room->findChildren<TframeAVShow*>(QStringLiteral("f%1").arg(user),
                                             Qt::FindDirectChildrenOnly);
  }
  // Gives null for no window and also for two or more, so a non-null result proves that the user
  // has exactly one.
  TframeAVShow* WindowOf(uint32_t user) const {
    const QList<TframeAVShow*> found = Windows(user);
    return found.size() == 1 ? found.first() : nullptr;
  }
  // Reads the skin element name set on the button as a property. It ends in the kind of the own
  // private microphone, or in -1 when there is none.
  QString MicButtonElement() const {
    return Room->frameUserCtr->btnAddMic->property(kSkinProperty).toString();
  }
  // What the event loop does after a click: queued calls, then deletes.
  void RunEvents() {
    // Queued calls have to run first: a close button's handler runs from the queue, and the window
    // it releases is deleted only by the pass that follows. A null receiver means calls for any
    // object are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ProcessDeletes();
  }
  // Kind 1 adds a viewer and 0 removes one; another value such as 2 changes no record. The fixed 5
  // comes back as ViewerExtra.
  void Viewer(uint32_t id, const QString& nick, int16_t kind = 1, uint16_t vip = 1010) {
    Room->OnMicViewer(id, gbk::encode(nick).constData(), vip, 5, kind);
  }
  // Returns the first column from top to bottom, so comparisons check row order as well as
  // content.
  QStringList FormIDs() const {
    QStringList ids;
    QTreeWidget* list = Room->PersonMicForm()->lvViewers;
    for (int i = 0; i < list->topLevelItemCount(); ++i) ids << list->topLevelItem(i)->text(0);
    return ids;
  }
  // Returns void because ASSERT_NE needs that. A failure there leaves this helper but not the
  // calling test.
  void OpenForm() {
    // Two conditions must hold before the click: the own record carries a private microphone, and
    // the notice below has enabled the button. A click on a disabled button does nothing.
    W->Me.SetPrivateMic(2);
    Room->OnMicState(kOwnID, 0, 0, 0, 2);  // the button is enabled
    Room->frameUserCtr->btnPersonMicmanager->click();
    ASSERT_NE(Room->PersonMicForm(), nullptr);
  }
};

}  // namespace

// Slot 0 is at (248, 105) and slot 1 one panel width to its right, with sizes taken from the
// public panel. The kind and the media ticket must belong to the user of each notice.
TEST_F(RoomPrivateMicTest, APrivateVideoOpensAFloatingWindowInTheLowestSlot) {
  Open(42);
  Open(43, 4);
  TframeAVShow* first = WindowOf(42);
  TframeAVShow* second = WindowOf(43);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->parentWidget(), Room.data());
  EXPECT_TRUE(first->IsFloating());
  EXPECT_FALSE(first->btnCloseVideo->isHidden());
  EXPECT_EQ(first->size(), Room->frameAV1->size());
  EXPECT_EQ(first->pos(), QPoint(248, 105));
  EXPECT_EQ(second->pos(), QPoint(248 + Room->frameAV1->width(), 105));
  EXPECT_FALSE(first->isHidden());
  EXPECT_EQ(first->ShownUserID(), 42);
  EXPECT_EQ(first->ShownNickName(), QStringLiteral("私麦主"));
  EXPECT_EQ(first->ShownMicKind(), 2);
  EXPECT_EQ(second->ShownMicKind(), 4);
  EXPECT_EQ(first->MediaTicket(), QByteArray("ticket-42"));
  EXPECT_TRUE(first->avngn->IsOpen());
  // Another user's microphone: no own video, the button untouched, and
  // no public panel taken.
  EXPECT_EQ(Room->MyVideoPanel(), nullptr);
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_-1"));
  EXPECT_EQ(Room->frameAV1->ShownUserID(), 0);
}

// The second notice differs in kind and nick so that any overwriting would show. The QPointer
// would turn null if the first window were replaced and deleted.
TEST_F(RoomPrivateMicTest, ASecondNoticeForAHeldUserKeepsTheFirstWindow) {
  Open(42);
  QPointer<TframeAVShow> first = WindowOf(42);
  Open(42, 3, QStringLiteral("又一次"));
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(Windows(42).size(), 1);
  EXPECT_EQ(Room->PriMicMng().Window(42), first.data());
  EXPECT_EQ(first->ShownNickName(), QStringLiteral("私麦主"));
  EXPECT_EQ(first->ShownMicKind(), 2);
  EXPECT_EQ(Room->PriMicMng().Count(), 1);
  EXPECT_FALSE(W->Called("CloseUserVideo 42"));
}

// Users 101 to 107 take slots 0 to 6. With three windows to a row, slot 6 is row 6 / 3 = 2 and
// column 6 % 3 = 0, hence two panel heights down and no shift to the right.
TEST_F(RoomPrivateMicTest, TheSeventhWindowSitsInTheLeftColumnOfTheThirdRow) {
  for (uint32_t user = 101; user <= 107; ++user) Open(user);
  TframeAVShow* seventh = WindowOf(107);
  ASSERT_NE(seventh, nullptr);
  EXPECT_EQ(Room->PriMicMng().SlotOf(107), 6);
  EXPECT_EQ(seventh->pos(), QPoint(248, 105 + 2 * Room->frameAV1->height()));
}

// Ten is the limit. The refused user's video is turned off at the engine instead of being left
// running without a window, and the refusal must not disturb the ten already held.
TEST_F(RoomPrivateMicTest, AnEleventhWindowIsNotShownAndItsVideoNotTaken) {
  for (uint32_t user = 101; user <= 110; ++user) Open(user);
  Open(111);
  EXPECT_TRUE(Windows(111).isEmpty());
  EXPECT_EQ(Room->PriMicMng().Count(), 10);
  EXPECT_EQ(W->Calls.last(), "CloseUserVideo 111");
  // Each of the ten still closes.
  for (uint32_t user = 101; user <= 110; ++user) Room->OnVideoClose(user, kPrivateSlot | 1);
  ProcessDeletes();
  // The search has no name, so it would also find a window that was closed but not deleted. It
  // therefore has to follow ProcessDeletes.
  EXPECT_TRUE(Room->findChildren<TframeAVShow*>(Qt::FindDirectChildrenOnly).isEmpty());
}

// For the own microphone a missing place is answered with LeaveMic, not with CloseUserVideo as for
// another user. The call list is cleared after filling the ten slots because it is compared whole.
TEST_F(RoomPrivateMicTest, AnOwnPrivateMicrophoneWithoutAPlaceIsLeft) {
  for (uint32_t user = 101; user <= 110; ++user) Open(user);
  W->Calls.clear();
  Open(kOwnID, 2);
  EXPECT_TRUE(Windows(kOwnID).isEmpty());
  EXPECT_EQ(Room->MyVideoPanel(), nullptr);
  // Not on the microphone with a stream nobody sends.
  EXPECT_EQ(W->Calls, QStringList{"LeaveMic"});
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_-1"));
}

// A user may have a public panel and a private window, so the slot's flag decides which of them a
// close notice means.
TEST_F(RoomPrivateMicTest, TheServiceClosesAWindowByThePrivateFlagOnly) {
  Open(42);
  QPointer<TframeAVShow> window = WindowOf(42);
  Room->OnVideoClose(42, 0);  // a public panel's notice
  EXPECT_EQ(Room->PriMicMng().Window(42), window.data());
  Room->OnVideoClose(42, kPrivateSlot);
  EXPECT_FALSE(Room->PriMicMng().Holds(42));
  // Closing only schedules the delete: the object still exists here, but it already shows user 0
  // and is no longer held.
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(window->ShownUserID(), 0);
  EXPECT_TRUE(Windows(42).isEmpty());  // its name is gone at once
  ProcessDeletes();
  EXPECT_TRUE(window.isNull());
  // A new notice for that user opens a window again, in the freed slot.
  Open(42);
  // The lowest free slot is given out again, so the reopened window returns to slot 0.
  EXPECT_EQ(Room->PriMicMng().SlotOf(42), 0);
}

// This notice has no slot number; the user ID alone finds the window. The line in the private chat
// is built from the nick and the ID.
TEST_F(RoomPrivateMicTest, TheOwnersCutClosesTheWindowWithALine) {
  Open(42);
  QPointer<TframeAVShow> window = WindowOf(42);
  Room->OnPrivateMicCut(42, gbk::encode(QStringLiteral("私麦主")).constData());
  EXPECT_FALSE(Room->PriMicMng().Holds(42));
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("私麦主(42) 主动断开了您的私麦连接。")));
  ProcessDeletes();
  EXPECT_TRUE(window.isNull());
}

// Leaving through the menu tells the engine and releases the window, the own video panel and the
// button at once, without waiting for a close notice from the service.
TEST_F(RoomPrivateMicTest, TheOwnPrivateMicrophoneAndLeavingIt) {
  Open(kOwnID, 3);
  QPointer<TframeAVShow> own = WindowOf(kOwnID);
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(Room->MyVideoPanel(), own.data());
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_3"));
  EXPECT_EQ(own->MediaTicket(), QByteArray("ticket-7001"));

  Room->frameUserCtr->N4->trigger();  // "下麦"
  EXPECT_TRUE(W->Called("LeaveMic"));
  EXPECT_FALSE(Room->PriMicMng().Holds(kOwnID));
  EXPECT_EQ(Room->MyVideoPanel(), nullptr);
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_-1"));
  ProcessDeletes();
  EXPECT_TRUE(own.isNull());
}

// Here the service ended the microphone itself, so the room resets its own state but sends no
// LeaveMic back.
TEST_F(RoomPrivateMicTest, TheOwnWindowClosedByTheServiceResetsTheButton) {
  Open(kOwnID, 2);
  Room->OnVideoClose(kOwnID, kPrivateSlot);
  EXPECT_EQ(Room->MyVideoPanel(), nullptr);
  EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_-1"));
  EXPECT_FALSE(W->Called("LeaveMic"));
}

// Both cases take the same path and differ in the engine call. Comparing the whole call list shows
// that one click sends that call once and nothing else.
TEST_F(RoomPrivateMicTest, ACloseButtonFreesItsWindowOnce) {
  const struct {
    const char* name;
    uint32_t user;
    QStringList calls;  // what reaches the engine
  } cases[] = {
      {"another user's window stops watching", 42, {"CloseUserVideo 42"}},
      {"the own window leaves the microphone", kOwnID, {"LeaveMic"}},
  };
  for (const auto& c : cases) {
    W->Calls.clear();
    Open(c.user, 2);
    QPointer<TframeAVShow> window = WindowOf(c.user);
    ASSERT_FALSE(window.isNull()) << c.name;
    int closed = 0;
    // The counter is captured by reference and lives for one pass of the loop, so the window has
    // to be destroyed within the pass; RunEvents brings that about.
    QObject::connect(window, &QObject::destroyed, [&closed] { ++closed; });
    window->btnCloseVideo->click();
    RunEvents();
    EXPECT_TRUE(window.isNull()) << c.name;
    EXPECT_EQ(closed, 1) << c.name;
    EXPECT_FALSE(Room->PriMicMng().Holds(static_cast<int>(c.user))) << c.name;
    EXPECT_EQ(W->Calls, c.calls) << c.name;
    EXPECT_EQ(Room->MyVideoPanel(), nullptr) << c.name;
    EXPECT_EQ(MicButtonElement(), QStringLiteral("button_mic_state_-1")) << c.name;
  }
}

// Between the click and its handling, user 42 gets a new window. The late event must be judged by
// the window it came from, since the user ID now leads to the new one.
TEST_F(RoomPrivateMicTest, ACloseButtonPressedAsTheServiceClosesTheWindow) {
  Open(42);
  QPointer<TframeAVShow> window = WindowOf(42);
  window->btnCloseVideo->click();        // its event waits for the event loop
  Room->OnVideoClose(42, kPrivateSlot);  // the service is first
  Open(42);                              // and opens it again at once
  QPointer<TframeAVShow> again = WindowOf(42);
  // Queued calls are delivered before deletes, so the old window still exists when its late event
  // arrives. That is the order this test is about.
  RunEvents();
  EXPECT_TRUE(window.isNull());
  // The old window's late event closes nothing and asks for nothing.
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(again->ShownUserID(), 42);
  EXPECT_FALSE(W->Called("CloseUserVideo 42"));
}

// Four events are checked in turn: a rename changes one window's name, a leaving user loses just
// his own window, and a lost connection or a closing room releases those that remain.
TEST_F(RoomPrivateMicTest, LeavingRenamingLossAndClosingReachTheWindows) {
  Open(42);
  Open(43);
  Open(44);
  QPointer<TframeAVShow> w43 = WindowOf(43);
  QPointer<TframeAVShow> w44 = WindowOf(44);
  Room->OnUserName(43, gbk::encode(QStringLiteral("新名字")).constData(), 1);
  EXPECT_EQ(w43->ShownNickName(), QStringLiteral("新名字"));
  EXPECT_EQ(w43->lblName->text(), QStringLiteral("新名字"));
  Room->OnUserLeave(42);
  EXPECT_FALSE(Room->PriMicMng().Holds(42));
  EXPECT_TRUE(Room->PriMicMng().Holds(43));

  Room->OnDisconnect("", 1);
  EXPECT_EQ(Room->PriMicMng().Count(), 0);
  ProcessDeletes();
  EXPECT_TRUE(w43.isNull());
  EXPECT_TRUE(w44.isNull());

  // Windows can be opened again after a disconnect, which also gives the closing room something to
  // release.
  Open(45);
  QPointer<TframeAVShow> w45 = WindowOf(45);
  Room->close();
  EXPECT_EQ(w45->ShownUserID(), 0);
  // The count is read before ProcessDeletes because the room itself is deleted there, as the last
  // check shows.
  EXPECT_EQ(Room->PriMicMng().Count(), 0);
  ProcessDeletes();
  EXPECT_TRUE(w45.isNull());
  EXPECT_TRUE(Room.isNull());
}

// The signals are emitted by hand, as if the window's own controls had sent them. The chat
// selection is followed, while the request to end hosting reaches no engine call.
TEST_F(RoomPrivateMicTest, PrivateWindowsEventsReachTheChatButOfferNoHostingEnd) {
  Open(42);
  TframeAVShow* window = WindowOf(42);
  emit window->OnSelectUserToChat(42, QStringLiteral("私麦主"));
  EXPECT_EQ(Room->frameChatView->TargetID(), 42);
  emit window->OnCancelMic(42, QStringLiteral("私麦主"));
  EXPECT_FALSE(W->Called("DropFromMic 42"));
}

TEST_F(RoomPrivateMicTest, TheManagementButtonNeedsAnOwnPrivateMicrophone) {
  // The button is enabled by the microphone notice; the own record decides.
  Room->OnMicState(kOwnID, 0, 0, 0, 2);
  W->Me.SetPrivateMic(1);
  Room->frameUserCtr->btnPersonMicmanager->click();
  EXPECT_EQ(Room->PersonMicForm(), nullptr);
  EXPECT_TRUE(PrivateText().contains(QStringLiteral("您没有上私麦，不能查看私麦管理。")));

  // The viewer arrives before the form exists. The room keeps the list itself, so the form made
  // later starts out with this row.
  Viewer(8001, QStringLiteral("看客"));
  OpenForm();
  TfrmPersonMic* form = Room->PersonMicForm();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->parentWidget(), Room.data());
  EXPECT_EQ(FormIDs(), QStringList{"8001"});
  form->hide();
  Room->frameUserCtr->btnPersonMicmanager->click();
  EXPECT_EQ(Room->PersonMicForm(), form);  // made once
  EXPECT_TRUE(form->isVisible());
}

TEST_F(RoomPrivateMicTest, ViewerNoticesKeepTheListAndRefreshTheForm) {
  // Each of these characters takes two bytes in GBK: 1 + 16 * 2 = 33. The stored nick below keeps
  // 1 + 15 * 2 = 31 bytes and ends on a whole character.
  const QString longNick = "a" + QString(16, QChar(0x4E2D));  // 33 bytes
  Viewer(8001, longNick);
  Viewer(8002, QStringLiteral("乙"));
  // A repeated ID adds no second record and leaves the first nick in place, as the count and
  // Viewer(0) show.
  Viewer(8001, QStringLiteral("再来"));  // present already
  const TPersonMicManage& viewers = Room->PersonMicManage();
  ASSERT_EQ(viewers.Count(), 2);
  EXPECT_EQ(viewers.Viewer(0)->NickName.Get(), "a" + QString(15, QChar(0x4E2D)));
  EXPECT_EQ(viewers.Viewer(0)->ViewerExtra, 5);
  EXPECT_EQ(viewers.Viewer(0)->VipKind, 1010);
  EXPECT_LE(viewers.Viewer(0)->ConnectTime.secsTo(QDateTime::currentDateTime()), 5);

  OpenForm();
  Viewer(8003, QStringLiteral("丙"));
  EXPECT_EQ(FormIDs(), (QStringList{"8001", "8002", "8003"}));
  // Removal goes by the ID; the nick may be empty.
  Viewer(8002, "", 0);
  EXPECT_EQ(FormIDs(), (QStringList{"8001", "8003"}));

  // A cut row goes while its record stays; a notice of another kind
  // changes no viewer but fills the form again.
  Room->PersonMicForm()->lvViewers->topLevelItem(0)->setCheckState(0, Qt::Checked);
  Room->PersonMicForm()->btnCut->click();
  EXPECT_EQ(FormIDs(), QStringList{"8003"});
  Viewer(8004, QStringLiteral("丁"), 2);
  // The two records are 8001 and 8003: 8002 was removed by its notice and 8004 was never added.
  EXPECT_EQ(viewers.Count(), 2);
  EXPECT_EQ(FormIDs(), (QStringList{"8001", "8003"}));

  Room->OnUserLeave(8003);
  EXPECT_EQ(FormIDs(), QStringList{"8001"});
  Room->OnDisconnect("", 1);
  EXPECT_EQ(viewers.Count(), 0);
  EXPECT_TRUE(FormIDs().isEmpty());
}

// Rows 0, 1 and 3 are checked, and the calls come in the order 3, 1, 0. Working upwards keeps the
// indexes of the rows still to be visited valid while cut rows are removed.
TEST_F(RoomPrivateMicTest, CuttingThreeCheckedViewersAsksTheEngineLastRowFirst) {
  for (uint32_t id : {8001u, 8002u, 8003u, 8004u}) Viewer(id, QStringLiteral("看客"));
  OpenForm();
  QTreeWidget* list = Room->PersonMicForm()->lvViewers;
  for (int row : {0, 1, 3}) list->topLevelItem(row)->setCheckState(0, Qt::Checked);
  W->Calls.clear();
  Room->PersonMicForm()->btnCut->click();
  EXPECT_EQ(W->Calls, (QStringList{"CutMicViewer 8004", "CutMicViewer 8002", "CutMicViewer 8001"}));
  EXPECT_EQ(FormIDs(), QStringList{"8003"});
}

TEST_F(RoomPrivateMicTest, MenuItemsAndLinksAskForPrivateVideos) {
  W->Me.SetRole(50);
  AddUser(31, QStringLiteral("私麦主"), 1, 3);
  Room->pnlUserList->ShowUser(31);
  Room->popUserListPopup();
  auto item = [&](const char* name) { return Room->popUserList->findChild<QAction*>(name); };
  EXPECT_EQ(item("miReqMic")->text(), QStringLiteral("私麦视频连接"));
  EXPECT_EQ(item("miCancelPriMic")->text(), QStringLiteral("取消私麦主持"));
  EXPECT_EQ(item("miAddVIPMic")->text(), QStringLiteral("邀请VIP私麦"));
  EXPECT_TRUE(item("miCancelPriMic")->isEnabled());
  W->Calls.clear();
  item("miReqMic")->trigger();
  item("miCancelPriMic")->trigger();
  item("miAddVIPMic")->trigger();  // already on a VIP private microphone
  // Three items were triggered but two calls are expected: the invitation is dropped while the
  // user is on kind 3. Once the notice below moves him to kind 2, the same item sends the
  // invitation.
  EXPECT_EQ(W->Calls, (QStringList{"RequestPrivateVideo 31", "DropFromMic 31"}));
  Room->OnMicState(31, 0, 0, 0, 2);
  item("miAddVIPMic")->trigger();
  EXPECT_EQ(W->Calls.last(), "InviteToMic 3 31");

  // Of five links three lead to a request. The prefix is matched without regard to case, "mic1:"
  // works as well, and the number before the underscore is the user. The own ID and 0 are passed
  // over.
  W->Calls.clear();
  Room->LinkSelected("mic:40_2");
  Room->LinkSelected("MIC:41_2");
  Room->LinkSelected(QStringLiteral("mic:%1_2").arg(kOwnID));
  Room->LinkSelected("mic:0_2");
  Room->LinkSelected("mic1:42_9");
  EXPECT_EQ(W->Calls, (QStringList{"RequestPrivateVideo 40", "RequestPrivateVideo 41",
                                   "RequestPrivateVideo 42"}));
}

// Fills the room with the own window, three others and an open viewer form, then keeps both
// pictures. Only the size of the room's picture and the success of keeping them are checked, not
// the pixels.
TEST_F(RoomPrivateMicTest, GrabOfARoomWithPrivateWindows) {
  TTestModule module;
  Room->resize(1008, 720);
  Open(kOwnID, 2, QStringLiteral("小王"));
  Open(42, 3, QStringLiteral("私麦甲"));
  Open(43, 4, QStringLiteral("私麦乙"));
  Open(44, 2, QStringLiteral("私麦丙"));
  Viewer(8001, QStringLiteral("看客一"));
  Viewer(8002, QStringLiteral("看客二"), 1, 100);
  OpenForm();
  const QImage shot = Room->grab().toImage();
  EXPECT_EQ(shot.size(), QSize(1008, 720));
  EXPECT_TRUE(testpaths::KeepPicture(shot, "frmroomprivate.png"));
  EXPECT_TRUE(
      testpaths::KeepPicture(Room->PersonMicForm()->grab().toImage(), "frmroompersonmic.png"));
}
