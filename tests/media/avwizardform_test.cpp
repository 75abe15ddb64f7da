// The audio and video setup wizard: its device boxes, its pages and the
// rules that skip them, what it saves, its sound test, camera preview and
// volume sliders, and that nothing keeps running once it moves on.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "common/inifile.h"
#include "media/audioset.h"
#include "media/avwizardform.h"
#include "media/soundtest.h"
#include "media/soundtestmixer.h"
#include "media/videoadjustdialog.h"
#include "media/videoadjustpreview.h"
#include "setuptestsupport.h"
#include "support/testpaths.h"

using mediadevices::Kind;
using setuptest::Names;
using setuptest::TFakeDevices;
using setuptest::TFolder;
using P = TWizardPage;

namespace {

// What a mixer backend is asked, and change notices sent back as the
// system would send them.
class TRecordingMixer : public ISoundTestMixer {
 public:
  // Succeeds for whatever pair it is given, -1 included, so a test can open the mixer with one
  // side missing. The pair goes into opened, where a test reads which devices the wizard asked
  // for.
  bool Open(int microphone, int speaker, std::function<void(Line, int)> onChange) override {
    opened.emplace_back(microphone, speaker);
    FOnChange = std::move(onChange);
    FOpen = true;
    return true;
  }
  // Drops the callback together with the open flag, so a Notice sent after closing still changes
  // the stored value but reaches nobody.
  void Close() override {
    FOpen = false;
    FOnChange = nullptr;
  }
  bool IsOpen() const override { return FOpen; }
  int Volume(Line line) const override { return line == Line::Microphone ? micValue : spkValue; }
  // Stores the value without calling FOnChange: the wizard's own writes are not echoed back to it
  // here. Changes from outside come through Notice instead.
  void SetVolume(Line line, int value) override {
    writes.emplace_back(line, value);
    (line == Line::Microphone ? micValue : spkValue) = value;
  }
  // Stores the value first, so a listener that asks Volume() from inside the callback already gets
  // the new one. It is not added to writes, which therefore holds just what came in through
  // SetVolume.
  void Notice(Line line, int value) {
    (line == Line::Microphone ? micValue : spkValue) = value;
    if (FOnChange) FOnChange(line, value);
  }

  // Neither start value is the middle of the range, so a slider found at 32767 cannot have taken
  // its position from here.
  int micValue = 1000, spkValue = 60000;
  std::vector<std::pair<int, int>> opened;
  std::vector<std::pair<Line, int>> writes;

 private:
  bool FOpen = false;
  std::function<void(Line, int)> FOnChange;
};

// The wizard is declared last and so destroyed first, while the mixer it holds by plain pointer,
// the devices and the folder are still alive. Keep it at the end when adding members.
struct TWizardKit {
  TFolder folder;
  TFakeDevices devices;
  TRecordingMixer mixer;
  std::unique_ptr<TAVWizardForm> wizard;

  // Takes counts, not names: two cameras become "Camera 1" and "Camera 2". A count of 0 gives an
  // empty list, which stands for a machine without that device.
  TWizardKit(int cameras, int microphones, int speakers, bool withMixer = false) {
    devices.cameras = Names(cameras, "Camera");
    devices.microphones = Names(microphones, "Microphone");
    devices.speakers = Names(speakers, "Speaker");
    Make(withMixer);
  }
  void Make(bool withMixer) {
    TAVWizardForm::TSetup setup;
    setup.Devices = devices.Devices();
    setup.Store = folder.Store();
    setup.Mixer = withMixer ? &mixer : nullptr;
    wizard = std::make_unique<TAVWizardForm>(nullptr, std::move(setup));
    // Shown with show() and not exec(), which would block in its own event loop and leave the test
    // no chance to click.
    wizard->show();
  }
  // Goes through the real button, so a disabled button leaves the page as it was. The page
  // returned is the one reached after the skips; on the Finish page the same click saves and
  // closes.
  TWizardPage Next() {
    wizard->btnNext->click();
    return wizard->Page();
  }
  TWizardPage Back() {
    wizard->btnBack->click();
    return wizard->Page();
  }
};

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

const char* PageName(P page) {
  // Indexed by the number of the page, so the names must stand in the order of TWizardPage and a
  // new page needs its name at the same place.
  static const char* kNames[] = {"WelCome", "DriverSelect", "ATest", "VTest", "Finish"};
  return kNames[static_cast<int>(page)];
}

void Keep(QWidget& window, const QString& name) {
  // An EXPECT, so a picture that cannot be written fails the test without cutting short the checks
  // after it.
  EXPECT_TRUE(testpaths::KeepPicture(window.grab().toImage(), name));
}

}  // namespace

TEST(AVWizardForm, IsTheFixedWindowWithItsFivePagesAndPictureStrip) {
  TWizardKit kit(1, 1, 1);
  TAVWizardForm& w = *kit.wizard;
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("音频和视频调节向导"));
  EXPECT_EQ(w.size(), QSize(449, 287));
  // The strip covers x from 0 to 140, and the pages must begin at 141 or further right so that the
  // two never overlap.
  EXPECT_EQ(w.imgStrip->width(), 141);
  EXPECT_EQ(w.imgStrip->geometry().left(), 0);
  ASSERT_FALSE(w.imgStrip->pixmap().isNull());
  EXPECT_EQ(w.imgStrip->pixmap().width(), 141);
  ASSERT_EQ(w.Pages->count(), kWizardPageCount);
  // The stack's order has to match the enum's, since the tests turn page numbers and enum values
  // into each other by a plain cast.
  for (int i = 0; i < kWizardPageCount; ++i)
    EXPECT_EQ(w.Pages->widget(i)->objectName(), PageName(static_cast<P>(i)));
  EXPECT_GE(w.Pages->geometry().left(), 141);
  EXPECT_TRUE(w.isModal());
  // Centred on the screen, to within the window frame's rounding.
  EXPECT_LE(
      (w.frameGeometry().center() - w.screen()->availableGeometry().center()).manhattanLength(), 4);
  Keep(w, "avwizard_welcome.png");
}

TEST(AVWizardForm, ShowsEveryCaption) {
  TWizardKit kit(1, 1, 1);
  TAVWizardForm& w = *kit.wizard;
  const struct {
    const char* control;
    const char* text;
  } cases[] = {
      {"lblVideo", "摄象机(&C):"},     {"lblAudioIn", "麦克风(M):"},
      {"lblAudioOut", "扬声器(&S):"},  {"lblInVolume", "麦克风音量:"},
      {"lblOutVolume", "扬声器音量:"}, {"btnVideoAdjust", "画面调节"},
      {"btnBack", "< 上一步(&B)"},     {"btnNext", "下一步(&N) >"},
      {"btnCancel", "取消"},
  };
  for (const auto& c : cases) {
    // Controls are found by object name, so the names set in the form are part of what is tested
    // here.
    QWidget* control = w.findChild<QWidget*>(c.control);
    ASSERT_NE(control, nullptr) << c.control;
    // Each row must name a label or a push button. Any other control gives two null casts and a
    // call through a null pointer.
    const QString text = qobject_cast<QLabel*>(control)
                             ? qobject_cast<QLabel*>(control)->text()
                             : qobject_cast<QPushButton*>(control)->text();
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.control;
  }
  // Every page says something.
  for (const char* label : {"lblWelcome", "lblPrepare", "lblVideoHint", "lblFinish"})
    EXPECT_FALSE(w.findChild<QLabel*>(label)->text().isEmpty()) << label;
}

// Position 0 of a box is "无", so a device's number is its position less one: camera box at 1 gives
// Camera() 0, microphone box at 0 gives -1. A box with nothing but "无" is disabled.
TEST(AVWizardForm, DeviceBoxesStartWithNoneAndPreselectTheFirstDevice) {
  TWizardKit kit(2, 0, 1);
  TAVWizardForm& w = *kit.wizard;
  EXPECT_EQ(Items(w.cbVideo), (QStringList{"无", "Camera 1", "Camera 2"}));
  EXPECT_EQ(w.cbVideo->currentIndex(), 1);
  EXPECT_TRUE(w.cbVideo->isEnabled());
  EXPECT_EQ(Items(w.cbAudioIn), QStringList{"无"});
  EXPECT_EQ(w.cbAudioIn->currentIndex(), 0);
  EXPECT_FALSE(w.cbAudioIn->isEnabled());
  EXPECT_EQ(Items(w.cbAudioOut), (QStringList{"无", "Speaker 1"}));
  EXPECT_EQ(w.Camera(), 0);
  EXPECT_EQ(w.Microphone(), -1);
  EXPECT_EQ(w.Speaker(), 0);
}

// No Devices are set here, so the lists come from the running system and not from TFakeDevices.
// Each audio box then holds "无" and one device, which makes 2.
TEST(AVWizardForm, ListsThisMachinesDevices) {
  ASSERT_TRUE(setuptest::Pulse().Running());
  TFolder folder;
  TAVWizardForm::TSetup setup;
  setup.Store = folder.Store();
  TAVWizardForm w(nullptr, std::move(setup));
  // The null source (its sink's monitor left out) and the null sink; no camera.
  EXPECT_EQ(w.cbAudioIn->count(), 2);
  EXPECT_EQ(w.cbAudioIn->currentIndex(), 1);
  EXPECT_EQ(w.cbAudioOut->count(), 2);
  EXPECT_EQ(w.cbAudioOut->currentIndex(), 1);
  EXPECT_EQ(Items(w.cbVideo), QStringList{"无"});
  EXPECT_FALSE(w.cbVideo->isEnabled());
}

// Each round makes one of the three lists throw. The constructor must catch it, write it to the
// log and still fill the other two boxes.
TEST(AVWizardForm, LogsAListThatFailsAndGoesOn) {
  const struct {
    const char* name;
    Kind kind;
    const char* logged;
  } cases[] = {
      {"camera", Kind::Camera, "TAVWizardForm FormCreate:  TSysDevEnum"},
      {"microphone", Kind::Microphone, "TAVWizardForm FormCreate:  GetWavInDriverList"},
      {"speaker", Kind::Speaker, "TAVWizardForm FormCreate:  GetWavInDriverList"},
  };
  for (const auto& c : cases) {
    TFolder folder;
    TFakeDevices fake;
    // One device of each kind, so a box whose list worked holds 2 entries and the box whose list
    // failed holds just "无".
    fake.cameras = fake.microphones = fake.speakers = {"Device"};
    TAVWizardForm::TSetup setup;
    setup.Devices = fake.Devices();
    // The original function is copied before it is replaced, because the replacement calls it for
    // the kinds that work. Captured by reference it would end up calling itself.
    const auto names = setup.Devices.Names;
    setup.Devices.Names = [&, names](Kind kind) {
      if (kind == c.kind) throw std::runtime_error("no list here");
      return names(kind);
    };
    setup.Store = folder.Store();
    TAVWizardForm w(nullptr, std::move(setup));
    // The log is named by month and day without leading zeros, so the seventh of March is looked
    // for as Log/3-7.log.
    QFile log(folder.File(QStringLiteral("Log/%1-%2.log")
                              .arg(QDate::currentDate().month())
                              .arg(QDate::currentDate().day())));
    // The form is never shown in this test, so the log has to be written by the time the
    // constructor returns.
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.name << " " << log.fileName().toStdString();
    const QString text = QString::fromUtf8(log.readAll());
    // The message of the exception follows the logged text directly. Microphone and speaker share
    // the same text, so it is the boxes below that tell which of the two lists failed.
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.logged) + "no list here")) << c.name;
    QComboBox* boxes[] = {w.cbVideo, w.cbAudioIn, w.cbAudioOut};
    // k is compared with the number of the kind, so the boxes must be listed in the order camera,
    // microphone, speaker.
    for (int k = 0; k < 3; ++k) {
      const bool failed = static_cast<int>(c.kind) == k;
      EXPECT_EQ(boxes[k]->count(), failed ? 1 : 2) << c.name << k;
      EXPECT_EQ(boxes[k]->isEnabled(), !failed) << c.name << k;
    }
  }
}

// Checks the rule by itself, without a form. A microphone or a speaker alone is enough for the
// sound page, and the camera page needs a camera: from DriverSelect with a camera only, ATest is
// passed over and VTest is reached.
TEST(AVWizardStep, SkipsTheTestsOfMissingDevices) {
  const struct {
    const char* name;
    P from;
    // forward is the direction, true for Next and false for Back. The other three tell which
    // devices are chosen.
    bool forward, camera, microphone, speaker;
    P to;
  } cases[] = {
      {"welcome on", P::WelCome, true, false, false, false, P::DriverSelect},
      {"to the sound test with a microphone", P::DriverSelect, true, false, true, false, P::ATest},
      {"to the sound test with a speaker", P::DriverSelect, true, false, false, true, P::ATest},
      {"past both tests with nothing", P::DriverSelect, true, false, false, false, P::Finish},
      {"to the camera with a camera only", P::DriverSelect, true, true, false, false, P::VTest},
      {"sound test to camera", P::ATest, true, true, true, true, P::VTest},
      {"sound test past no camera", P::ATest, true, false, true, true, P::Finish},
      {"last stays last", P::Finish, true, true, true, true, P::Finish},
      {"back to the camera", P::Finish, false, true, true, true, P::VTest},
      {"back past no camera", P::Finish, false, false, true, false, P::ATest},
      {"back past both", P::Finish, false, false, false, false, P::DriverSelect},
      {"camera back past no sound", P::VTest, false, true, false, false, P::DriverSelect},
      {"first stays first", P::WelCome, false, true, true, true, P::WelCome},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WizardStep(c.from, c.forward, c.camera, c.microphone, c.speaker), c.to) << c.name;
}

// Walks to the last page and back again for each set of devices. Back must pass the same pages as
// Next in reverse, with the same ones skipped.
TEST(AVWizardForm, NextAndBackWalkThePagesItsDevicesAllow) {
  const struct {
    const char* name;
    int cameras, microphones, speakers;
    std::vector<P> forward;  // the pages Next reaches from the first
  } cases[] = {
      {"everything", 1, 1, 1, {P::DriverSelect, P::ATest, P::VTest, P::Finish}},
      {"no camera", 0, 1, 1, {P::DriverSelect, P::ATest, P::Finish}},
      {"camera only", 2, 0, 0, {P::DriverSelect, P::VTest, P::Finish}},
      {"speaker only", 0, 0, 1, {P::DriverSelect, P::ATest, P::Finish}},
      {"nothing", 0, 0, 0, {P::DriverSelect, P::Finish}},
  };
  for (const auto& c : cases) {
    TWizardKit kit(c.cameras, c.microphones, c.speakers);
    TAVWizardForm& w = *kit.wizard;
    EXPECT_EQ(w.Page(), P::WelCome) << c.name;
    EXPECT_FALSE(w.btnBack->isEnabled()) << c.name;
    for (P expected : c.forward) {
      EXPECT_EQ(kit.Next(), expected) << c.name;
      EXPECT_TRUE(w.btnBack->isEnabled()) << c.name;
      // The caption is looked at after each step, since the one button serves both for going on
      // and for finishing.
      EXPECT_EQ(w.btnNext->text(),
                QString::fromUtf8(expected == P::Finish ? "结束" : "下一步(&N) >"))
          << c.name;
    }
    // Starts at the last but one page because the walk already stands on the last. With everything
    // there are 4 pages, so i runs 2, 1, 0: VTest, ATest, DriverSelect. With nothing there are 2,
    // and i is just 0.
    for (int i = static_cast<int>(c.forward.size()) - 2; i >= 0; --i)
      EXPECT_EQ(kit.Back(), c.forward[i]) << c.name;
    // The first page is not in the list, so it takes one more Back.
    EXPECT_EQ(kit.Back(), P::WelCome) << c.name;
    EXPECT_FALSE(w.btnBack->isEnabled()) << c.name;
    EXPECT_TRUE(w.isVisible()) << c.name;
    // The walk has been on the Finish page by now, and merely reaching it must not write the file.
    EXPECT_FALSE(kit.folder.HasAVSet()) << c.name;
  }
}

// All three devices exist here, so the skips can come only from the box positions at the moment of
// the click, not from what the machine has.
TEST(AVWizardForm, TheDeviceChoiceDecidesTheSkips) {
  TWizardKit kit(1, 1, 1);
  kit.Next();
  kit.wizard->cbAudioIn->setCurrentIndex(0);
  kit.wizard->cbAudioOut->setCurrentIndex(0);
  EXPECT_EQ(kit.Next(), P::VTest);
  EXPECT_EQ(kit.Back(), P::DriverSelect);
  // With the camera set to "无" as well, neither test has a device left and Next goes straight to
  // Finish.
  kit.wizard->cbVideo->setCurrentIndex(0);
  EXPECT_EQ(kit.Next(), P::Finish);
}

// Two clicks reach the sound test, then the window is hidden and shown again. The old page must
// not come back, nor its sound test go on running behind the first page.
TEST(AVWizardForm, EachShowingStartsOnTheFirstPage) {
  TWizardKit kit(1, 1, 1);
  kit.Next();
  kit.Next();
  kit.wizard->hide();
  kit.wizard->show();
  EXPECT_EQ(kit.wizard->Page(), P::WelCome);
  EXPECT_FALSE(kit.wizard->SoundTest().Running());
}

// The file holds device numbers, one less than the box positions: positions 2, 2, 3 are saved as
// 1, 1, 2, and position 0 as -1.
TEST(AVWizardForm, FinishSavesTheChoiceAndCloses) {
  const struct {
    const char* name;
    int cameras, microphones, speakers;
    int camera, microphone, speaker;  // box positions chosen; 0 is "无"
    int video, audioIn, audioOut;     // what AVSet.ini holds
  } cases[] = {
      {"first devices", 2, 2, 2, 1, 1, 1, 0, 0, 0},
      {"second devices", 2, 2, 3, 2, 2, 3, 1, 1, 2},
      {"none chosen", 2, 2, 2, 0, 0, 0, -1, -1, -1},
      {"none there", 0, 0, 0, 0, 0, 0, -1, -1, -1},
  };
  for (const auto& c : cases) {
    TWizardKit kit(c.cameras, c.microphones, c.speakers);
    TAVWizardForm& w = *kit.wizard;
    // The boxes are set on their own page, after the first ones have been preselected, so the
    // saved numbers are those chosen here.
    kit.Next();
    w.cbVideo->setCurrentIndex(c.camera);
    w.cbAudioIn->setCurrentIndex(c.microphone);
    w.cbAudioOut->setCurrentIndex(c.speaker);
    while (w.Page() != P::Finish) kit.Next();
    // On the Finish page nothing is saved yet. The next click both writes and closes.
    EXPECT_FALSE(kit.folder.HasAVSet()) << c.name;
    kit.Next();
    EXPECT_FALSE(w.isVisible()) << c.name;
    EXPECT_EQ(w.result(), QDialog::Accepted) << c.name;
    IniFile ini(kit.folder.File("AVSet.ini"));
    EXPECT_EQ(ini.Keys("AVSet"),
              (QStringList{"VideoDrvIndex", "AudioInDrvIndex", "AudioOutDrvIndex"}))
        << c.name;
    // The default 99 is a number none of the cases saves, so a missing key fails the check and
    // cannot pass as a value.
    EXPECT_EQ(ini.ReadInteger("AVSet", "VideoDrvIndex", 99), c.video) << c.name;
    EXPECT_EQ(ini.ReadInteger("AVSet", "AudioInDrvIndex", 99), c.audioIn) << c.name;
    EXPECT_EQ(ini.ReadInteger("AVSet", "AudioOutDrvIndex", 99), c.audioOut) << c.name;
    // The camera number must also come back through the store the folder gives out, the way later
    // code would read it.
    EXPECT_EQ(kit.folder.Store()->value("VideoDrvIndex", 99).toInt(), c.video) << c.name;
  }
}

TEST(AVWizardForm, CancelSavesNothingAndStopsTheTest) {
  TWizardKit kit(1, 1, 1, true);
  kit.Next();
  kit.Next();
  // Makes sure that the test really runs before Cancel, otherwise the checks that it stopped would
  // hold without proving anything.
  ASSERT_TRUE(kit.wizard->SoundTest().Running());
  kit.wizard->btnCancel->click();
  EXPECT_FALSE(kit.wizard->isVisible());
  EXPECT_EQ(kit.wizard->result(), QDialog::Rejected);
  EXPECT_FALSE(kit.wizard->SoundTest().Running());
  EXPECT_FALSE(kit.mixer.IsOpen());
  // The devices were preselected and their page was passed, yet Cancel must leave neither the file
  // nor the key in the store.
  EXPECT_FALSE(kit.folder.HasAVSet());
  EXPECT_FALSE(kit.folder.Store()->contains("VideoDrvIndex"));
}

TEST(AVWizardForm, TheSoundTestPagePlaysTheMicrophoneOnTheSpeaker) {
  ASSERT_TRUE(setuptest::Pulse().Running());
  TFolder folder;
  TAVWizardForm::TSetup setup;
  setup.Store = folder.Store();
  TAVWizardForm w(nullptr, std::move(setup));
  w.show();
  // The first click leads to the device page, the second to the sound test, as the devices found
  // are preselected.
  w.btnNext->click();
  w.btnNext->click();
  ASSERT_EQ(w.Page(), P::ATest);
  ASSERT_TRUE(w.SoundTest().Running());
  // The null source's silence, through the loop in 160-byte buffers.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.SoundTest().Buffers() >= 50; }, 20000));
  // Odd buffers would mean that the loop received pieces of another size. A peak of 0 fits the
  // source, which gives pure silence.
  EXPECT_EQ(w.SoundTest().OddBuffers(), 0);
  EXPECT_EQ(w.SoundTest().MaxPeak(), 0);
  EXPECT_TRUE(w.tbInVolume->isEnabled());
  EXPECT_TRUE(w.tbOutVolume->isEnabled());
  // The level bars stay hidden even while the sound runs, so they do not show in the kept picture.
  EXPECT_FALSE(w.pbInLevel->isVisible());
  EXPECT_FALSE(w.pbOutLevel->isVisible());
  Keep(w, "avwizard_atest.png");
  w.btnBack->click();
  EXPECT_FALSE(w.SoundTest().Running());
}

TEST(AVWizardForm, SoundTestSlidersFollowTheChosenDevices) {
  const struct {
    const char* name;
    int microphone, speaker;  // box positions
    bool micSlider, speakerSlider;
  } cases[] = {
      {"both", 1, 1, true, true},
      {"microphone only", 1, 0, true, false},
      {"speaker only", 0, 1, false, true},
  };
  for (const auto& c : cases) {
    // There is no camera, and the microphone and speaker boxes are set by the table. Each case
    // leaves at least one of the two chosen, since without both the page would be skipped.
    TWizardKit kit(0, 1, 1, true);
    kit.Next();
    kit.wizard->cbAudioIn->setCurrentIndex(c.microphone);
    kit.wizard->cbAudioOut->setCurrentIndex(c.speaker);
    ASSERT_EQ(kit.Next(), P::ATest) << c.name;
    EXPECT_TRUE(kit.wizard->SoundTest().Running()) << c.name;
    EXPECT_EQ(kit.wizard->tbInVolume->isEnabled(), c.micSlider) << c.name;
    EXPECT_EQ(kit.wizard->tbOutVolume->isEnabled(), c.speakerSlider) << c.name;
    // Must hold before opened[0] is read. It also shows that entering the page opens the mixer
    // once.
    ASSERT_EQ(kit.mixer.opened.size(), 1u) << c.name;
    // The mixer gets device numbers, not box positions: "microphone only" has positions 1 and 0
    // and opens with 0 and -1.
    EXPECT_EQ(kit.mixer.opened[0], std::make_pair(c.microphone - 1, c.speaker - 1)) << c.name;
  }
}

TEST(AVWizardForm, VolumeSlidersStartInTheMiddleAndWriteTheirMoves) {
  using Line = ISoundTestMixer::Line;
  TWizardKit kit(0, 1, 1, true);
  TAVWizardForm& w = *kit.wizard;
  kit.Next();
  kit.Next();
  ASSERT_TRUE(kit.mixer.IsOpen());
  EXPECT_EQ(w.tbInVolume->maximum(), 65535);
  EXPECT_EQ(w.tbOutVolume->maximum(), 65535);
  // The middle of 0 to 65535 in whole numbers, 65535 / 2 = 32767. The mixer stood at 1000 and
  // 60000, so the page sets the volumes and does not take them over.
  EXPECT_EQ(w.tbInVolume->value(), 32767);
  EXPECT_EQ(w.tbOutVolume->value(), 32767);
  // Both written once, the middle value.
  using W = std::vector<std::pair<Line, int>>;
  EXPECT_EQ(kit.mixer.writes, (W{{Line::Microphone, 32767}, {Line::Speaker, 32767}}));
  // Emptied so that the next comparison sees just the writes made by moving the sliders.
  kit.mixer.writes.clear();

  w.tbInVolume->setValue(40000);
  w.tbOutVolume->setValue(100);
  EXPECT_EQ(kit.mixer.writes, (W{{Line::Microphone, 40000}, {Line::Speaker, 100}}));
  kit.mixer.writes.clear();

  // Someone else moves the controls: the sliders follow, nothing is written.
  kit.mixer.Notice(Line::Microphone, 12345);
  // Moving a slider from code raises its change signal too, so the wizard has to tell such a move
  // from the user's. Otherwise it would write the value straight back to the mixer.
  kit.mixer.Notice(Line::Speaker, 54321);
  EXPECT_EQ(w.tbInVolume->value(), 12345);
  EXPECT_EQ(w.tbOutVolume->value(), 54321);
  EXPECT_TRUE(kit.mixer.writes.empty());

  // Leaving the page closes the mixer.
  kit.Next();
  EXPECT_FALSE(kit.mixer.IsOpen());
}

TEST(AVWizardForm, TheCameraPagePreviewsTheChosenCamera) {
  TWizardKit kit(2, 0, 0);
  TAVWizardForm& w = *kit.wizard;
  kit.Next();
  // Position 2 is the second camera, number 1, which is not the preselected one. So the request
  // checked below proves that the choice is followed.
  w.cbVideo->setCurrentIndex(2);
  ASSERT_EQ(kit.Next(), P::VTest);
  TVideoPreview& preview = w.Preview();
  EXPECT_EQ(preview.size(), QSize(160, 120));
  ASSERT_TRUE(preview.Running());
  // The last question put to the fake devices must be for camera number 1.
  EXPECT_EQ(kit.devices.asked.back(), std::make_pair(Kind::Camera, 1));
  // Frames come through the event loop, so the test waits with the loop running. Three of them
  // show that the picture keeps coming.
  ASSERT_TRUE(QTest::qWaitFor([&] { return preview.Frames() >= 3; }, 20000));
  EXPECT_EQ(preview.Picture().size(), QSize(160, 120));
  // The test pattern's ball is on a black ground: the picture is not all black.
  const QImage picture = preview.Picture();
  // The search stops at the first pixel brighter than middle grey; one is enough to tell the ball
  // from the black ground.
  bool lit = false;
  for (int y = 0; y < picture.height() && !lit; ++y)
    for (int x = 0; x < picture.width() && !lit; ++x) lit = qGray(picture.pixel(x, y)) > 128;
  EXPECT_TRUE(lit);
  // A test source has no adjustments of its own.
  EXPECT_FALSE(w.btnVideoAdjust->isEnabled());
  Keep(w, "avwizard_vtest.png");
  kit.Next();
  EXPECT_FALSE(preview.Running());
  EXPECT_EQ(kit.Back(), P::VTest);
  // The same preview object starts again on coming back, so the reference taken above stays good
  // for as long as the wizard lives. After the reset below it must not be used.
  EXPECT_TRUE(preview.Running());
  kit.wizard.reset();  // destruction stops it too (the pipeline is freed)
}

TEST(AVWizardForm, PictureAdjustmentOpensTheCamerasOwnControls) {
  TFolder folder;
  TFakeDevices fake;
  fake.cameras = {"Adjustable"};
  // Replaces the usual test source by one that has controls of its own, which is what enables the
  // adjustment button.
  fake.camera = setuptest::kAdjustableCamera;
  TAVWizardForm::TSetup setup;
  setup.Devices = fake.Devices();
  setup.Store = folder.Store();
  TAVWizardForm w(nullptr, std::move(setup));
  w.show();
  w.btnNext->click();
  w.btnNext->click();
  ASSERT_EQ(w.Page(), P::VTest);
  // Has to be an ASSERT: a click on a disabled button does nothing, and the adjustment window
  // fetched next would be missing.
  ASSERT_TRUE(w.btnVideoAdjust->isEnabled());
  w.btnVideoAdjust->click();
  TfrmVideoAdjust* adjust = w.Preview().Adjustments();
  ASSERT_NE(adjust, nullptr);
  EXPECT_TRUE(adjust->isVisible());
  QStringList labels;
  for (QSlider* slider : adjust->Sliders()) labels << slider->objectName();
  EXPECT_TRUE(labels.contains("BRIGHTNESS")) << labels.join(",").toStdString();
  EXPECT_TRUE(labels.contains("CONTRAST"));
  QSlider* brightness = adjust->findChild<QSlider*>("BRIGHTNESS");
  brightness->setValue(brightness->maximum());
  // DeviceValue asks the device, so this shows that the slider's move went through and did not
  // just change the slider.
  EXPECT_EQ(adjust->DeviceValue("BRIGHTNESS"), brightness->maximum());
  Keep(*adjust, "avwizard_adjust.png");
  // Moving on closes them with the preview.
  w.btnNext->click();
  EXPECT_EQ(w.Preview().Adjustments(), nullptr);
}

TEST(AVWizardForm, VolumeSlidersMoveTheChosenDevicesOwnVolumes) {
  ASSERT_TRUE(setuptest::Pulse().Running());
  TFolder folder;
  // Declared before the wizard, which holds it by plain pointer, so that it is destroyed after it.
  std::unique_ptr<ISoundTestMixer> mixer = TAVWizardForm::SystemMixer();
  TAVWizardForm::TSetup setup;
  setup.Store = folder.Store();
  setup.Mixer = mixer.get();
  TAVWizardForm w(nullptr, std::move(setup));
  w.show();
  w.btnNext->click();
  w.btnNext->click();
  ASSERT_EQ(w.Page(), P::ATest);
  // Another view of the same server's mixer, as the system's volume program.
  TAudioSet system;
  // Each slider is paired with the control of the first device in the system's list, the one the
  // wizard preselects.
  const struct {
    const char* name;
    QSlider* slider;
    TAudioSet::TControlRef control;
  } cases[] = {
      {"microphone", w.tbInVolume,
       system.MicrophoneVolume(mediadevices::Names(Kind::Microphone)[0])},
      {"speaker", w.tbOutVolume, system.SpeakerVolume(mediadevices::Names(Kind::Speaker)[0])},
  };
  // The server outlives the test: its devices get their full volume back.
  struct TRestore {
    // The reset sits in a destructor so that it also runs when an ASSERT leaves the test early.
    // restore is declared after system and so is destroyed while system still exists.
    TAudioSet& system;
    std::vector<TAudioSet::TControlRef> controls;
    ~TRestore() {
      for (const auto& control : controls) system.SetControlValue(control, 65535);
    }
  } restore{system, {cases[0].control, cases[1].control}};
  // A volume may come back slightly off after passing through the server, so 32767 is taken as
  // reached from 32765 to 32769.
  auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.control.IsValid()) << c.name;
    // Changes travel through the server to the other view, so they are waited for. The first value
    // expected is the middle one, written when the page was entered.
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(system.ControlValue(c.control), 32767); }, 10000))
        << c.name << " " << system.ControlValue(c.control);
    c.slider->setValue(50000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(system.ControlValue(c.control), 50000); }, 10000))
        << c.name << " " << system.ControlValue(c.control);
    // Moved elsewhere: the slider follows.
    system.SetControlValue(c.control, 20000);
    // The opposite direction: the change is made through the other view, and the wizard has to
    // hear of it from the server.
    EXPECT_TRUE(QTest::qWaitFor([&] { return near(c.slider->value(), 20000); }, 10000))
        << c.name << " " << c.slider->value();
  }
}

namespace {

// The streams the PulseAudio server is playing and recording for anyone.
int PulseStreams() {
  int streams = 0;
  for (const char* kind : {"sink-inputs", "source-outputs"}) {
    QProcess pactl;
    // The short list has one line for each stream, so the number of line ends is the number of
    // streams.
    pactl.start("pactl", {"list", "short", kind});
    // A missing or hanging pactl gives -1, which is neither the 2 nor the 0 waited for, so the
    // test fails and does not take it for silence.
    if (!pactl.waitForFinished(10000)) return -1;
    streams += static_cast<int>(pactl.readAllStandardOutput().count('\n'));
  }
  return streams;
}

}  // namespace

TEST(AVWizardForm, LeavesNoSoundStreamBehind) {
  ASSERT_TRUE(setuptest::Pulse().Running());
  const struct {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. The pointer is
    // passed by reference so that the last case can destroy the wizard itself.
    void (*leave)(std::unique_ptr<TAVWizardForm>&);
  } cases[] = {
      {"next page", [](std::unique_ptr<TAVWizardForm>& w) { w->btnNext->click(); }},
      {"back", [](std::unique_ptr<TAVWizardForm>& w) { w->btnBack->click(); }},
      {"cancel", [](std::unique_ptr<TAVWizardForm>& w) { w->btnCancel->click(); }},
      {"destruction", [](std::unique_ptr<TAVWizardForm>& w) { w.reset(); }},
  };
  for (const auto& c : cases) {
    TFolder folder;
    TAVWizardForm::TSetup setup;
    setup.Store = folder.Store();
    auto w = std::make_unique<TAVWizardForm>(nullptr, std::move(setup));
    w->show();
    w->btnNext->click();
    w->btnNext->click();
    ASSERT_EQ(w->Page(), P::ATest) << c.name;
    // The null source recorded and the null sink played.
    EXPECT_TRUE(QTest::qWaitFor([] { return PulseStreams() == 2; }, 10000)) << c.name;
    c.leave(w);
    // Waiting for 0 also clears the way for the next case, whose count of 2 would be wrong with
    // streams left over.
    EXPECT_TRUE(QTest::qWaitFor([] { return PulseStreams() == 0; }, 10000)) << c.name;
  }
}
