// The video panel: what it shows empty and showing, what its buttons and
// clicks raise, its snapshots, badges, toolbar and floating moves.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <vector>

#include "app/resdll.h"
#include "media/frameavshow.h"
#include "media/spectrumpanel.h"
#include "mediatestsupport.h"
#include "platform/mediax/avengine.h"

using mediatest::kNoRelayAddress;
using mediatest::kNoRelayPort;

namespace {

// The fields keep the order of StartShow's arguments. Calls name just the ones they change, as in
// {.id = 7}, and must name them in this order, as C++ demands for such initializers. Unchanged, it
// is another user's show on the public microphone.
struct TShow {
  bool own = false;
  int id = 12345;
  QString nick = QStringLiteral("小白");
  int kind = 1;
  uint16_t role = 1;
  uint16_t vip = 100;
};

// The relay address and port are placeholders of the test support, the same for each show.
void Start(TframeAVShow& panel, const TShow& s = {}) {
  panel.StartShow(s.own, s.id, s.nick, s.kind, s.role, s.vip, kNoRelayAddress, kNoRelayPort);
}

// The four buttons that appear and vanish with the show. The close button is left out because it
// depends on whether the panel floats.
QList<QToolButton*> FourToolButtons(const TframeAVShow& p) {
  return {p.btnZoomIn, p.btnVideoSwitch, p.btnAudioSwitch, p.btnCaptureVideo};
}

// Builds the event by hand, because a drag here needs modifiers and a pointer that travels away
// from local. globalShift is added to the local and the global point alike, so the two stay in
// agreement.
void Send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint globalShift = QPoint()) {
  const QPoint global = target->mapToGlobal(local) + globalShift;
  // Qt reports no single button for a move. The button held down shows just in buttons.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(local + globalShift), QPointF(global), button, buttons,
                    modifiers);
  // Delivered directly, so the handlers have finished when this returns and the caller can check
  // the result at once.
  QApplication::sendEvent(target, &event);
}

// A press at local, a move of delta with the button down, a release.
void Drag(QWidget* part, QPoint local, QPoint delta,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The move still carries the left button as held, while the release carries none, since buttons
  // is the state after the event.
  Send(part, QEvent::MouseButtonPress, local, Qt::LeftButton, modifiers);
  Send(part, QEvent::MouseMove, local, Qt::LeftButton, modifiers, delta);
  Send(part, QEvent::MouseButtonRelease, local, Qt::NoButton, modifiers, delta);
}

void RunPosted() {
  // Two calls in this order: the first runs posted work, which may itself call deleteLater, and
  // the second carries out the deletions. Outside an event loop the first does not do that, so
  // they must be asked for by type.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

// In these rows the roles 49, 50, 100 and 200 win over the kind. With other roles a kind such as
// 1030 or 2025 is shown, and a kind like 100 or 2500 leaves the role's own picture.
TEST(VideoPanelRules, BadgePictureByRoleAndVipKind) {
  struct Case {
    const char* name;
    uint16_t role, vip;
    int code;
  } cases[] = {
      {"host with the owner role", 50, 2010, 50},
      {"VIP with the room manager role", 30, 1030, 1030},
      {"registered user", 1, 100, 1},
      {"city lord over a VIP kind", 100, 1050, 100},
      {"city queen over a host kind", 200, 2030, 200},
      {"vice owner over a host kind", 49, 2012, 49},
      {"star host keeps the host kind", 1, 2025, 2025},
      {"little guest VIP", 1, 1090, 1090},
      {"agent kind is of neither family", 25, 2500, 25},
      {"site master with a VIP kind", 255, 1060, 1060},
  };
  // Stands in for the program's folder, from which the expected picture path is built. Nothing is
  // put into it: the file name is worked out whether or not the file exists.
  mediatest::TProgramFolder folder;
  for (const Case& c : cases) {
    EXPECT_EQ(BadgePictureCode(c.role, c.vip), c.code) << c.name;
    EXPECT_EQ(BadgePictureFile(c.role, c.vip),
              folder.Path() + QStringLiteral("Dat/%1.gif").arg(c.code))
        << c.name;
  }
}

// A name is the user's ID and a three-digit number. With 12345002.bmp present the three calls give
// 001, 003 and 004: the taken number is passed over and the count goes on from there.
TEST(VideoPanelSnapshots, NamesCountUpAndSkipFilesThatExist) {
  struct Case {
    const char* name;
    QStringList existing;
    QStringList expected;
  } cases[] = {
      {"first three", {}, {"12345001.bmp", "12345002.bmp", "12345003.bmp"}},
      {"the second taken", {"12345002.bmp"}, {"12345001.bmp", "12345003.bmp", "12345004.bmp"}},
      {"the first two taken",
       {"12345001.bmp", "12345002.bmp"},
       {"12345003.bmp", "12345004.bmp", "12345005.bmp"}},
      {"another user's file changes nothing",
       {"54321001.bmp"},
       {"12345001.bmp", "12345002.bmp", "12345003.bmp"}},
  };
  for (const Case& c : cases) {
    mediatest::TProgramFolder folder;
    const QString capture = folder.Path() + "Users/alice/capture";
    ASSERT_TRUE(QDir().mkpath(capture));
    for (const QString& name : c.existing) {
      // Empty files will do, since it is the name that takes up the number and not the content.
      QFile file(capture + "/" + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TframeAVShow panel;
    panel.SetAccount(QStringLiteral("alice"));
    Start(panel, {.id = 12345});
    EXPECT_EQ(panel.CaptureFolder(), capture) << c.name;
    QStringList made;
    // No file is written between the calls, so the numbers rise because the panel counts, not
    // because it finds its own files.
    for (int i = 0; i < 3; ++i) made << QFileInfo(panel.NextCaptureFile()).fileName();
    EXPECT_EQ(made, c.expected) << c.name;
  }
}

TEST(VideoPanelSnapshots, TheFolderIsMadeAndTheAccountReadAtEachSnapshot) {
  mediatest::TProgramFolder folder;
  QString account = QStringLiteral("10001");
  TframeAVShow panel;
  // The source is a function holding the variable by reference, so changing account below is seen
  // at the next snapshot without telling the panel.
  panel.SetAccountSource([&account] { return account; });
  Start(panel, {.id = 7});
  // The ID is not padded, just the number after it: user 7 gives 7001.
  EXPECT_EQ(panel.NextCaptureFile(), folder.Path() + "Users/10001/capture/7001.bmp");
  EXPECT_TRUE(QFileInfo(folder.Path() + "Users/10001/capture").isDir());
  account = QStringLiteral("10002");
  // The folder changes with the account, but the count belongs to the panel and goes on: 7002,
  // although the new folder is empty.
  EXPECT_EQ(panel.NextCaptureFile(), folder.Path() + "Users/10002/capture/7002.bmp");
}

TEST(VideoPanelSnapshots, NoPictureNoEvent) {
  mediatest::TProgramFolder folder;
  TframeAVShow panel;
  panel.SetAccount(QStringLiteral("alice"));
  Start(panel);
  QSignalSpy captured(&panel, &TframeAVShow::OnCaptureVideo);
  panel.btnCaptureVideo->click();  // nothing on screen yet: the control saves nothing
  EXPECT_EQ(captured.count(), 0);
  // The number is used up even though no picture was saved, so the next attempt gets a new one.
  EXPECT_EQ(panel.CaptureCount(), 1);
}

TEST(VideoPanel, EmptyShowingAndEmptyAgain) {
  mediatest::TProgramFolder folder;
  ASSERT_TRUE(QDir().mkpath(folder.Path() + "Dat"));
  ASSERT_TRUE(
      QFile::copy(testpaths::SourceDir() + "data/Dat/50.gif", folder.Path() + "Dat/50.gif"));
  TframeAVShow panel;
  panel.resize(242, 206);

  // Run on the new panel and again after StopShow, so stopping must bring back the whole of the
  // first state. The text passed in tells which of the two failed.
  auto expectEmpty = [&panel](const char* when) {
    EXPECT_EQ(panel.ShownUserID(), 0) << when;
    EXPECT_EQ(panel.ShownMicKind(), -1) << when;
    EXPECT_FALSE(panel.imgVideoBack->isHidden()) << when;
    EXPECT_TRUE(panel.imgFlash->isHidden()) << when;
    EXPECT_TRUE(panel.pnlSpectrum->isHidden()) << when;
    EXPECT_TRUE(panel.pnlVideoTop->isHidden()) << when;
    EXPECT_EQ(panel.lblName->text(), "") << when;
    EXPECT_FALSE(panel.btnGift1->isEnabled()) << when;
    EXPECT_FALSE(panel.btnGift2->isEnabled()) << when;
    for (QToolButton* b : FourToolButtons(panel)) EXPECT_TRUE(b->isHidden()) << when;
    EXPECT_TRUE(panel.btnCloseVideo->isHidden()) << when;
    EXPECT_FALSE(panel.Timer1->isActive()) << when;
    // The badge may be a movie or a still picture, so it counts as empty just when it has neither.
    EXPECT_TRUE(panel.imgGif->pixmap().isNull() && !panel.imgGif->movie()) << when;
    EXPECT_FALSE(panel.avngn->IsOpen()) << when;
  };
  expectEmpty("created");

  panel.SetMediaTicket(QByteArray(24, 'k'));
  // Role 50 wins over the kind 2010, so the badge is Dat/50.gif, the file copied above.
  Start(panel, {.id = 888, .nick = QStringLiteral("主持人"), .kind = 1, .role = 50, .vip = 2010});
  EXPECT_EQ(panel.ShownUserID(), 888);
  EXPECT_EQ(panel.ShownNickName(), QStringLiteral("主持人"));
  EXPECT_EQ(panel.ShownMicKind(), 1);
  EXPECT_EQ(panel.lblName->text(), QStringLiteral("主持人"));
  EXPECT_TRUE(panel.imgVideoBack->isHidden());
  EXPECT_FALSE(panel.imgFlash->isHidden());
  for (QToolButton* b : FourToolButtons(panel)) EXPECT_FALSE(b->isHidden());
  EXPECT_TRUE(panel.btnCloseVideo->isHidden());  // not floating
  EXPECT_TRUE(panel.btnGift1->isEnabled());
  EXPECT_TRUE(panel.btnGift2->isEnabled());
  EXPECT_TRUE(panel.Timer1->isActive());
  // Half a second between ticks; each tick looks where the pointer is and shows or hides the tool
  // bar.
  EXPECT_EQ(panel.Timer1->interval(), 500);
  EXPECT_TRUE(panel.avngn->IsOpen());
  EXPECT_TRUE(panel.VideoOn());
  EXPECT_TRUE(panel.imgGif->movie() || !panel.imgGif->pixmap().isNull());  // Dat/50.gif

  panel.StopShow();
  expectEmpty("stopped");

  // Without a badge file the badge stays empty.
  Start(panel, {.role = 1, .vip = 1030});
  // Kind 1030 asks for Dat/1030.gif, which this folder does not have. The badge of the earlier
  // show must not stay in its place either.
  EXPECT_TRUE(panel.imgGif->pixmap().isNull() && !panel.imgGif->movie());
}

TEST(VideoPanel, IdleAndWaitingPicturesComeFromTheResourceLibrary) {
  TResDLL resources(testpaths::ProgramDir() + LibraryFileName("Dorvane"));
  ASSERT_TRUE(resources.IsLoaded());
  TframeAVShow panel;
  panel.LoadPictures(&resources);
  ASSERT_TRUE(panel.imgVideoBack->movie());
  ASSERT_TRUE(panel.imgFlash->movie());
  // More than one frame proves that the animation itself was read and not just its first picture.
  EXPECT_GT(panel.imgVideoBack->movie()->frameCount(), 1);
  EXPECT_GT(panel.imgFlash->movie()->frameCount(), 1);
  EXPECT_TRUE(panel.imgVideoBack->hasScaledContents());
  EXPECT_TRUE(panel.imgFlash->hasScaledContents());
  // Only the picture that is seen plays.
  EXPECT_EQ(panel.imgVideoBack->movie()->state(), QMovie::Running);
  EXPECT_EQ(panel.imgFlash->movie()->state(), QMovie::Paused);
  Start(panel);
  // The covered movie is paused rather than stopped, so it keeps its place and goes on from there
  // when it is uncovered.
  EXPECT_EQ(panel.imgVideoBack->movie()->state(), QMovie::Paused);
  EXPECT_EQ(panel.imgFlash->movie()->state(), QMovie::Running);
  panel.StopShow();
  EXPECT_EQ(panel.imgVideoBack->movie()->state(), QMovie::Running);
  EXPECT_EQ(panel.imgFlash->movie()->state(), QMovie::Paused);
}

TEST(VideoPanel, AudioSwitchOfTheOwnAndOfAnotherStream) {
  struct Case {
    const char* name;
    bool own;
    // A pressed button means that the sound is off, so the two values are opposites in both rows.
    bool audioFirst, pressedFirst;
  } cases[] = {
      {"own stream starts silent", true, false, true},
      {"another user's stream is heard", false, true, false},
  };
  for (const Case& c : cases) {
    TframeAVShow panel;
    Start(panel, {.own = c.own});
    EXPECT_EQ(panel.avngn->AudioOn(), c.audioFirst) << c.name;
    EXPECT_EQ(panel.AudioOn(), c.audioFirst) << c.name;
    EXPECT_EQ(panel.btnAudioSwitch->isChecked(), c.pressedFirst) << c.name;
    // Sound and button must change together, in the control as well as in the panel.
    panel.btnAudioSwitch->click();
    EXPECT_EQ(panel.avngn->AudioOn(), !c.audioFirst) << c.name;
    EXPECT_EQ(panel.btnAudioSwitch->isChecked(), !c.pressedFirst) << c.name;
    // Turning the sound on does not show the bars by itself. They wait for spectrum data.
    EXPECT_TRUE(panel.pnlSpectrum->isHidden()) << c.name;
  }
}

TEST(VideoPanel, VideoSwitchShowsTheIdlePictureWhileOff) {
  TframeAVShow panel;
  Start(panel);
  // Switching off must reach the control as well as the panel's own state, and the idle picture
  // covers the video until it is switched on again.
  panel.btnVideoSwitch->click();
  EXPECT_FALSE(panel.VideoOn());
  EXPECT_FALSE(panel.avngn->VideoOn());
  EXPECT_FALSE(panel.imgVideoBack->isHidden());
  panel.btnVideoSwitch->click();
  EXPECT_TRUE(panel.VideoOn());
  EXPECT_TRUE(panel.avngn->VideoOn());
  EXPECT_TRUE(panel.imgVideoBack->isHidden());
}

TEST(VideoPanel, FirstPictureRunsAfterTheControlsEventAndPlacesTheSpectrum) {
  TframeAVShow panel;
  panel.resize(242, 206);
  Start(panel);
  // Raised by hand in place of the control, so no stream is needed. The panel posts its reaction,
  // which is why the waiting picture is still there on the next line.
  emit panel.avngn->OnVideoOut(panel.avngn);
  EXPECT_FALSE(panel.imgFlash->isHidden());  // not yet: posted
  RunPosted();
  EXPECT_TRUE(panel.imgFlash->isHidden());
  EXPECT_TRUE(panel.imgVideoBack->isHidden());
  const QRect video = panel.avngn->geometry();
  // The bars are 70 by 20, set 2 in from the left and 2 above the lower edge of the video.
  // QRect::bottom() is the last row inside, hence the 1 added: a video covering rows 0 to 119 has
  // its edge at 120, and the bars start at 98.
  EXPECT_EQ(panel.pnlSpectrum->geometry(),
            QRect(video.left() + 2, video.bottom() + 1 - 2 - 20, 70, 20));

  // A first picture announced just before the panel stopped is dropped.
  emit panel.avngn->OnVideoOut(panel.avngn);
  // The reaction is already waiting when the show ends. If it still ran, it would hide the idle
  // picture that StopShow has just put back.
  panel.StopShow();
  RunPosted();
  EXPECT_FALSE(panel.imgVideoBack->isHidden());
}

TEST(VideoPanel, AllZeroSpectrumLeavesTheBarsHidden) {
  TframeAVShow panel;
  Start(panel);
  // The 32 values are 16 pairs of a real and an imaginary part, one after the other.
  std::vector<int16_t> data(32, 0);
  panel.avngnFFTOut(data.data(), int32_t(data.size()));
  EXPECT_TRUE(panel.pnlSpectrum->isHidden());
  // Place 5 is the second value of pair 2, as 2 * 2 + 1 = 5. The real part stays 0, so a bar drawn
  // from real parts alone would stay empty here.
  data[5] = 40;
  panel.avngnFFTOut(data.data(), int32_t(data.size()));
  EXPECT_FALSE(panel.pnlSpectrum->isHidden());
  EXPECT_EQ(panel.pnlSpectrum->Bar(2), 40);  // the imaginary part of pair 2
}

TEST(VideoPanel, ToolBarFollowsThePointerEveryTick) {
  TframeAVShow panel;
  panel.resize(242, 206);
  panel.show();
  Start(panel);
  const QPoint origin = panel.mapToGlobal(QPoint(0, 0));
  QPoint pointer;
  // The lambda reads pointer by reference, so the loop moves the pretended pointer simply by
  // setting the variable.
  panel.SetCursorSource([&pointer] { return pointer; });
  struct Case {
    const char* name;
    // The left and top edges do not count as inside, while the last column and row do: across a
    // width of 242, x = 0 is out, 241 is in and 242 is out.
    QPoint at;
    bool shown;
  } cases[] = {
      {"inside", origin + QPoint(100, 100), true},
      {"on the left edge", origin + QPoint(0, 100), false},
      {"on the top edge", origin + QPoint(100, 0), false},
      {"just inside the bottom right", origin + QPoint(241, 205), true},
      {"right of the panel", origin + QPoint(242, 100), false},
      {"far away", origin + QPoint(-500, -500), false},
  };
  for (const Case& c : cases) {
    pointer = c.at;
    // The tick is called directly, so the test does not wait for the timer.
    panel.Timer1Timer();
    EXPECT_EQ(!panel.pnlVideoTop->isHidden(), c.shown) << c.name;
    if (c.shown) {
      const QRect video = panel.avngn->geometry();
      // The bar lies along the top of the video, as wide as the video and 24 high.
      EXPECT_EQ(panel.pnlVideoTop->geometry(), QRect(video.topLeft(), QSize(video.width(), 24)))
          << c.name;
    }
  }
  // The real pointer, moved onto the panel, works as well.
  panel.SetCursorSource(nullptr);
  QCursor::setPos(origin + QPoint(120, 90));
  // Some platforms do not let a program move the pointer. There the check is skipped rather than
  // failed.
  if (QCursor::pos() == origin + QPoint(120, 90)) {
    panel.Timer1Timer();
    EXPECT_FALSE(panel.pnlVideoTop->isHidden());
  }
  // An empty panel never shows it.
  panel.StopShow();
  pointer = origin + QPoint(100, 100);
  // The source was taken away above, so it is set again, pointing well inside the panel. What
  // keeps the bar hidden is then the missing show.
  panel.SetCursorSource([&pointer] { return pointer; });
  panel.Timer1Timer();
  EXPECT_TRUE(panel.pnlVideoTop->isHidden());
}

TEST(VideoPanel, ClickOnTheNameOrTheVideoSelectsTheUserInOrder) {
  TframeAVShow panel;
  panel.resize(242, 206);
  // All three signals write into one list, so their order among each other is checked and not just
  // their number.
  std::vector<QString> raised;
  auto record = [&raised](const char* what) {
    // what is copied because the lambda outlives the call to record. The list is held by reference
    // so that the entries reach the test.
    return [&raised, what](int id, const QString& nick) {
      raised.push_back(QStringLiteral("%1 %2 %3").arg(what).arg(id).arg(nick));
    };
  };
  QObject::connect(&panel, &TframeAVShow::OnSelectUserToChat, record("chat"));
  QObject::connect(&panel, &TframeAVShow::OnSelectUserToGift, record("gift"));
  QObject::connect(&panel, &TframeAVShow::OnFindUserInUserList, record("find"));

  // A click on an empty panel still raises the three events, with ID 0 and an empty name, which
  // leaves the blank at the end of each text.
  QTest::mouseClick(panel.avngn, Qt::LeftButton);  // empty: ID 0
  EXPECT_EQ(raised, (std::vector<QString>{"chat 0 ", "gift 0 ", "find 0 "}));
  raised.clear();
  Start(panel, {.id = 42, .nick = QStringLiteral("阿明")});
  QTest::mouseClick(panel.lblName, Qt::LeftButton);
  QTest::mouseClick(panel.avngn, Qt::LeftButton);
  const std::vector<QString> once = {"chat 42 阿明", "gift 42 阿明", "find 42 阿明"};
  std::vector<QString> twice = once;
  // One click on the name and one on the video must give the same three events, so the expected
  // list is the single one twice over.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(raised, twice);
}

TEST(VideoPanel, GiftButtons) {
  TframeAVShow panel;
  panel.resize(242, 206);
  panel.show();
  Start(panel, {.id = 77});
  QSignalSpy give(&panel, &TframeAVShow::OnGiveGift);
  QSignalSpy select(&panel, &TframeAVShow::OnSelectGift);
  panel.btnGift1->click();
  ASSERT_EQ(give.count(), 1);
  EXPECT_EQ(give.at(0).at(0).toInt(), 77);
  panel.btnGift2->click();
  ASSERT_EQ(select.count(), 1);
  const QWidget* b = panel.btnGift2;
  // The signal carries the lower right corner of the button in screen coordinates, the spot from
  // which the receiver can open something beside it.
  EXPECT_EQ(select.at(0).at(0).toPoint(), b->mapToGlobal(QPoint(b->width(), b->height())));
}

TEST(VideoPanel, MenuItemsAndTheEndHostingItem) {
  struct Case {
    const char* name;
    // "Public again" is the case {2, 1}: the private show hides the item, and opening the menu
    // later for a public one does not bring it back.
    std::vector<int> kinds;  // the menu opens once after a show of each kind
    bool endHostingShown;
  } cases[] = {
      {"public microphone", {1}, true},
      {"private for everybody", {2}, false},
      {"private for VIPs", {3}, false},
      {"private with consent", {4}, false},
      {"public again after a private show", {2, 1}, false},  // hidden for good
  };
  for (const Case& c : cases) {
    TframeAVShow panel;
    panel.SetCursorSource([] { return QPoint(10, 10); });
    for (int kind : c.kinds) {
      Start(panel, {.kind = kind});
      panel.btnVideoRecvMenu->click();
      // Closed again so that the next kind in the list opens the menu anew.
      panel.popMenu->hide();
    }
    // Asks the action and not the menu, so the answer holds although the menu is already closed.
    EXPECT_EQ(panel.miCancelMic->isVisible(), c.endHostingShown) << c.name;
  }

  TframeAVShow panel;
  QStringList texts;
  for (QAction* a : panel.popMenu->actions()) texts << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(texts, (QStringList{"选中聊天", "选中赠送", "取消主持", "-", "用户定位"}));

  // Empty: the menu does not open.
  panel.btnVideoRecvMenu->click();
  EXPECT_FALSE(panel.popMenu->isVisible());

  Start(panel, {.id = 5, .nick = QStringLiteral("五")});
  struct Item {
    QAction* action;
    // The four signals have the same arguments, ID and name, so one table can hold them as member
    // pointers.
    void (TframeAVShow::*signal)(int, const QString&);
  } items[] = {
      {panel.miSelectToChat, &TframeAVShow::OnSelectUserToChat},
      {panel.miSelectToGift, &TframeAVShow::OnSelectUserToGift},
      {panel.miCancelMic, &TframeAVShow::OnCancelMic},
      {panel.miFindInUserList, &TframeAVShow::OnFindUserInUserList},
  };
  for (const Item& item : items) {
    QSignalSpy spy(&panel, item.signal);
    // Triggered directly, without opening the menu: the action alone has to raise its signal.
    item.action->trigger();
    ASSERT_EQ(spy.count(), 1) << item.action->text().toStdString();
    EXPECT_EQ(spy.at(0).at(0).toInt(), 5);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("五"));
  }
}

TEST(VideoPanelFloating, CloseButtonRaisesTheEventThenThePanelStopsAndGoes) {
  struct Case {
    const char* name;
    bool ownerStops;  // the owner closes it through its table: StopShow and deleteLater
  } cases[] = {{"owner leaves it showing", false}, {"owner stops and frees it", true}};
  for (const Case& c : cases) {
    // Made with new because the panel is expected to delete itself after closing.
    auto* panel = new TframeAVShow;
    EXPECT_TRUE(panel->btnCloseVideo->isHidden()) << c.name;
    panel->MakeFloating();
    EXPECT_TRUE(panel->IsFloating());
    EXPECT_FALSE(panel->btnCloseVideo->isHidden()) << c.name;
    EXPECT_EQ(panel->btnCloseVideo->toolTip(), QStringLiteral("关闭"));
    Start(*panel, {.id = 31, .kind = 2});
    // Turns null by itself when the panel is destroyed, so it can be asked safely afterwards
    // whether the panel is gone.
    QPointer<TframeAVShow> alive(panel);
    std::vector<int> closed;
    QObject::connect(panel, &TframeAVShow::OnCloseVideo, [&, panel](int id) {
      closed.push_back(id);
      if (c.ownerStops) {
        // The handler ends the show and asks for deletion while the panel is still raising the
        // event. The panel has to bear this and still go away just once.
        panel->StopShow();
        panel->deleteLater();
      }
    });
    panel->btnCloseVideo->click();
    EXPECT_TRUE(closed.empty()) << c.name;  // raised from the event loop
    // The click has only posted the closing, so that the panel is not torn down inside its own
    // button's click. This runs it and then the deletion.
    RunPosted();
    EXPECT_EQ(closed, std::vector<int>{31}) << c.name;
    EXPECT_TRUE(alive.isNull()) << c.name;
    // Frees the panel if it survived after all; if it is gone, this deletes null, which does
    // nothing.
    delete alive.data();
  }
}

TEST(VideoPanelFloating, ThePublicPanelsCloseButtonDoesNothing) {
  TframeAVShow panel;
  Start(panel);
  QSignalSpy closed(&panel, &TframeAVShow::OnCloseVideo);
  // The slot is called directly because the button is hidden on a panel that does not float. The
  // posted events are then run, so a late signal would be counted too.
  panel.btnCloseVideoClick();
  RunPosted();
  EXPECT_EQ(closed.count(), 0);
  EXPECT_EQ(panel.ShownUserID(), 12345);
}

TEST(VideoPanelFloating, PressingTheNameBarMovesTheWindow) {
  struct Case {
    const char* name;
    bool floating;
    int kind;
    const char* part;  // "bar", "name", "video", "top"
    // In coordinates of the part pressed. For "top", y = 10 lies in the band that moves the panel
    // and y = 30 below it.
    QPoint at;
    Qt::KeyboardModifiers modifiers;
    bool moves;
  } cases[] = {
      {"name bar", true, 2, "bar", {4, 5}, Qt::NoModifier, true},
      {"name", true, 2, "name", {5, 5}, Qt::NoModifier, true},
      {"name with shift held", true, 2, "name", {5, 5}, Qt::ShiftModifier, false},
      {"name bar of a fixed panel", false, 1, "bar", {4, 5}, Qt::NoModifier, false},
      {"video of a private microphone", true, 3, "video", {60, 60}, Qt::NoModifier, true},
      {"video of the public microphone", false, 1, "video", {60, 60}, Qt::NoModifier, false},
      {"panel's own top band", true, 2, "top", {50, 10}, Qt::NoModifier, true},
      {"panel's own surface below the band", true, 2, "top", {50, 30}, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    // The panel is a child of this window, so its position is relative to it and no window manager
    // has a say. The window also deletes the panel at the end of each round.
    QWidget room;
    room.resize(800, 600);
    auto* panel = new TframeAVShow(&room);
    panel->setGeometry(248, 105, 242, 206);
    room.show();
    if (c.floating) panel->MakeFloating();
    Start(*panel, {.kind = c.kind});
    const QString part = c.part;
    // "top" is the panel itself, pressed where the event goes to no child. The casts give the
    // branches one common type, which the conditional needs.
    QWidget* target = part == "bar"     ? panel->pnlVideoBottom
                      : part == "name"  ? static_cast<QWidget*>(panel->lblName)
                      : part == "video" ? static_cast<QWidget*>(panel->avngn)
                                        : static_cast<QWidget*>(panel);
    Drag(target, c.at, QPoint(30, 20), c.modifiers);
    // The drag is 30 right and 20 down, so a panel that moves goes from 248, 105 to 278, 125. One
    // that must not move stays exactly where it was.
    EXPECT_EQ(panel->pos(), c.moves ? QPoint(278, 125) : QPoint(248, 105)) << c.name;
  }
}

TEST(VideoPanelLook, PicturesOfThePanel) {
  mediatest::TShippedSkin skin;
  ASSERT_TRUE(skin.Loaded());
  TResDLL resources(testpaths::ProgramDir() + LibraryFileName("Dorvane"));
  QWidget column;
  column.resize(242, 3 * 206);
  // Declared after column and so destroyed before it. In the other order the parent would try to
  // delete children that are not on the heap.
  TframeAVShow idle(&column), waiting(&column), playing(&column);
  waiting.move(0, 206);
  playing.move(0, 412);
  for (TframeAVShow* p : {&idle, &waiting, &playing}) {
    p->resize(242, 206);
    p->LoadPictures(&resources);
  }
  column.show();
  const QPoint at = waiting.mapToGlobal(QPoint(100, 100));
  // The pointer is set inside the panel, so the tick below brings up the tool bar and the picture
  // includes it.
  waiting.SetCursorSource([at] { return at; });
  Start(waiting, {.nick = QStringLiteral("正在连接的主持人"), .role = 50, .vip = 2010});
  waiting.Timer1Timer();
  Start(playing, {.nick = QStringLiteral("唱歌的小白"), .role = 1, .vip = 1030});
  // Raises the first picture without a stream, which takes the waiting picture away once the
  // posted events have run.
  emit playing.avngn->OnVideoOut(playing.avngn);
  RunPosted();
  std::vector<int16_t> data;
  for (int i = 0; i < 8; ++i) {
    // Eight pairs with the imaginary part 0. The real parts rise from 40 to 40 + 28 * 7 = 236,
    // which gives a staircase of bars.
    data.push_back(int16_t(40 + 28 * i));
    data.push_back(0);
  }
  playing.avngnFFTOut(data.data(), int32_t(data.size()));
  EXPECT_FALSE(playing.pnlSpectrum->BarPicture().isNull());
  // The name bar's picture of the shipped skin: the row above the bottom
  // edge is light (the skin's name bar, not the video's dark blue).
  const QImage picture = column.grab().toImage();
  // Row 203 of the column belongs to the first panel, which covers rows 0 to 205, and x = 120 is
  // about its middle.
  EXPECT_GT(qGray(picture.pixel(120, 206 - 3)), 180);
  EXPECT_TRUE(testpaths::KeepPicture(picture, "videopanels.png"));
}
