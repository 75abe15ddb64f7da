// The rules of the audio mixer settings over a scripted mixer: which line
// each volume, mute and mode reaches, with and without a recording
// selector, and what a missing mixer, line or control gives.
#include <gtest/gtest.h>

#include "fakemixer.h"
#include "media/audioset.h"

using mediatest::TFakeMixer;
using mediatest::TSoundCard;
using mixer::TControlType;
using mixer::TLineType;

namespace {

// Moves the card's mixer into the new set, so a card can be used for one set. The tests go on
// watching and changing the mixer through card.Mixer, which needs the set to stay alive.
std::unique_ptr<TAudioSet> Over(TSoundCard& card) {
  return std::make_unique<TAudioSet>(std::move(card.Owned));
}

}  // namespace

TEST(AudioSet, TheWalkTakesTheFirstSpeakersAndRecordingAndStops) {
  auto owned = std::make_unique<TFakeMixer>();
  // Taken before owned is moved into the set. The mixer object itself stays where it is, so f
  // remains valid for as long as the set lives.
  TFakeMixer& f = *owned;
  // Mixer 0 has only a recording input, mixer 1 two speakers, mixer 2
  // another recording input and is never looked at.
  const int m0 = f.AddMixer();
  const int rec0 = f.AddDestination(m0, "Rec0", TLineType::WaveIn);
  const int recVol = f.AddControl(m0, rec0, -1, TControlType::Volume, {11});
  const int m1 = f.AddMixer();
  const int play1 = f.AddDestination(m1, "Play1", TLineType::Speakers);
  const int playVol = f.AddControl(m1, play1, -1, TControlType::Volume, {22});
  const int play2 = f.AddDestination(m1, "Play2", TLineType::Speakers);
  f.AddControl(m1, play2, -1, TControlType::Volume, {33});
  const int m2 = f.AddMixer();
  f.AddDestination(m2, "Rec2", TLineType::WaveIn);

  TAudioSet set(std::move(owned));
  // Mixer 0 supplies the recording input and mixer 1 the speakers. With both found the walk ends,
  // so two of the three mixers are counted.
  EXPECT_EQ(f.Walked, 2);
  // 22 belongs to Play1; 33 would mean that the later speakers on the same mixer had replaced the
  // first.
  EXPECT_EQ(set.GetVolume(TAudioSet::kPlaybackLine), 22);
  EXPECT_EQ(set.GetVolume(TAudioSet::kRecordMicLine), 11);  // no microphone: the input itself
  set.SetVolume(TAudioSet::kPlaybackLine, 500);
  EXPECT_EQ(f.Value(m1, playVol), QList<int>{500});
  // Rec0 has no sources, so the stereo mix line also lands on the recording input's own volume.
  set.SetVolume(TAudioSet::kRecordStereoMixLine, 600);
  EXPECT_EQ(f.Value(m0, recVol), QList<int>{600});
}

TEST(AudioSet, EachVolumeLineReadsItsLargestChannelAndWritesEveryChannel) {
  TSoundCard card(false);
  auto set = Over(card);
  // The read column is the loudest channel of the control before anything is written. The control
  // column names the one control that a write to that line may reach.
  struct Case {
    const char* name;
    int line;
    int control;
    int read;
  } cases[] = {
      {"playback", TAudioSet::kPlaybackLine, card.PlayVolume, 2000},
      {"microphone on recording", TAudioSet::kRecordMicLine, card.RecMicVolume, 6000},
      {"microphone on playback", TAudioSet::kPlaybackMicLine, card.PlayMicVolume, 3000},
      {"programs on playback", TAudioSet::kWaveOutLine, card.WaveVolume, 4500},
      {"stereo mix on recording", TAudioSet::kRecordStereoMixLine, card.MixVolume, 8000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set->GetVolume(c.line), c.read) << c.name;
    // Emptied for each case so that the count below covers this one SetVolume call.
    card.Mixer->Writes.clear();
    set->SetVolume(c.line, 12345);
    ASSERT_EQ(card.Mixer->Writes.size(), 1) << c.name;
    EXPECT_EQ(card.Mixer->Writes[0].Control, c.control) << c.name;
    const QList<int> values = card.Mixer->Value(0, c.control);
    // The expected list takes its length from the control's own channel count, so the check fits
    // controls with one channel or several.
    EXPECT_EQ(values, QList<int>(values.size(), 12345)) << c.name;
    EXPECT_EQ(set->GetVolume(c.line), 12345) << c.name;
  }
  // 7 and -1 are no volume lines: reading gives 0 and writing leaves the mixer alone.
  EXPECT_EQ(set->GetVolume(7), 0);
  card.Mixer->Writes.clear();
  set->SetVolume(7, 1);
  set->SetVolume(-1, 1);
  EXPECT_TRUE(card.Mixer->Writes.isEmpty());
}

TEST(AudioSet, RecordingLinesFallBackToTheRecordingInput) {
  auto owned = std::make_unique<TFakeMixer>();
  TFakeMixer& f = *owned;
  const int m = f.AddMixer();
  f.AddDestination(m, "Speakers", TLineType::Speakers);
  const int rec = f.AddDestination(m, "Recording", TLineType::WaveIn);
  // The two channels differ so that the fallback also shows the larger one being read: 950, not
  // 900.
  const int recVol = f.AddControl(m, rec, -1, TControlType::Volume, {900, 950});
  // A microphone with only a mute, an analog source that is not what you
  // hear, and a stereo mix without controls: none of them has a volume.
  const int mic = f.AddSource(m, rec, "Mic", TLineType::Microphone);
  f.AddControl(m, rec, mic, TControlType::Mute, {0});
  // This source does have a volume, but its name holds none of the words for what you hear.
  // Reading 100 below would mean it had been taken by its type alone.
  const int cd = f.AddSource(m, rec, "CD Audio", TLineType::Analog);
  f.AddControl(m, rec, cd, TControlType::Volume, {100});
  f.AddSource(m, rec, "Stereo Mix", TLineType::Analog);
  TAudioSet set(std::move(owned));
  EXPECT_EQ(set.GetVolume(TAudioSet::kRecordMicLine), 950);
  EXPECT_EQ(set.GetVolume(TAudioSet::kRecordStereoMixLine), 950);
  set.SetVolume(TAudioSet::kRecordStereoMixLine, 77);
  EXPECT_EQ(f.Value(m, recVol), (QList<int>{77, 77}));
  // The playback lines have nothing behind them.
  EXPECT_EQ(set.GetVolume(TAudioSet::kPlaybackLine), 0);
  EXPECT_EQ(set.GetVolume(TAudioSet::kPlaybackMicLine), 0);
  EXPECT_EQ(set.GetVolume(TAudioSet::kWaveOutLine), 0);
}

TEST(AudioSet, WhatYouHearIsAnAnalogSourceNamedWithOneOfTheWords) {
  EXPECT_EQ(TAudioSet::WhatYouHearWords(),
            (QStringList{"stereo", "立体声", "您听到的声音", "混音", "混响", "mix", "合成"}));
  // A source needs both the analog type and one of the words. WAVE MIX matches mix whatever the
  // case, and 合成器 matches because it contains 合成. Mixed Mic contains mix too but is a microphone,
  // so it is passed over.
  struct Case {
    const char* name;
    TLineType type;
    bool found;
  } cases[] = {
      {"Stereo Mix", TLineType::Analog, true},   {"立体声混音", TLineType::Analog, true},
      {"您听到的声音", TLineType::Analog, true}, {"混响", TLineType::Analog, true},
      {"WAVE MIX", TLineType::Analog, true},     {"合成器", TLineType::Analog, true},
      {"Line In", TLineType::Analog, false},     {"Mixed Mic", TLineType::Microphone, false},
  };
  for (const Case& c : cases) {
    auto owned = std::make_unique<TFakeMixer>();
    TFakeMixer& f = *owned;
    const int m = f.AddMixer();
    const int rec = f.AddDestination(m, "Recording", TLineType::WaveIn);
    f.AddControl(m, rec, -1, TControlType::Volume, {1});
    const int source = f.AddSource(m, rec, QString::fromUtf8(c.name), c.type);
    f.AddControl(m, rec, source, TControlType::Volume, {2});
    TAudioSet set(std::move(owned));
    // The two volumes tell the outcomes apart: 2 is the source's own, 1 is the recording input's,
    // used when no source qualifies.
    EXPECT_EQ(set.GetVolume(TAudioSet::kRecordStereoMixLine), c.found ? 2 : 1) << c.name;
  }
}

TEST(AudioSet, MuteReachesThePlaybackOrTheMicrophones) {
  TSoundCard card(false);
  auto set = Over(card);
  set->SetMute(TAudioSet::kPlaybackLine, true);
  // The playback mute has two channels and both have to be switched.
  EXPECT_EQ(card.Mixer->Value(0, card.PlayMute), (QList<int>{1, 1}));
  // The recording and the playback microphone have separate mutes, so each is switched and checked
  // through its own line.
  set->SetMute(TAudioSet::kRecordMicLine, false);
  EXPECT_FALSE(card.Muted(card.RecMicMute));
  set->SetMute(TAudioSet::kPlaybackMicLine, false);
  EXPECT_FALSE(card.Muted(card.PlayMicMute));
  set->SetMute(TAudioSet::kPlaybackLine, false);
  EXPECT_EQ(card.Mixer->Value(0, card.PlayMute), (QList<int>{0, 0}));
  set->SetMute(TAudioSet::kRecordMicLine, true);
  EXPECT_TRUE(card.Muted(card.RecMicMute));
  // The other lines have no mute.
  card.Mixer->Writes.clear();
  set->SetMute(TAudioSet::kWaveOutLine, true);
  set->SetMute(TAudioSet::kRecordStereoMixLine, true);
  EXPECT_TRUE(card.Mixer->Writes.isEmpty());
}

TEST(AudioSet, ModesWithoutASelectorMuteAndUnmuteTheSources) {
  // The three flags are the mutes expected after the mode has run. Music silences both
  // microphones, speech silences the stereo mix, and karaoke leaves all three sources open.
  struct Case {
    const char* name;
    void (TAudioSet::*mode)();
    bool recMicMuted, mixMuted, playMicMuted;
  } cases[] = {
      {"music", &TAudioSet::SetMusicMode, true, false, true},
      {"speech", &TAudioSet::SetSpeechMode, false, true, false},
      {"karaoke", &TAudioSet::SetKaraokeMode, false, false, false},
  };
  for (const Case& c : cases) {
    // Start from the opposite of what the mode makes.
    TSoundCard card(false);
    // Written straight into the mixer's state, before the set is built. As each mute starts at the
    // opposite value, a mode that forgets one of them fails: for music the recording microphone
    // starts at 0 and has to become 1.
    card.Mixer->State[{0, card.RecMicMute}] = {c.recMicMuted ? 0 : 1};
    card.Mixer->State[{0, card.MixMute}] = {c.mixMuted ? 0 : 1};
    card.Mixer->State[{0, card.PlayMicMute}] = {c.playMicMuted ? 0 : 1};
    auto set = Over(card);
    (set.get()->*c.mode)();
    EXPECT_EQ(card.Muted(card.RecMicMute), c.recMicMuted) << c.name;
    EXPECT_EQ(card.Muted(card.MixMute), c.mixMuted) << c.name;
    EXPECT_EQ(card.Muted(card.PlayMicMute), c.playMicMuted) << c.name;
    EXPECT_FALSE(card.Muted(card.LineInMute)) << c.name;  // not touched
  }
}

TEST(AudioSet, ModesWithASelectorSelectOneSource) {
  // Positions in the recording sources, which are Microphone, Line In and Stereo Mix in that
  // order.
  constexpr int kMicrophone = 0, kStereoMix = 2;
  // The selector holds one source at a time, so karaoke cannot keep both the microphone and the
  // stereo mix and ends on the latter. The playback microphone is outside the selector and is
  // still muted or opened by its own control.
  struct Case {
    const char* name;
    void (TAudioSet::*mode)();
    int selected;
    bool playMicMuted;
  } cases[] = {
      {"speech selects the microphone", &TAudioSet::SetSpeechMode, kMicrophone, false},
      {"music selects what you hear", &TAudioSet::SetMusicMode, kStereoMix, true},
      {"karaoke ends with what you hear", &TAudioSet::SetKaraokeMode, kStereoMix, false},
  };
  for (const Case& c : cases) {
    // A new card for each case, so the selection left by one mode cannot make the next one pass.
    TSoundCard card(true);
    auto set = Over(card);
    (set.get()->*c.mode)();
    EXPECT_EQ(card.Selected(), c.selected) << c.name;
    EXPECT_EQ(card.Muted(card.PlayMicMute), c.playMicMuted) << c.name;
    // The sources' own mutes are left alone: the selector decides.
    EXPECT_TRUE(card.Muted(card.RecMicMute)) << c.name;
    EXPECT_FALSE(card.Muted(card.MixMute)) << c.name;
  }
  // One mode after the other moves the selection each time.
  TSoundCard card(true);
  auto set = Over(card);
  set->SetSpeechMode();
  set->SetMusicMode();
  EXPECT_EQ(card.Selected(), kStereoMix);
  set->SetSpeechMode();
  EXPECT_EQ(card.Selected(), kMicrophone);
}

TEST(AudioSet, WithASelectorMutingTheMicrophoneKeepsTheSelection) {
  TSoundCard card(true);
  auto set = Over(card);
  // With a selector, unmuting the recording microphone means selecting it; line in was selected at
  // the start.
  set->SetMute(TAudioSet::kRecordMicLine, false);
  EXPECT_EQ(card.Selected(), 0);
  card.Mixer->Writes.clear();
  // Muting does not move the selection and does not touch the microphone's own mute either, hence
  // no writes at all. SetSourceOn differs here: switching a source off does set its mute.
  set->SetMute(TAudioSet::kRecordMicLine, true);
  EXPECT_EQ(card.Selected(), 0);
  EXPECT_TRUE(card.Mixer->Writes.isEmpty());
  // The playback destination has no selector: its microphone mutes.
  set->SetMute(TAudioSet::kPlaybackMicLine, true);
  EXPECT_TRUE(card.Muted(card.PlayMicMute));
}

TEST(AudioSet, MicrophoneBoostIsThePlaybackMicrophonesSwitch) {
  TSoundCard card(false);
  auto set = Over(card);
  EXPECT_FALSE(set->GetMicBoost());
  set->SetMicBoost(true);
  EXPECT_EQ(card.Mixer->Value(0, card.Boost), (QList<int>{1, 1}));
  EXPECT_TRUE(set->GetMicBoost());
  // Changed behind the set's back, so the next read has to come from the mixer and not from a
  // remembered value.
  card.Mixer->State[{0, card.Boost}] = {0, 1};  // one channel on reads on
  EXPECT_TRUE(set->GetMicBoost());
  set->SetMicBoost(false);
  EXPECT_EQ(card.Mixer->Value(0, card.Boost), (QList<int>{0, 0}));
  EXPECT_FALSE(set->GetMicBoost());
}

TEST(AudioSet, RecordingSourcesWithoutASelectorFollowTheirMutes) {
  TSoundCard card(false);
  auto set = Over(card);
  // The entry already in the list shows that GetSourceNames appends and does not clear what the
  // caller passes in.
  QStringList names{"before"};
  set->GetSourceNames(TAudioSet::kRecordingDestination, names);
  EXPECT_EQ(names, (QStringList{"before", "Microphone", "Line In", "Stereo Mix"}));
  QStringList playback;
  set->GetSourceNames(TAudioSet::kPlaybackDestination, playback);
  EXPECT_EQ(playback, (QStringList{"Microphone", "Wave"}));

  // The index follows the order GetSourceNames gives: 0 is Microphone, 1 is Line In, 2 is Stereo
  // Mix.
  EXPECT_TRUE(set->SourceOff(TAudioSet::kRecordingDestination, 0));  // muted at start
  EXPECT_FALSE(set->SourceOff(TAudioSet::kRecordingDestination, 1));
  set->SetSourceOn(TAudioSet::kRecordingDestination, 0, true);
  EXPECT_FALSE(card.Muted(card.RecMicMute));
  EXPECT_FALSE(set->SourceOff(TAudioSet::kRecordingDestination, 0));
  set->SetSourceOn(TAudioSet::kRecordingDestination, 1, false);
  EXPECT_TRUE(card.Muted(card.LineInMute));
  EXPECT_TRUE(set->SourceOff(TAudioSet::kRecordingDestination, 1));
  // The programs' line has no mute: it reads off.
  EXPECT_TRUE(set->SourceOff(TAudioSet::kPlaybackDestination, 1));
  // Beyond the list, or another destination: off, and nothing written.
  card.Mixer->Writes.clear();
  // Three sources make 2 the last index, so 3 is the first one beyond the list.
  EXPECT_TRUE(set->SourceOff(TAudioSet::kRecordingDestination, 3));
  set->SetSourceOn(TAudioSet::kRecordingDestination, 3, true);
  set->SetSourceOn(4, 0, true);
  EXPECT_TRUE(card.Mixer->Writes.isEmpty());
}

TEST(AudioSet, RecordingSourcesWithASelectorFollowTheSelection) {
  TSoundCard card(true);
  auto set = Over(card);
  // The cases share one set and build on each other, so their order matters: the last row expects
  // 0 because the row before it selected the microphone.
  struct Case {
    const char* name;
    int index;
    bool on;
    int selected;
  } cases[] = {
      {"line in is selected at start", -1, true, 1},
      {"selecting the stereo mix", 2, true, 2},
      {"selecting the microphone", 0, true, 0},
      {"switching off the line in leaves the selection", 1, false, 0},
  };
  for (const Case& c : cases) {
    // Index -1 makes no call, which lets the first row check the state the card starts in.
    if (c.index >= 0) set->SetSourceOn(TAudioSet::kRecordingDestination, c.index, c.on);
    EXPECT_EQ(card.Selected(), c.selected) << c.name;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(set->SourceOff(TAudioSet::kRecordingDestination, i), i != c.selected)
          << c.name << " " << i;
  }
  // Switching a source off with a selector mutes it, where it has a mute.
  EXPECT_TRUE(card.Muted(card.LineInMute));
}

TEST(AudioSet, NoMixerDoesNothingAndReadsOff) {
  // Two ways to have no mixer: an object that lists none, and a null pointer. Both must behave the
  // same through all the calls below.
  std::unique_ptr<TAudioSet> sets[] = {std::make_unique<TAudioSet>(std::make_unique<TFakeMixer>()),
                                       std::make_unique<TAudioSet>(nullptr)};
  for (auto& set : sets) {
    EXPECT_FALSE(set->HasPlayback());
    EXPECT_FALSE(set->HasRecording());
    for (int line = 0; line <= 4; ++line) {
      EXPECT_EQ(set->GetVolume(line), 0) << line;
      set->SetVolume(line, 100);
      set->SetMute(line, true);
    }
    set->SetMusicMode();
    set->SetSpeechMode();
    set->SetKaraokeMode();
    set->SetMicBoost(true);
    EXPECT_FALSE(set->GetMicBoost());
    QStringList names;
    set->GetSourceNames(TAudioSet::kRecordingDestination, names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(set->SourceOff(TAudioSet::kRecordingDestination, 0));
    set->SetSourceOn(TAudioSet::kRecordingDestination, 0, true);
    EXPECT_FALSE(set->MicrophoneVolume("Microphone").IsValid());
    // A default-made reference points at no control, so its value reads as 0.
    EXPECT_EQ(set->ControlValue({}), 0);
  }
}

TEST(AudioSet, ADevicesVolumeControlForTheSetupSliders) {
  TSoundCard card(false);
  TFakeMixer* f = card.Mixer;
  auto set = Over(card);
  const TAudioSet::TControlRef mic = set->MicrophoneVolume("Microphone");
  ASSERT_TRUE(mic.IsValid());
  // The playback side has a source called Microphone as well, so the name alone would not settle
  // which control is meant.
  EXPECT_EQ(mic.Control, card.RecMicVolume);  // the recording input's microphone
  const TAudioSet::TControlRef speaker = set->SpeakerVolume("Speakers");
  ASSERT_TRUE(speaker.IsValid());
  EXPECT_EQ(speaker.Control, card.PlayVolume);
  EXPECT_EQ(set->ControlValue(speaker), 2000);
  // Setting through the reference reaches both channels, as SetVolume does for a line.
  set->SetControlValue(speaker, 32767);
  EXPECT_EQ(f->Value(0, card.PlayVolume), (QList<int>{32767, 32767}));
  EXPECT_EQ(set->ControlValue(speaker), 32767);
  // Line In exists as a recording source, so it is its type that rules it out. In the same way
  // Recording is not accepted as a speaker.
  EXPECT_FALSE(set->MicrophoneVolume("Line In").IsValid());  // not a microphone
  EXPECT_FALSE(set->SpeakerVolume("Recording").IsValid());
  EXPECT_FALSE(set->SpeakerVolume("").IsValid());
}
