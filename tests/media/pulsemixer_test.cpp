// The audio mixer settings over a real PulseAudio server of the test's own
// (null sink "out", null source "in"): what is written reaches the server,
// as pactl sees it, and what the server holds is read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include <QRadioButton>
#include <QSlider>

#include "media/audioset.h"
#include "media/framecontrol.h"
#include "media/frmexpertsettings.h"
#include "media/pulsemixer.h"
#include "pulsetestserver.h"

using mediatest::TPulseTestServer;

namespace {

// Runs the program's mixer code against a live PulseAudio server and checks it from the other side
// with pactl. TAudioSet, or the control bar and settings window, writes a volume, mute or mode;
// pactl's text is then searched for the mute state or parsed into raw volumes, which are compared
// after scaling between the two ranges. Other tests go the opposite way and let pactl make the
// change that the program has to read. Volumes set through pactl come before the object that
// should start from them.
const QString kSink = QStringLiteral("Null Output");
const QString kSource = QStringLiteral("Null Input");
// A monitor records what its sink plays, so it is listed as stereo mix with the server's own
// description in brackets.
const QString kMonitor = QStringLiteral("立体声混音(Monitor of Null Output)");

// The server's raw per-channel volumes in pactl's answer.
QList<long> RawVolumes(const QString& pactlOutput) {
  QList<long> values;
  // Takes the number between a colon and a slash. In "front-left: 30000 / 46% / ..." that is
  // 30000; the percentage has no colon before it and is skipped.
  static const QRegularExpression channel(QStringLiteral(":\\s*(\\d+)\\s*/"));
  for (auto it = channel.globalMatch(pactlOutput); it.hasNext();)
    values << it.next().captured(1).toLong();
  return values;
}

// The server's 100% is 65536; the mixer's is 65535.
long ServerValue(int value) { return std::lround(value * 65536.0 / 65535.0); }
// The ranges differ by one, which shows in the upper half: mixer 40000 is 40000.61 on the server,
// rounded to 40001, and 40001 comes back as 40000.39, rounded to 40000. A value such as 30000 is
// the same on both sides.
int MixerValue(long raw) { return static_cast<int>(std::lround(raw * 65535.0 / 65536.0)); }

// Keeps the event loop running instead of sleeping, so that work waiting in it gets done. The
// condition is asked once more at the end, so one that comes true just at the deadline still
// counts.
template <class Condition>
bool WaitFor(Condition done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class PulseMixer : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running without a server.
  void SetUp() override { ASSERT_TRUE(FServer.Started()) << "pulseaudio did not start"; }
  // The fixture is built anew for each test, so volumes, mutes and loaded modules do not carry
  // over.
  TPulseTestServer FServer;
};

}  // namespace

TEST_F(PulseMixer, TheServersDevicesAreTheLines) {
  TAudioSet set;
  EXPECT_TRUE(set.HasPlayback());
  EXPECT_TRUE(set.HasRecording());
  QStringList recording;
  set.GetSourceNames(TAudioSet::kRecordingDestination, recording);
  EXPECT_TRUE(recording.contains(kSource)) << recording.join(", ").toStdString();
  EXPECT_TRUE(recording.contains(kMonitor)) << recording.join(", ").toStdString();
  EXPECT_EQ(recording.size(), 2);
  QStringList playback;
  set.GetSourceNames(TAudioSet::kPlaybackDestination, playback);
  // The wave line is listed although no program is playing yet.
  EXPECT_EQ(playback, QStringList{QStringLiteral("波形")});
}

TEST_F(PulseMixer, VolumesAreWrittenToTheServerAndReadBack) {
  struct Case {
    const char* name;
    int line;
    QStringList pactl;
  } cases[] = {
      {"playback: the sink", TAudioSet::kPlaybackLine, {"get-sink-volume", "out"}},
      {"microphone on recording: the source",
       TAudioSet::kRecordMicLine,
       {"get-source-volume", "in"}},
      {"what you hear: the sink's monitor",
       TAudioSet::kRecordStereoMixLine,
       {"get-source-volume", "out.monitor"}},
  };
  TAudioSet set;
  int value = 40000;
  for (const Case& c : cases) {
    set.SetVolume(c.line, value);
    const QList<long> raw = RawVolumes(FServer.Pactl(c.pactl));
    ASSERT_EQ(raw.size(), 2) << c.name;  // both channels
    EXPECT_EQ(raw, (QList<long>{ServerValue(value), ServerValue(value)})) << c.name;
    EXPECT_EQ(set.GetVolume(c.line), value) << c.name;
    // Gives each line its own number, 40000, 32223 and 24446, so a write that landed on the wrong
    // line would show.
    value -= 7777;
  }
  // A second reader sees the same.
  TAudioSet other;
  EXPECT_EQ(other.GetVolume(TAudioSet::kPlaybackLine), 40000);
  EXPECT_EQ(other.GetVolume(TAudioSet::kRecordMicLine), 40000 - 7777);
}

TEST_F(PulseMixer, TheLoudestChannelIsRead) {
  FServer.Pactl({"set-sink-volume", "out", "20000", "30000"});
  TAudioSet set;
  EXPECT_EQ(set.GetVolume(TAudioSet::kPlaybackLine), MixerValue(30000));
  // A write levels the channels: the mixer's top of 65535 becomes 65536 on both, and the uneven
  // 20000 and 30000 are gone.
  set.SetVolume(TAudioSet::kPlaybackLine, 65535);
  EXPECT_EQ(RawVolumes(FServer.Pactl({"get-sink-volume", "out"})), (QList<long>{65536, 65536}));
}

TEST_F(PulseMixer, MutesAndModesReachTheServer) {
  // Builds the pactl command from the kind, so "sink" asks get-sink-mute, and looks for "yes" in
  // the answer.
  auto muted = [&](const char* kind, const char* name) {
    return FServer.Pactl({QString("get-%1-mute").arg(kind), name}).contains("yes");
  };
  TAudioSet set;
  set.SetMute(TAudioSet::kPlaybackLine, true);
  EXPECT_TRUE(muted("sink", "out"));
  set.SetMute(TAudioSet::kPlaybackLine, false);
  EXPECT_FALSE(muted("sink", "out"));
  // The microphone stays muted from here, so the speech case below has to unmute it actively.
  set.SetMute(TAudioSet::kRecordMicLine, true);
  EXPECT_TRUE(muted("source", "in"));

  struct Case {
    const char* name;
    void (TAudioSet::*mode)();
    bool microphoneMuted, monitorMuted;
  } cases[] = {
      {"speech", &TAudioSet::SetSpeechMode, false, true},
      {"music", &TAudioSet::SetMusicMode, true, false},
      {"karaoke", &TAudioSet::SetKaraokeMode, false, false},
  };
  // Each mode starts from what the one before left: speech opens the microphone and mutes the
  // monitor, music swaps the two, and karaoke has to open the microphone again while leaving the
  // monitor open.
  for (const Case& c : cases) {
    (set.*c.mode)();
    EXPECT_EQ(muted("source", "in"), c.microphoneMuted) << c.name;
    EXPECT_EQ(muted("source", "out.monitor"), c.monitorMuted) << c.name;
  }
}

TEST_F(PulseMixer, RecordingSourcesSwitchOnAndOff) {
  TAudioSet set;
  QStringList names;
  set.GetSourceNames(TAudioSet::kRecordingDestination, names);
  // The monitor is in the same list, so the position is looked up by name; a missing name gives -1
  // and stops at the assertion.
  const int source = static_cast<int>(names.indexOf(kSource));
  ASSERT_GE(source, 0);
  set.SetSourceOn(TAudioSet::kRecordingDestination, source, false);
  // Switching a source off is a mute on the server, and its volume is not part of the check.
  EXPECT_TRUE(FServer.Pactl({"get-source-mute", "in"}).contains("yes"));
  EXPECT_TRUE(set.SourceOff(TAudioSet::kRecordingDestination, source));
  set.SetSourceOn(TAudioSet::kRecordingDestination, source, true);
  EXPECT_TRUE(FServer.Pactl({"get-source-mute", "in"}).contains("no"));
  EXPECT_FALSE(set.SourceOff(TAudioSet::kRecordingDestination, source));
}

TEST_F(PulseMixer, ALoopbackIsTheMicrophoneOnPlaybackAndProgramsAreTheWaveLine) {
  // The loopback plays the source into the sink as a stream of its own, which is what the
  // microphone line on playback controls.
  FServer.Pactl({"load-module", "module-loopback", "source=in", "sink=out"});
  // A program playing into the sink.
  QProcess player;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  player.setProcessEnvironment(env);
  // /dev/zero never ends, so the silent stream stays open until the player is killed.
  player.start("pacat", {"--playback", "--device=out", "--raw", "/dev/zero"});
  ASSERT_TRUE(player.waitForStarted(10000));
  ASSERT_TRUE(WaitFor([&] {
    // pactl prints one line per stream, so two line breaks mean that both the loopback and the
    // player have arrived. The mixer is created only after that.
    return FServer.Pactl({"list", "short", "sink-inputs"}).count('\n') >= 2;
  })) << FServer.Pactl({"list", "short", "sink-inputs"}).toStdString();

  TAudioSet set;
  set.SetVolume(TAudioSet::kPlaybackMicLine, 30000);
  EXPECT_EQ(set.GetVolume(TAudioSet::kPlaybackMicLine), 30000);
  set.SetVolume(TAudioSet::kWaveOutLine, 20000);
  EXPECT_EQ(set.GetVolume(TAudioSet::kWaveOutLine), 20000);
  // Each stream of the sink carries its own value.
  const QString streams = FServer.Pactl({"list", "sink-inputs"});
  // The slash after the number ties the match to a raw volume as pactl prints it.
  EXPECT_TRUE(streams.contains(QString::number(ServerValue(30000)) + " /"))
      << streams.toStdString();
  EXPECT_TRUE(streams.contains(QString::number(ServerValue(20000)) + " /"))
      << streams.toStdString();
  // The player does not end by itself, and a QProcess should not be destroyed while its program
  // runs.
  player.kill();
  player.waitForFinished(10000);
}

TEST_F(PulseMixer, ADevicesVolumeAndItsChanges) {
  TAudioSet set;
  const TAudioSet::TControlRef speaker = set.SpeakerVolume(kSink);
  const TAudioSet::TControlRef microphone = set.MicrophoneVolume(kSource);
  ASSERT_TRUE(speaker.IsValid());
  ASSERT_TRUE(microphone.IsValid());
  set.SetControlValue(microphone, 32767);
  EXPECT_EQ(RawVolumes(FServer.Pactl({"get-source-volume", "in"})),
            (QList<long>{ServerValue(32767), ServerValue(32767)}));

  QList<int> changed;
  set.Backend().Watch([&](int, int control) { changed << control; });
  FServer.Pactl({"set-sink-volume", "out", "12345"});
  // The notice arrives through the event loop, so the test waits for it instead of checking right
  // after pactl returns.
  EXPECT_TRUE(WaitFor([&] { return changed.contains(speaker.Control); }));
  EXPECT_EQ(set.ControlValue(speaker), MixerValue(12345));
  // The callback refers to changed, which is destroyed before set, so it has to be removed while
  // both still exist.
  set.Backend().Watch({});
}

TEST_F(PulseMixer, TheBarAndTheAdvancedSettingsDriveTheServer) {
  FServer.Pactl({"set-sink-volume", "out", "30000"});
  FServer.Pactl({"set-source-volume", "in", "20000"});
  TframeControl bar;
  EXPECT_EQ(bar.trdVolumeRece->value(), MixerValue(30000));
  EXPECT_EQ(bar.trdVolumeSend->value(), MixerValue(20000));
  bar.trdVolumeSend->setValue(50000);
  EXPECT_EQ(RawVolumes(FServer.Pactl({"get-source-volume", "in"})),
            (QList<long>{ServerValue(50000), ServerValue(50000)}));

  TfrmExpertSettings settings;
  settings.show();
  EXPECT_EQ(settings.tbMaster->value(), MixerValue(30000));
  // The bar's 50000 went to the server as 50001 and scales back to 50000, so the window shows the
  // same value as the bar.
  EXPECT_EQ(settings.tbRecordMic->value(), 50000);
  settings.tbStereoMix->setValue(1234);
  EXPECT_EQ(RawVolumes(FServer.Pactl({"get-source-volume", "out.monitor"})),
            (QList<long>{ServerValue(1234), ServerValue(1234)}));
  settings.rbTalk->click();
  // The talk button mutes the monitor, as speech mode does above.
  EXPECT_TRUE(FServer.Pactl({"get-source-mute", "out.monitor"}).contains("yes"));
}

TEST(PulseMixerAbsent, NoServerIsNoMixer) {
  const QByteArray previous = qgetenv("PULSE_SERVER");
  // qgetenv returns an empty array for an unset variable as well as for an empty one, so this flag
  // is needed to restore the right state.
  const bool had = qEnvironmentVariableIsSet("PULSE_SERVER");
  qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
  {
    // The inner block ends the life of both objects before PULSE_SERVER is put back.
    TPulseMixer backend;
    EXPECT_FALSE(backend.Connected());
    EXPECT_EQ(backend.MixerCount(), 0);
    TAudioSet set;
    EXPECT_FALSE(set.HasPlayback());
    EXPECT_EQ(set.GetVolume(TAudioSet::kPlaybackLine), 0);
    // With no mixer this write has no target and must simply return.
    set.SetVolume(TAudioSet::kPlaybackLine, 100);
  }
  if (had)
    qputenv("PULSE_SERVER", previous);
  else
    qunsetenv("PULSE_SERVER");
}
