// The whole system as a user meets it: two users meet in a room, take
// its microphones and watch each other.

#include "e2efixture.h"

using namespace e2e;

namespace {

TEST_F(EndToEnd, TwoUsersMeetInARoomAndTheSameAccountCannotLogInTwiceOnOneMachine) {
  TClient bob("bob", Service, Runtime.path());
  ASSERT_NO_FATAL_FAILURE(LogIn(bob, "bob", "bob123"));
  ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(bob));
  ASSERT_TRUE(bob.Out().WaitFor(QString::fromUtf8("进入房间"), kStepMs))
      << bob.Out().Output().toStdString();
  ASSERT_TRUE(WaitForDrawing(kRoomNickname, 20, kStepMs));
  const QImage bobsRoom = X.Screenshot();

  TClient alice("alice", Service, Runtime.path());
  ASSERT_NO_FATAL_FAILURE(LogIn(alice, "alice", "alice123"));
  ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(alice));
  ASSERT_TRUE(alice.Out().WaitFor(QString::fromUtf8("爱丽丝(10005)"), kStepMs))
      << alice.Out().Output().toStdString();
  // Bob sees Alice come in.
  ASSERT_TRUE(bob.Out().WaitFor(QString::fromUtf8("爱丽丝(10005)"), kStepMs))
      << bob.Out().Output().toStdString();
  // Alice's room window is the one in front once her nickname shows.
  ASSERT_TRUE(WaitForChange(bobsRoom, kRoomNickname, 20, kStepMs));
  Shot("room-alice");

  const qsizetype before = bob.Out().Mark();
  const QImage unfocused = X.Screenshot();
  X.Click(kChatInput.x(), kChatInput.y());
  // The input has the keyboard once its caret shows.
  ASSERT_TRUE(WaitForChange(unfocused, kChatCaret, 1, kStepMs, 1));
  X.Type("hello bob from alice 42");
  // A registered user may speak ten seconds after coming in: Alice presses
  // Enter again until the line goes (the room says why it did not).
  QDeadlineTimer speaking(kStepMs);
  bool arrived = false;
  while (!arrived && !speaking.hasExpired()) {
    X.Key("Return");
    arrived = bob.Out().WaitFor("hello bob from alice 42", 1000, before);
  }
  ASSERT_TRUE(arrived) << bob.Out().Output().mid(before).toStdString();
  // The line reached Bob as Alice's.
  const QString received = bob.Out().Output().mid(before);
  const qsizetype at = received.indexOf("hello bob from alice 42");
  const qsizetype lineStart = received.lastIndexOf('\n', at) + 1;
  EXPECT_TRUE(received.mid(lineStart, at - lineStart).contains(QString::fromUtf8("爱丽丝")))
      << received.toStdString();
  Shot("room-line");

  // The same account a second time on this machine: the service accepts
  // the password, the machine refuses the second copy.
  TClient again("alice-again", Service, Runtime.path());
  ASSERT_NO_FATAL_FAILURE(LogIn(again, "alice", "alice123"));
  ASSERT_TRUE(again.Out().WaitFor("window shown: QMessageBox", kStepMs))
      << again.Out().Output().toStdString();
  EXPECT_EQ(FirstLineWith(again.Out().Output(), "window shown: QMessageBox"),
            QString::fromUtf8(
                "window shown: QMessageBox \"\" \"提示\" \"该用户号已经在本机上登录了！\""));
  // The error box over the login window, with its red error sign.
  EXPECT_TRUE(WaitForRed(kRefusalSign, 50, kStepMs));
  Shot("second-login");
  EXPECT_TRUE(again.Out().Running());
  EXPECT_FALSE(again.Out().Output().contains("window shown: TfrmHall"));
  EXPECT_TRUE(bob.Out().Running());
  EXPECT_TRUE(alice.Out().Running());
}

}  // namespace

namespace {

// Where the room window puts the video of its first public panel on a
// 1280x1024 screen, the spectrum bars over its lower left corner, and the
// microphone button under the three panels.
const QRect kFirstVideo(139, 226, 238, 158);
const QRect kFirstSpectrum(140, 364, 70, 20);
constexpr QPoint kMicButton(209, 826);

// Pixels of Area in the bright colours of the spectrum's bars (green to
// red), which the test picture (a white ball on black) never shows.
int BarPixels(const QImage& shot, const QRect& area) {
  int bars = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = QColor::fromRgb(shot.pixel(x, y));
      bars += c.hsvSaturation() > 150 && c.value() > 150 && c.hsvHue() <= 130 ? 1 : 0;
    }
  return bars;
}

}  // namespace

class RoomMediaEndToEnd : public TwoUsersEndToEnd {
 protected:
  void MeetInTheRoom() {
    ASSERT_NO_FATAL_FAILURE(TwoUsersEndToEnd::MeetInTheRoom());
    ASSERT_TRUE(WaitForDrawing(kFirstVideo, 1000, kStepMs, &BobsScreen->X));
  }
};

TEST_F(RoomMediaEndToEnd, AUserOnThePublicMicrophoneIsSeenAndHeardInTheRoom) {
  ASSERT_NO_FATAL_FAILURE(MeetInTheRoom());
  TScreen& bobsScreen = *BobsScreen;
  TXDisplay& bobsX = bobsScreen.X;
  TClient& bob = *Bob;
  TClient& alice = *Alice;
  const QImage idle = bobsX.Screenshot();
  Shot("video-1-idle", &bobsScreen);

  // Alice opens the microphone menu and takes the public microphone: its
  // first item.
  const QImage beforeMenu = X.Screenshot();
  X.Click(kMicButton.x(), kMicButton.y());
  // The menu opens at the pointer, below it on this screen.
  const QRect below =
      QRect(kMicButton.x(), kMicButton.y() + 2, 400, 400).intersected(beforeMenu.rect());
  ASSERT_TRUE(WaitForChange(beforeMenu, below, 200, kStepMs));
  QTest::qWait(300);  // the menu has finished drawing
  const QImage withMenu = X.Screenshot();
  Shot("video-2-menu");
  const QRect menu = ChangedBox(beforeMenu, withMenu, below);
  ASSERT_GT(menu.height(), 50);
  X.Click(menu.center().x(), menu.top() + menu.height() / 10);

  // Bob's first panel leaves its idle picture for Alice's moving one, with
  // the sound's spectrum over it.
  QDeadlineTimer seen(kStepMs);
  while (SameShare(bobsX.Screenshot(), idle, kFirstVideo) > 0.5 && !seen.hasExpired())
    QTest::qWait(100);
  const QImage first = bobsX.Screenshot();
  Shot("video-3-shown", &bobsScreen);
  EXPECT_LT(SameShare(first, idle, kFirstVideo), 0.5);
  EXPECT_TRUE(WaitForChange(first, kFirstVideo, 50, kStepMs, 2, &bobsX));
  QDeadlineTimer heard(kStepMs);
  QImage spectrum = bobsX.Screenshot();
  while (BarPixels(spectrum, kFirstSpectrum) < 100 && !heard.hasExpired()) {
    QTest::qWait(50);
    spectrum = bobsX.Screenshot();
  }
  spectrum.save(ShotFolder() + "/video-4-spectrum.png");
  EXPECT_GE(BarPixels(spectrum, kFirstSpectrum), 100);
  // Alice sees herself in her own first panel.
  Shot("video-5-own");

  // Alice leaves the microphone (the menu's last item): Bob's panel goes
  // back to its idle picture.
  const QImage beforeLeaving = X.Screenshot();
  X.Click(kMicButton.x(), kMicButton.y());
  ASSERT_TRUE(WaitForChange(beforeLeaving, below, 200, kStepMs));
  QTest::qWait(300);
  const QRect leaveMenu = ChangedBox(beforeLeaving, X.Screenshot(), below);
  X.Click(leaveMenu.center().x(), leaveMenu.bottom() - leaveMenu.height() / 10);
  QDeadlineTimer back(kStepMs);
  while (SameShare(bobsX.Screenshot(), idle, kFirstVideo) < 0.98 && !back.hasExpired())
    QTest::qWait(100);
  Shot("video-6-idle-again", &bobsScreen);
  EXPECT_GE(SameShare(bobsX.Screenshot(), idle, kFirstVideo), 0.98);
  EXPECT_TRUE(bob.Out().Running());
  EXPECT_TRUE(alice.Out().Running());
}

namespace {

// Where a room window on a 1280x1024 screen puts the first private
// microphone window (inside the room, right of the public panels), the
// second row of its user list, and the private microphone button of its bar.
const QRect kFirstPrivateVideo(390, 262, 232, 150);
constexpr QPoint kSecondUserRow(993, 259);
constexpr QPoint kPrivateMicButton(328, 826);
// The form of the own private microphone's viewers, over the room's middle.
const QRect kViewerForm(448, 324, 364, 301);

// The share of Area's pixels (every second one) that are nearly black.
double DarkShare(const QImage& shot, const QRect& area) {
  int dark = 0, all = 0;
  for (int y = area.top(); y <= area.bottom(); y += 2)
    for (int x = area.left(); x <= area.right(); x += 2, ++all)
      dark += qGray(shot.pixel(x, y)) < 30 ? 1 : 0;
  return all ? double(dark) / all : 0;
}

// A point on item Index of a menu of Count items of one height.
QPoint MenuItem(const QRect& menu, int index, int count) {
  return {menu.left() + 60, menu.top() + menu.height() * (2 * index + 1) / (2 * count)};
}

}  // namespace

TEST_F(RoomMediaEndToEnd, AViewerWatchesAPrivateMicrophoneUntilItsOwnerCutsHim) {
  ASSERT_NO_FATAL_FAILURE(MeetInTheRoom());
  TScreen& bobsScreen = *BobsScreen;
  TXDisplay& bobsX = bobsScreen.X;
  TClient& bob = *Bob;
  TClient& alice = *Alice;

  // Alice opens a private microphone anybody may watch: the menu's second
  // item.
  const QRect micMenu = OpenedMenu(X, kMicButton, false);
  ASSERT_GT(micMenu.height(), 50);
  const QPoint privateItem = MenuItem(micMenu, 1, 5);
  X.Click(privateItem.x(), privateItem.y());
  Shot("private-1-alice-on");

  // Bob asks to watch her from his user list's menu: its last item for a
  // user of his rank, "私麦视频连接".
  QTest::qWait(1000);  // Alice's state has reached Bob's list
  const QImage beforeWindow = bobsX.Screenshot();
  const QRect userMenu = OpenedMenu(bobsX, kSecondUserRow, true);
  Shot("private-2-bob-menu", &bobsScreen);
  ASSERT_GT(userMenu.height(), 50);
  const QPoint watchItem = MenuItem(userMenu, 5, 6);
  bobsX.Click(watchItem.x(), watchItem.y());

  // Alice's floating window opens in Bob's room, and her moving picture (a
  // white ball on black) comes into it.
  QDeadlineTimer opened(kStepMs);
  while (DarkShare(bobsX.Screenshot(), kFirstPrivateVideo) < 0.6 && !opened.hasExpired())
    QTest::qWait(100);
  const QImage watching = bobsX.Screenshot();
  Shot("private-3-bob-watches", &bobsScreen);
  EXPECT_GE(DarkShare(watching, kFirstPrivateVideo), 0.6);
  EXPECT_LT(SameShare(watching, beforeWindow, kFirstPrivateVideo), 0.5);
  EXPECT_TRUE(WaitForChange(watching, kFirstPrivateVideo, 50, kStepMs, 2, &bobsX));

  // Alice opens her private microphone's viewers, checks Bob's row and
  // cuts him.
  const QImage beforeForm = X.Screenshot();
  X.Click(kPrivateMicButton.x(), kPrivateMicButton.y());
  ASSERT_TRUE(WaitForChange(beforeForm, QRect(300, 250, 680, 500), 2000, kStepMs));
  QTest::qWait(300);
  const QImage withForm = X.Screenshot();
  Shot("private-4-alice-viewers");
  const QRect form = kViewerForm;
  EXPECT_LT(SameShare(withForm, beforeForm, form), 0.5);
  // The first row's check box, under the list's header, then "断开".
  X.Click(form.left() + 20, form.top() + 64);
  QTest::qWait(300);
  Shot("private-5-alice-checked");
  const qsizetype beforeCut = bob.Out().Mark();
  X.Click(form.left() + 314, form.top() + 276);

  // Bob is told, and his window of Alice closes.
  EXPECT_TRUE(bob.Out().WaitFor(QString::fromUtf8("主动断开了您的私麦连接。"), kStepMs, beforeCut))
      << bob.Out().Output().mid(beforeCut).toStdString();
  QDeadlineTimer closed(kStepMs);
  while (SameShare(bobsX.Screenshot(), beforeWindow, kFirstPrivateVideo) < 0.98 &&
         !closed.hasExpired())
    QTest::qWait(100);
  Shot("private-6-bob-cut", &bobsScreen);
  EXPECT_GE(SameShare(bobsX.Screenshot(), beforeWindow, kFirstPrivateVideo), 0.98);
  EXPECT_TRUE(bob.Out().Running());
  EXPECT_TRUE(alice.Out().Running());
}
