// The AV control end to end: a publishing control with test sources and
// viewing controls, through the real media relay on loopback, with sound
// played to a PulseAudio null sink. Time is told by the stream itself: the
// capture time each test picture carries, and the spectra of played sound.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "mediafixture.h"
#include "platform/mediax/avengine.h"

using namespace mediatest;

namespace {

// Counts what a control raises.
struct Events {
  explicit Events(TAVEngine2& engine) {
    QObject::connect(&engine, &TAVEngine2::OnVideoOut, [this](QObject*) { ++pictures; });
    QObject::connect(&engine, &TAVEngine2::OnFFTOut,
                     [this](QObject*, const int16_t* data, int32_t length) {
                       ++spectra;
                       lastLength = length;
                       // One value other than zero is enough to count a spectrum, and the break
                       // keeps it from being counted twice. Silence thus raises spectra but not
                       // nonZeroSpectra.
                       for (int32_t i = 0; i < length; ++i)
                         if (data[i] != 0) {
                           ++nonZeroSpectra;
                           break;
                         }
                     });
    QObject::connect(&engine, &TAVEngine2::OnVolumeOut, [this](QObject*, uint32_t& volume) {
      maxVolume = std::max(maxVolume, volume);
    });
  }
  int pictures = 0;
  int spectra = 0;
  int nonZeroSpectra = 0;
  int32_t lastLength = 0;
  uint32_t maxVolume = 0;
};

// The capture time of the picture a control shows; 0 without one.
uint32_t ShownStamp(const TAVEngine2& engine) {
  // A picture without a readable stamp gives 0 too, so callers take 0 as "nothing to measure yet".
  return StampOf(engine.CurrentPicture()).value_or(0);
}

// Waits until the pictures a control shows were captured Ms later than
// now's: the stream has run that long.
bool WaitForStreamTime(const TAVEngine2& engine, uint32_t ms) {
  // Without this wait the start could be 0, and the first stamp to appear would look like a long
  // run: 5000 - 0 passes for 300 ms at once.
  if (!WaitFor([&] { return ShownStamp(engine) != 0; })) return false;
  const uint32_t from = ShownStamp(engine);
  // The subtraction is unsigned, so it stays right when the stamp wraps: from 4294967200 to 104 is
  // 200 ms.
  return WaitFor([&] { return ShownStamp(engine) - from >= ms; });
}

// The sound server and the relay are started once and shared by all tests of the suite, while each
// test gets its own folder and two new controls. A test must therefore leave the relay's room as
// it found it.
class AvEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Comes before any control exists, because its constructor sets the environment through which
    // PulseAudio clients find the server.
    pulse = new PulseServer;
    room = new RelayRoom;
  }
  static void TearDownTestSuite() {
    delete room;
    delete pulse;
  }
  void SetUp() override {
    // A fatal failure here skips the test's body, so no test runs without sound server or relay.
    ASSERT_TRUE(pulse->Running()) << "pulseaudio did not start";
    ASSERT_NE(room->Port(), 0);
    publisher = std::make_unique<TAVEngine2>();
    viewer = std::make_unique<TAVEngine2>();
    // Deliberately unlike the 320x240 of the test picture, so the size checks below tell the
    // picture from the control that draws it.
    publisher->resize(160, 120);
    viewer->resize(160, 120);
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped early, and then the controls were never made, hence
    // the null checks.
    if (viewer) viewer->CloseStream();
    if (publisher) publisher->CloseStream();
  }
  // Both tickets are for the publisher's stream; the last argument alone makes one control its
  // source and the other a viewer. Open also turns sound on for the viewer and off for the
  // publisher.
  void OpenBoth() {
    Open(*publisher, room->Port(), room->Ticket(kPublisher), true);
    Open(*viewer, room->Port(), room->Ticket(kViewer), false);
  }

  static PulseServer* pulse;
  static RelayRoom* room;
  // Declared before the controls, so AVSet.ini is in place before they are made and the folder
  // goes only after they are destroyed.
  ProgramFolder folder;
  std::unique_ptr<TAVEngine2> publisher;
  std::unique_ptr<TAVEngine2> viewer;
};

PulseServer* AvEngineTest::pulse = nullptr;
RelayRoom* AvEngineTest::room = nullptr;

TEST_F(AvEngineTest, ViewerShowsThePublishersPictureAndPlaysItsSound) {
  // Connected before the streams open, so that the very first picture is counted.
  Events own(*publisher), seen(*viewer);
  OpenBoth();
  EXPECT_TRUE(publisher->IsOpen());
  EXPECT_TRUE(viewer->IsOpen());
  ASSERT_TRUE(WaitFor([&] { return seen.pictures == 1; })) << "no picture at the viewer";
  // The picture is the publisher's: it carries a capture time of this clock.
  EXPECT_EQ(viewer->CurrentPicture().size(), QSize(320, 240));
  ASSERT_TRUE(WaitFor([&] { return ShownStamp(*viewer) != 0; }));
  EXPECT_EQ(own.pictures, 1) << "the own picture is shown too";
  EXPECT_FALSE(publisher->CurrentPicture().isNull());

  // Asks for spectra that are not all zero, since those of silence would not show that the
  // publisher's sound arrived.
  ASSERT_TRUE(WaitFor([&] { return seen.nonZeroSpectra >= 3; })) << "no spectrum of the sound";
  EXPECT_GT(seen.lastLength, 0);
  EXPECT_EQ(seen.lastLength % 2, 0) << "(real, imaginary) pairs";
  EXPECT_GT(seen.maxVolume, 0u);
  // The own stream is not played back to its speaker, so it has no spectrum.
  EXPECT_EQ(own.spectra, 0);
  // Checked last, after the wait for sound has given later pictures time to raise the signal again
  // if they did.
  EXPECT_EQ(seen.pictures, 1) << "the first picture is announced once";
}

// SaveSnapshot answers 1 when the file was written and 0 when it was not, be it for lack of a
// picture or, as at the end, because the target folder does not exist.
TEST_F(AvEngineTest, SnapshotSavesTheShownPictureOnlyOnceThereIsOne) {
  const QString path = folder.Path("snap.bmp");
  EXPECT_EQ(viewer->SaveSnapshot(path), 0) << "no picture before the stream opens";
  EXPECT_FALSE(QFile::exists(path));
  Events seen(*viewer);
  OpenBoth();
  ASSERT_TRUE(WaitFor([&] { return seen.pictures == 1; }));
  ASSERT_EQ(viewer->SaveSnapshot(path), 1);
  QImage saved(path, "BMP");
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), QSize(320, 240));
  EXPECT_EQ(viewer->SaveSnapshot(folder.Path("no/such/folder/x.bmp")), 0);
}

TEST_F(AvEngineTest, ViewerSwitchesStopDrawingAndPlaying) {
  Events seen(*viewer);
  OpenBoth();
  ASSERT_TRUE(WaitForStreamTime(*viewer, 300));

  viewer->SetVideoOn(false);
  EXPECT_FALSE(viewer->VideoOn());
  // Switching off must clear the picture at once, with no event loop run in between.
  EXPECT_TRUE(viewer->CurrentPicture().isNull());
  const int spectra = seen.spectra;
  // Twenty more spectra serve two ends: they prove that sound is untouched, and they give a
  // wrongly drawn picture time to appear before the next check.
  ASSERT_TRUE(WaitFor([&] { return seen.spectra >= spectra + 20; })) << "sound goes on";
  EXPECT_TRUE(viewer->CurrentPicture().isNull()) << "no picture drawn while off";
  viewer->SetVideoOn(true);
  ASSERT_TRUE(WaitFor([&] { return ShownStamp(*viewer) != 0; }));

  viewer->SetAudioOn(false);
  const int before = seen.spectra;
  // With sound off, only the picture's stamps can tell the time, which is why video had to be back
  // on first. In that second the count of spectra must not move at all.
  ASSERT_TRUE(WaitForStreamTime(*viewer, 1000));
  EXPECT_EQ(seen.spectra, before) << "nothing played, no spectrum";
  viewer->SetAudioOn(true);
  ASSERT_TRUE(WaitFor([&] { return seen.spectra > before; }));
}

TEST_F(AvEngineTest, PublisherVideoOffStopsThePictureAndOnBringsItBack) {
  Events seen(*viewer);
  OpenBoth();
  ASSERT_TRUE(WaitForStreamTime(*viewer, 300));
  publisher->SetVideoOn(false);
  EXPECT_TRUE(publisher->CurrentPicture().isNull());
  // Let what was under way arrive, then the picture must stand still while
  // the sound (a second of spectra) goes on.
  int spectra = seen.spectra;
  // Ten spectra let packets already sent drain away, so that the stamp read next is the last one.
  ASSERT_TRUE(WaitFor([&] { return seen.spectra >= spectra + 10; }));
  const uint32_t still = ShownStamp(*viewer);
  spectra = seen.spectra;
  ASSERT_TRUE(WaitFor([&] { return seen.spectra >= spectra + 20; }));
  EXPECT_EQ(ShownStamp(*viewer), still);
  publisher->SetVideoOn(true);
  // Counted from the frozen stamp, so a late leftover picture is not enough: one captured at least
  // a second later must arrive.
  EXPECT_TRUE(WaitFor([&] { return ShownStamp(*viewer) - still >= 1000; }))
      << "the picture moves again";
}

TEST_F(AvEngineTest, ClosedViewerOpensAgainAndShowsThePictureAgain) {
  Events seen(*viewer);
  OpenBoth();
  ASSERT_TRUE(WaitFor([&] { return seen.pictures == 1; }));
  viewer->CloseStream();
  EXPECT_FALSE(viewer->IsOpen());
  EXPECT_TRUE(viewer->CurrentPicture().isNull());
  EXPECT_EQ(viewer->SaveSnapshot(folder.Path("closed.bmp")), 0);
  Open(*viewer, room->Port(), room->Ticket(kViewer), false);
  // The same Events object counts across both openings, so 2 means one announcement for each
  // opening.
  EXPECT_TRUE(WaitFor([&] { return seen.pictures == 2; }));
  EXPECT_TRUE(WaitForStreamTime(*viewer, 300));
}

TEST_F(AvEngineTest, ViewerWithoutAValidTicketGetsNothing) {
  struct Case {
    const char* name;
    QByteArray ticket;
  };
  // The second viewer is a member of the room, so only the damage done here can be the reason for
  // getting nothing.
  QByteArray wrongSecret = room->Ticket(kSecondViewer);
  // XOR with a value other than zero changes the byte whatever it held, so the ticket can never
  // stay valid by chance.
  wrongSecret[10] = static_cast<char>(wrongSecret[10] ^ 0x5A);
  const Case cases[] = {
      {"no ticket", QByteArray()},
      {"wrong secret", wrongSecret},
      {"truncated", room->Ticket(kSecondViewer).left(20)},
  };
  OpenBoth();
  std::vector<std::unique_ptr<TAVEngine2>> outsiders;
  // The connected handlers hold the address of their Events. Pointers in the vector let it grow
  // without moving the objects themselves.
  std::vector<std::unique_ptr<Events>> events;
  for (const Case& c : cases) {
    outsiders.push_back(std::make_unique<TAVEngine2>());
    // Connected before Open, so even a single early picture would be noticed.
    events.push_back(std::make_unique<Events>(*outsiders.back()));
    Open(*outsiders.back(), room->Port(), c.ticket, false);
  }
  // Two seconds of stream at the admitted viewer.
  ASSERT_TRUE(WaitForStreamTime(*viewer, 2000));
  for (size_t i = 0; i < outsiders.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(events[i]->pictures, 0);
    EXPECT_EQ(events[i]->spectra, 0);
    EXPECT_TRUE(outsiders[i]->CurrentPicture().isNull());
    // TearDown closes only the fixture's own two controls, so these are closed by hand.
    outsiders[i]->CloseStream();
  }
}

// Needs no stream. A click is counted on release, not on press, and a small movement is allowed:
// from (10, 10) to (12, 10) still clicks.
TEST_F(AvEngineTest, MouseOnThePictureRaisesMouseDownAndClick) {
  QSignalSpy down(viewer.get(), &TAVEngine2::OnMouseDown);
  QSignalSpy click(viewer.get(), &TAVEngine2::OnClick);
  QTest::mousePress(viewer.get(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(down.count(), 1);
  EXPECT_EQ(click.count(), 0);
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, QPoint(12, 10));
  EXPECT_EQ(click.count(), 1);
  // Released outside the picture: no click.
  QTest::mousePress(viewer.get(), Qt::LeftButton, {}, QPoint(10, 10));
  // The control is 160x120, so (500, 500) is well outside; the press still counts as a mouse down.
  QTest::mouseRelease(viewer.get(), Qt::LeftButton, {}, QPoint(500, 500));
  EXPECT_EQ(down.count(), 2);
  EXPECT_EQ(click.count(), 1);
}

TEST_F(AvEngineTest, ZoomShowsTheLivePictureInAWindowOfItsOwn) {
  Events seen(*viewer);
  OpenBoth();
  ASSERT_TRUE(WaitFor([&] { return seen.pictures == 1; }));
  viewer->ZoomIn();
  QWidget* zoom = nullptr;
  // The zoom window is a top-level widget that still has the control as its parent, which tells it
  // from the other windows of the program.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->parentWidget() == viewer.get()) zoom = widget;
  ASSERT_NE(zoom, nullptr);
  EXPECT_TRUE(zoom->isWindow());
  EXPECT_GT(zoom->width(), viewer->width());
  // It repaints with the live picture: its grab carries ever later stamps.
  const uint32_t first = StampOf(zoom->grab().toImage()).value_or(0);
  ASSERT_NE(first, 0u);
  EXPECT_TRUE(WaitFor([&] { return StampOf(zoom->grab().toImage()).value_or(0) - first >= 500; }));
  zoom->close();
  // Searches the list afresh instead of asking the old pointer, which may no longer be valid once
  // the window is closed. It holds whether the window was hidden or deleted.
  EXPECT_TRUE(WaitFor([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible() && widget->parentWidget() == viewer.get()) return false;
    return true;
  }));
}

}  // namespace
