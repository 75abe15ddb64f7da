// The advanced settings window over a scripted mixer: its modes, its five
// bars and their lines, the boost box, the volume program link, the video
// device window link and closing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "app/shell.h"
#include "fakemixer.h"
#include "media/audioset.h"
#include "media/frmexpertsettings.h"
#include "support/testpaths.h"

using mediatest::TSoundCard;

namespace {

// Declared ahead because the constructor of TWindowKit calls it.
void Install(const QTemporaryDir& folder, const QString& name);

// A window over the scripted sound card, with no camera, and the volume
// programs Installed in a folder of its own.
struct TWindowKit {
  // All members are built before this body runs, so the programs folder already exists when files
  // are put in it. Installing comes before the window is made, so the window can find them from
  // the start.
  explicit TWindowKit(bool selector = false, const QStringList& installed = {}) : card(selector) {
    for (const QString& name : installed) Install(programs, name);
    TfrmExpertSettings::TSetup setup;
    setup.Mixer = std::move(card.Owned);
    // These two replacements report no devices and give no source element, so the tests don't
    // depend on a camera being attached.
    setup.Video.Devices.Names = [](mediadevices::Kind) { return QStringList(); };
    setup.Video.Devices.Element = [](mediadevices::Kind, int) -> GstElement* { return nullptr; };
    setup.Video.Store = &store;
    // The search is limited to the kit's own folder. Programs installed on the machine running the
    // tests can't change the result.
    setup.ProgramPaths = {programs.path()};
    window = std::make_unique<TfrmExpertSettings>(std::move(setup));
  }

  // The order of the members matters. They are destroyed in reverse, so the window goes first,
  // while the settings it points to and the folders still exist.
  TSoundCard card;
  QTemporaryDir programs;
  QTemporaryDir storeDir;
  // Uses storeDir in its initializer, so it must stay below it. The file lives in a temporary
  // folder, which keeps the tests off the user's own settings.
  QSettings store{storeDir.filePath("store.ini"), QSettings::IniFormat};
  std::unique_ptr<TfrmExpertSettings> window;
};

// An executable file of that name in the folder.
void Install(const QTemporaryDir& folder, const QString& name) {
  QFile program(folder.filePath(name));
  // A fatal assertion leaves only this function. The caller carries on, with the failure recorded.
  ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  program.write("#!/bin/sh\n");
  program.close();
  // Without the execute permission a search for executables would pass the file over.
  program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A click on a link label's text, as the user makes it.
void ClickLink(QLabel* label) {
  // A link reacts only where its text is drawn. Eight pixels from the left at half height lands on
  // the text, where the middle of a wide label could miss it.
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(8, label->height() / 2));
}

}  // namespace

TEST(FrmExpertSettings, TheWindowAndItsTexts) {
  TWindowKit kit;
  TfrmExpertSettings& w = *kit.window;
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("高级设置"));
  EXPECT_EQ(w.size(), QSize(385, 450));
  // The group boxes are looked up by object name, so renaming one in the window breaks this
  // helper.
  auto group = [&](const char* name) { return w.findChild<QGroupBox*>(name)->title(); };
  EXPECT_EQ(group("rgMode"), QString::fromUtf8("请根据您的需要进行选择："));
  EXPECT_EQ(group("gbPlayback"), QString::fromUtf8("播放源控制："));
  EXPECT_EQ(group("gbRecording"), QString::fromUtf8("录音源控制："));
  EXPECT_EQ(w.rbSing->text(), QString::fromUtf8("在麦上唱歌，打开混音"));
  EXPECT_EQ(w.rbTalk->text(), QString::fromUtf8("在麦上对话，只需要麦克风声音"));
  EXPECT_EQ(w.rbMusicOnly->text(), QString::fromUtf8("只在麦上放歌，麦克风静音"));
  EXPECT_TRUE(w.rbSing->isChecked());
  EXPECT_EQ(w.chkBoost->text(), QString::fromUtf8("加强"));
  // The two link labels are tested with contains(), which leaves room for link markup around the
  // visible words.
  EXPECT_TRUE(w.lblMoreVolume->text().contains(QString::fromUtf8("更多音量调节")));
  EXPECT_TRUE(w.lblOpenVideo->text().contains(QString::fromUtf8("打开本地视频")));
  EXPECT_EQ(w.btnClose->text(), QString::fromUtf8("关闭"));
  struct Label {
    const char* name;
    const char* text;
  } labels[] = {{"lblMaster", "总音量"},
                {"lblAccompany", "伴奏"},
                {"lblPlayMic", "麦克风"},
                {"lblStereoMix", "立体声混音"},
                {"lblRecordMic", "麦克风"}};
  for (const Label& l : labels) {
    QLabel* label = w.findChild<QLabel*>(l.name);
    ASSERT_NE(label, nullptr) << l.name;
    EXPECT_EQ(label->text(), QString::fromUtf8(l.text)) << l.name;
  }
  // Making the window writes nothing to the mixer.
  EXPECT_TRUE(kit.card.Mixer->Writes.isEmpty());
  w.show();
  EXPECT_TRUE(testpaths::KeepPicture(w.grab().toImage(), "frmexpertsettings.png"));
}

TEST(FrmExpertSettings, EachBarReadsAndWritesItsLine) {
  TWindowKit kit;
  TfrmExpertSettings& w = *kit.window;
  TSoundCard& card = kit.card;
  struct Case {
    const char* name;
    QSlider* bar;
    int control;
    // The position expected once the window is shown, which is the louder channel where a line has
    // two.
    int shown;
  } cases[] = {
      {"master: the playback destination", w.tbMaster, card.PlayVolume, 2000},
      {"accompaniment: the programs", w.tbAccompany, card.WaveVolume, 4500},
      {"microphone heard", w.tbPlayMic, card.PlayMicVolume, 3000},
      {"stereo mix recorded", w.tbStereoMix, card.MixVolume, 8000},
      {"microphone recorded", w.tbRecordMic, card.RecMicVolume, 6000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.bar->minimum(), 0) << c.name;
    EXPECT_EQ(c.bar->maximum(), 65535) << c.name;
  }
  // Showing reads the mixer again, as it is then.
  card.Mixer->State[{0, card.MixVolume}] = {8000, 8100};
  w.show();
  // Entry 3 is the stereo mix. Its channels are now 8000 and 8100, and the bar shows the louder,
  // 8100.
  cases[3].shown = 8100;
  for (const Case& c : cases) EXPECT_EQ(c.bar->value(), c.shown) << c.name;
  EXPECT_TRUE(card.Mixer->Writes.isEmpty());
  for (const Case& c : cases) {
    // Cleared for each bar, so the single write counted below belongs to this bar alone.
    card.Mixer->Writes.clear();
    // A slider signals only a real change. 33333 differs from all the positions shown, so the
    // handler is sure to run.
    c.bar->setValue(33333);
    // One write means one line per bar. The heard and the recorded microphone can thus be set
    // apart here, unlike with the control bar's send slider, which moves both.
    ASSERT_EQ(card.Mixer->Writes.size(), 1) << c.name;
    EXPECT_EQ(card.Mixer->Writes[0].Control, c.control) << c.name;
    const QList<int> values = card.Mixer->Value(0, c.control);
    // The expected list takes its length from the line, so the same check serves lines with one
    // channel and with two, and requires the same value in all of them.
    EXPECT_EQ(values, QList<int>(values.size(), 33333)) << c.name;
  }
}

TEST(FrmExpertSettings, EachButtonAppliesItsModeWhenChecked) {
  constexpr int kMicrophone = 0, kStereoMix = 2;
  struct Case {
    const char* name;
    QRadioButton* TfrmExpertSettings::*button;
    int selected;
    // Whether the microphone is muted in playback. It separates music from karaoke, which both
    // record the stereo mix.
    bool playMicMuted;
  } cases[] = {
      {"talking: speech", &TfrmExpertSettings::rbTalk, kMicrophone, false},
      {"music only: music", &TfrmExpertSettings::rbMusicOnly, kStereoMix, true},
      {"singing: karaoke", &TfrmExpertSettings::rbSing, kStereoMix, false},
  };
  // One window, the buttons clicked in turn: each becomes checked.
  TWindowKit kit(true);
  TfrmExpertSettings& w = *kit.window;
  w.show();
  for (const Case& c : cases) {
    // A radio button reacts on its indicator and text, not across its full width, so the click is
    // aimed six pixels in, at the indicator.
    QTest::mouseClick(w.*c.button, Qt::LeftButton, {}, QPoint(6, (w.*c.button)->height() / 2));
    EXPECT_TRUE((w.*c.button)->isChecked()) << c.name;
    EXPECT_EQ(kit.card.Selected(), c.selected) << c.name;
    EXPECT_EQ(kit.card.Muted(kit.card.PlayMicMute), c.playMicMuted) << c.name;
  }
  // A click on the checked button changes nothing.
  kit.card.Mixer->Writes.clear();
  // Modes are applied when a button becomes checked, not on each click, so this must not overwrite
  // volumes or mutes the user has set since.
  w.rbSing->click();
  EXPECT_TRUE(kit.card.Mixer->Writes.isEmpty());
}

TEST(FrmExpertSettings, TheBoostBox) {
  TWindowKit kit;
  TfrmExpertSettings& w = *kit.window;
  // The boost is switched on behind the window, which picks it up when it is shown.
  kit.card.Mixer->State[{0, kit.card.Boost}] = {1, 1};
  w.show();
  EXPECT_TRUE(w.chkBoost->isChecked());
  w.chkBoost->click();
  EXPECT_EQ(kit.card.Mixer->Value(0, kit.card.Boost), (QList<int>{0, 0}));
  EXPECT_FALSE(w.chkBoost->isChecked());
  w.chkBoost->click();
  EXPECT_EQ(kit.card.Mixer->Value(0, kit.card.Boost), (QList<int>{1, 1}));
  EXPECT_TRUE(w.chkBoost->isChecked());

  // No mixer: every bar at 0, the box stays off.
  TfrmExpertSettings::TSetup none;
  // A setup without a mixer is allowed, so the window must handle a missing one in both reading
  // and writing.
  TfrmExpertSettings bare(std::move(none));
  bare.show();
  EXPECT_EQ(bare.tbMaster->value(), 0);
  // The box flips itself when clicked, before any handler runs. With no boost to switch, the
  // window has to clear it again.
  bare.chkBoost->click();
  EXPECT_FALSE(bare.chkBoost->isChecked());
}

TEST(FrmExpertSettings, TheVolumeProgramIsTheFirstInstalled) {
  struct Case {
    const char* name;
    QStringList installed;
    QString program;
    QStringList arguments;
  } cases[] = {
      {"none", {}, {}, {}},
      {"GNOME", {"gnome-control-center"}, "gnome-control-center", {"sound"}},
      {"pavucontrol first", {"gnome-control-center", "pavucontrol"}, "pavucontrol", {}},
      {"KDE", {"systemsettings"}, "systemsettings", {"kcm_pulseaudio"}},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    for (const QString& name : c.installed) Install(folder, name);
    const TfrmExpertSettings::TProgram found = TfrmExpertSettings::VolumeProgram({folder.path()});
    // The program is found as a full path inside a temporary folder whose name changes, so only
    // the file name is compared.
    EXPECT_EQ(found.Program.isEmpty() ? QString() : QFileInfo(found.Program).fileName(), c.program)
        << c.name;
    EXPECT_EQ(found.Arguments, c.arguments) << c.name;
  }
}

TEST(FrmExpertSettings, MoreVolumeStartsTheVolumeProgram) {
  TShellRecorder shell;
  // Starts of programs go to the recorder while this object lives. It is declared after the
  // recorder, so it is destroyed before it.
  TScopedShell scoped(shell);
  {
    TWindowKit kit;
    kit.window->show();
    // With no volume program found, the link is disabled, and a click on it must start nothing.
    EXPECT_FALSE(kit.window->lblMoreVolume->isEnabled());
    ClickLink(kit.window->lblMoreVolume);
    EXPECT_TRUE(shell.Started.isEmpty());
  }
  TWindowKit kit(false, {"pavucontrol"});
  TfrmExpertSettings& w = *kit.window;
  w.show();
  EXPECT_TRUE(w.lblMoreVolume->isEnabled());
  ClickLink(w.lblMoreVolume);
  ASSERT_EQ(shell.Started.size(), 1);
  // The full path in the kit's folder is what gets started, not a bare name that would be looked
  // up again.
  EXPECT_EQ(shell.Started[0].Program, kit.programs.filePath("pavucontrol"));
  EXPECT_TRUE(shell.Started[0].Arguments.isEmpty());
}

TEST(FrmExpertSettings, OpenLocalVideoOpensTheVideoDeviceWindowOnce) {
  TWindowKit kit;
  TfrmExpertSettings& w = *kit.window;
  w.show();
  QSignalSpy asked(&w, &TfrmExpertSettings::OnOpenVideoDevice);
  // The video window is made at the first click, not together with this one.
  EXPECT_EQ(w.VideoWizzard(), nullptr);
  ClickLink(w.lblOpenVideo);
  EXPECT_EQ(asked.count(), 1);
  TfrmVideoWizzard* video = w.VideoWizzard();
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->isVisible());
  EXPECT_EQ(video->windowTitle(), QString::fromUtf8("视频设备"));
  // Closing must only hide the video window. If it were deleted on close, the second click could
  // not bring back the same object, and the saved pointer would dangle.
  video->close();
  ClickLink(w.lblOpenVideo);
  // The signal goes out on each click, even when the window already exists.
  EXPECT_EQ(asked.count(), 2);
  EXPECT_EQ(w.VideoWizzard(), video);
  EXPECT_TRUE(video->isVisible());
  // The search covers this window's children, so the video window is owned by it and destroyed
  // with it.
  EXPECT_EQ(w.findChildren<TfrmVideoWizzard*>().size(), 1);
}

TEST(FrmExpertSettings, ShowsCentredOnTheScreen) {
  TWindowKit kit;
  kit.window->show();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint offset = kit.window->frameGeometry().center() - screen.center();
  // Centres are whole pixels, so an odd size such as the width of 385 can be off by one. One pixel
  // on each axis gives the allowed sum of 2.
  EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST(FrmExpertSettings, CloseClosesTheWindow) {
  TWindowKit kit;
  kit.window->show();
  // Without this check, a window that had never appeared would also pass the final one.
  ASSERT_TRUE(kit.window->isVisible());
  kit.window->btnClose->click();
  EXPECT_FALSE(kit.window->isVisible());
}
