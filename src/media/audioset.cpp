/*
 * Finds the speaker and recording destinations of the system's mixers and reads or sets volumes,
 * mutes and source selection on them. The constructor keeps the first destination of each sort in
 * FPlayback and FRecording. Calls that name a line or source pick it from these copies, find a
 * control by type, and pass its mixer number and id to the backend. Control values are not kept
 * but read from the backend at each query. MicrophoneVolume and SpeakerVolume work apart from this
 * and search the mixers anew by device name.
 */
#include "media/audioset.h"

#include <algorithm>

using mixer::TControl;
using mixer::TControlType;
using mixer::TDestination;
using mixer::TLine;
using mixer::TLineType;

// A destination copied together with the number of its mixer, since control ids are passed to the
// backend along with that number. The line and control pointers handed out by the private helpers
// point into this copy and live as long as it does.
struct TAudioSet::TFound {
  int Mixer = -1;
  TDestination Destination;
};

namespace {

const TControl* FirstControl(const TLine& line, TControlType type) {
  for (const TControl& c : line.Controls)
    if (c.Type == type) return &c;
  return nullptr;
}

// A system without a mixer.
class TNoMixer : public IMixerBackend {
 public:
  int MixerCount() override { return 0; }
  QList<TDestination> Destinations(int) override { return {}; }
  QList<int> Values(int, int) override { return {}; }
  bool SetValues(int, int, const QList<int>&) override { return false; }
  void Watch(std::function<void(int, int)>) override {}
};

}  // namespace

// FindSource looks for these words in a lower-cased name, so a word with capital letters would
// never match.
const QStringList& TAudioSet::WhatYouHearWords() {
  static const QStringList words = {QStringLiteral("stereo"),       QStringLiteral("立体声"),
                                    QStringLiteral("您听到的声音"), QStringLiteral("混音"),
                                    QStringLiteral("混响"),         QStringLiteral("mix"),
                                    QStringLiteral("合成")};
  return words;
}

TAudioSet::TAudioSet(std::unique_ptr<IMixerBackend> backend) : FBackend(std::move(backend)) {
  FWords = WhatYouHearWords();
  // With no backend given, TNoMixer reports zero mixers, so the search below finds nothing and
  // both destinations stay null.
  if (!FBackend) FBackend = std::make_unique<TNoMixer>();
  const int mixers = FBackend->MixerCount();
  // Goes on until both are found, so the two may come from different mixers: speakers on mixer 0
  // and recording on mixer 1 is a valid result. Later finds of the same type are ignored.
  for (int m = 0; m < mixers && !(FPlayback && FRecording); ++m) {
    for (const TDestination& d : FBackend->Destinations(m)) {
      if (d.Line.Type == TLineType::Speakers && !FPlayback)
        FPlayback.reset(new TFound{m, d});
      else if (d.Line.Type == TLineType::WaveIn && !FRecording)
        FRecording.reset(new TFound{m, d});
    }
  }
}

TAudioSet::~TAudioSet() = default;

bool TAudioSet::HasPlayback() const { return FPlayback != nullptr; }
bool TAudioSet::HasRecording() const { return FRecording != nullptr; }

TAudioSet::TFound* TAudioSet::Destination(int code) const {
  if (code == kPlaybackDestination) return FPlayback.get();
  if (code == kRecordingDestination) return FRecording.get();
  return nullptr;
}

// The first source line of the kind that has controls at all; what you
// hear is an analog source whose name carries one of the words.
const TLine* TAudioSet::FindSource(const TFound& destination, TSourceKind kind) const {
  for (const TLine& source : destination.Destination.Sources) {
    // A source without controls offers nothing to read or set, so a later one of the same kind is
    // preferred.
    if (source.Controls.isEmpty()) continue;
    if (kind == TSourceKind::Microphone) {
      if (source.Type == TLineType::Microphone) return &source;
      continue;
    }
    if (source.Type != TLineType::Analog) continue;
    // Lower-cased to ignore case: "Stereo Mix" becomes "stereo mix" and matches the word "stereo".
    const QString name = source.Name.toLower();
    if (std::any_of(FWords.begin(), FWords.end(),
                    [&](const QString& word) { return name.contains(word); }))
      return &source;
  }
  return nullptr;
}

// The selector belongs to the destination's own line, not to a source. Null means that sources are
// switched by their own mute controls instead.
const TControl* TAudioSet::SelectorOf(const TFound& destination) const {
  return FirstControl(destination.Destination.Line, TControlType::SingleSelect);
}

// Maps a line code to the line whose volume counts, and sets mixer to the mixer it belongs to.
// Null means there is no such line; mixer must not be used then, as it may or may not have been
// set.
const TLine* TAudioSet::VolumeLine(int line, int& mixer) const {
  auto onRecording = [&](TSourceKind kind) -> const TLine* {
    if (!FRecording) return nullptr;
    mixer = FRecording->Mixer;
    const TLine* source = FindSource(*FRecording, kind);
    if (source && FirstControl(*source, TControlType::Volume)) return source;
    // A missing source, or one without a volume control, falls back to the recording destination's
    // own line, so the volume then applies to the whole recording. The playback lines below have
    // no such fallback.
    return &FRecording->Destination.Line;
  };
  auto onPlayback = [&](auto pick) -> const TLine* {
    if (!FPlayback) return nullptr;
    mixer = FPlayback->Mixer;
    return pick(*FPlayback);
  };
  switch (line) {
    case kPlaybackLine:
      return onPlayback([](const TFound& f) { return &f.Destination.Line; });
    case kRecordMicLine:
      return onRecording(TSourceKind::Microphone);
    case kPlaybackMicLine:
      return onPlayback([&](const TFound& f) { return FindSource(f, TSourceKind::Microphone); });
    case kWaveOutLine:
      return onPlayback([](const TFound& f) -> const TLine* {
        for (const TLine& s : f.Destination.Sources)
          if (s.Type == TLineType::WaveOut && !s.Controls.isEmpty()) return &s;
        return nullptr;
      });
    case kRecordStereoMixLine:
      return onRecording(TSourceKind::WhatYouHear);
    default:
      return nullptr;
  }
}

// Writes one value to all channels, so differences between left and right are lost. The value is
// brought into the control's range: with 0 to 65535, 70000 is written as 65535. Minimum must not
// exceed Maximum, which std::clamp requires. A control that reports 0 channels still gets one
// value.
void TAudioSet::WriteAll(int mixer, const TControl& control, int value) {
  const int v = std::clamp(value, control.Minimum, control.Maximum);
  FBackend->SetValues(mixer, control.Id, QList<int>(std::max(1, control.Channels), v));
}

// The loudest channel stands for the control: 20000 and 40000 read as 40000. An empty answer from
// the backend reads as 0.
int TAudioSet::ReadLargest(int mixer, const TControl& control) {
  const QList<int> values = FBackend->Values(mixer, control.Id);
  return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Gives 0 also when the line or its volume control is missing, so 0 does not prove that the line
// is silent. The result is in the control's own units, not in percent.
int TAudioSet::GetVolume(int line) {
  int mixer = -1;
  const TLine* l = VolumeLine(line, mixer);
  const TControl* volume = l ? FirstControl(*l, TControlType::Volume) : nullptr;
  return volume ? ReadLargest(mixer, *volume) : 0;
}

void TAudioSet::SetVolume(int line, int value) {
  int mixer = -1;
  const TLine* l = VolumeLine(line, mixer);
  if (const TControl* volume = l ? FirstControl(*l, TControlType::Volume) : nullptr)
    WriteAll(mixer, *volume, value);
}

// The playback line is muted as a whole on its destination; the two microphone lines are muted as
// sources. Other line codes, among them the wave-out and stereo-mix lines, are ignored.
void TAudioSet::SetMute(int line, bool muted) {
  switch (line) {
    case kPlaybackLine:
      if (!FPlayback) return;
      if (const TControl* mute = FirstControl(FPlayback->Destination.Line, TControlType::Mute))
        WriteAll(FPlayback->Mixer, *mute, muted ? 1 : 0);
      return;
    case kRecordMicLine:
      SetSourceMute(FRecording.get(), TSourceKind::Microphone, muted);
      return;
    case kPlaybackMicLine:
      SetSourceMute(FPlayback.get(), TSourceKind::Microphone, muted);
      return;
    default:
      return;
  }
}

// A recording selector takes one source at a time: unmuting a source
// selects it alone, and muting leaves the selection as it is, since
// selecting nothing is not a state such a selector has.
void TAudioSet::SetSourceMute(TFound* destination, TSourceKind kind, bool muted) {
  if (!destination) return;
  const TLine* source = FindSource(*destination, kind);
  if (!source) return;
  if (const TControl* selector = SelectorOf(*destination)) {
    if (muted) return;
    QList<int> values;
    // One value per selector item, in item order: for the items "Line In" and "Microphone" and the
    // source "Microphone" this writes 0, 1.
    for (const QString& item : selector->Items) values << (item == source->Name ? 1 : 0);
    FBackend->SetValues(destination->Mixer, selector->Id, values);
    return;
  }
  if (const TControl* mute = FirstControl(*source, TControlType::Mute))
    WriteAll(destination->Mixer, *mute, muted ? 1 : 0);
}

// On a recording selector the mute call has no effect and the unmute call does the switching, by
// selecting what you hear. With separate mute controls both calls write.
void TAudioSet::SetMusicMode() {
  SetSourceMute(FRecording.get(), TSourceKind::Microphone, true);
  SetSourceMute(FRecording.get(), TSourceKind::WhatYouHear, false);
  SetSourceMute(FPlayback.get(), TSourceKind::Microphone, true);
}

// The reverse of music mode: the microphone is opened for recording and playback, and what you
// hear is closed. On a recording selector, opening the microphone already deselects the rest.
void TAudioSet::SetSpeechMode() {
  SetSourceMute(FRecording.get(), TSourceKind::Microphone, false);
  SetSourceMute(FRecording.get(), TSourceKind::WhatYouHear, true);
  SetSourceMute(FPlayback.get(), TSourceKind::Microphone, false);
}

// Where the recording sources have their own mute controls, microphone and mix are recorded
// together; the microphone is opened on the playback side too.
void TAudioSet::SetKaraokeMode() {
  SetSourceMute(FRecording.get(), TSourceKind::Microphone, false);
  SetSourceMute(FRecording.get(), TSourceKind::WhatYouHear, false);
  SetSourceMute(FPlayback.get(), TSourceKind::Microphone, false);
}

// Takes the first on/off control of the playback side's microphone source as the boost. False also
// covers a missing destination, source or control.
bool TAudioSet::GetMicBoost() {
  if (!FPlayback) return false;
  const TLine* mic = FindSource(*FPlayback, TSourceKind::Microphone);
  const TControl* boost = mic ? FirstControl(*mic, TControlType::OnOff) : nullptr;
  return boost && ReadLargest(FPlayback->Mixer, *boost) != 0;
}

void TAudioSet::SetMicBoost(bool on) {
  if (!FPlayback) return;
  const TLine* mic = FindSource(*FPlayback, TSourceKind::Microphone);
  if (const TControl* boost = mic ? FirstControl(*mic, TControlType::OnOff) : nullptr)
    WriteAll(FPlayback->Mixer, *boost, on ? 1 : 0);
}

// Appends without clearing the list. If it was empty before, a name's position is the index that
// SourceOff and SetSourceOn expect.
void TAudioSet::GetSourceNames(int destination, QStringList& list) const {
  if (const TFound* d = Destination(destination))
    for (const TLine& source : d->Destination.Sources) list << source.Name;
}

namespace {

// The selector's item for a source: the item of the same name, else the
// one at the source's place.
int SelectorItem(const TControl& selector, const TLine& source, int index) {
  // Selector items and sources may be named differently. With two items, an unmatched source at
  // index 1 takes item 1, and one at index 2 gets -1, meaning no item.
  const int named = selector.Items.indexOf(source.Name);
  if (named >= 0) return named;
  return index < selector.Items.size() ? index : -1;
}

}  // namespace

// Reports off whenever the state cannot be told: unknown destination, index out of range, no
// matching selector item, or neither selector nor mute control.
bool TAudioSet::SourceOff(int destination, int index) {
  const TFound* d = Destination(destination);
  if (!d || index < 0 || index >= d->Destination.Sources.size()) return true;
  const TLine& source = d->Destination.Sources[index];
  if (const TControl* selector = SelectorOf(*d)) {
    const int item = SelectorItem(*selector, source, index);
    const QList<int> values = FBackend->Values(d->Mixer, selector->Id);
    // The selector has one value per item, and 0 means not selected. The size check covers a
    // backend that returns fewer values than there are items.
    return item < 0 || item >= values.size() || values[item] == 0;
  }
  const TControl* mute = FirstControl(source, TControlType::Mute);
  // As the largest channel value is used, one muted channel is enough to count the source as off.
  return !mute || ReadLargest(d->Mixer, *mute) != 0;
}

void TAudioSet::SetSourceOn(int destination, int index, bool on) {
  const TFound* d = Destination(destination);
  if (!d || index < 0 || index >= d->Destination.Sources.size()) return;
  const TLine& source = d->Destination.Sources[index];
  const TControl* selector = SelectorOf(*d);
  // Only switching on goes through the selector. Switching off leaves the selection alone and
  // falls through to the source's own mute control, if it has one.
  if (selector && on) {
    const int item = SelectorItem(*selector, source, index);
    if (item < 0) return;
    // Selects exactly one item: item 1 of 3 is written as 0, 1, 0.
    QList<int> values(selector->Items.size(), 0);
    values[item] = 1;
    FBackend->SetValues(d->Mixer, selector->Id, values);
    return;
  }
  // Mute is the opposite of on, hence the swapped values.
  if (const TControl* mute = FirstControl(source, TControlType::Mute))
    WriteAll(d->Mixer, *mute, on ? 0 : 1);
}

namespace {

// Accepts only volumes whose maximum is 65535, because SetControlValue clamps to 0..65535 without
// knowing the control's own range.
const TControl* FullRangeVolume(const TLine& line) {
  for (const TControl& c : line.Controls)
    if (c.Type == TControlType::Volume && c.Maximum == 65535) return &c;
  return nullptr;
}

bool IsDevice(const TLine& line, const QString& device) {
  // An empty device matches nothing; otherwise it would match lines whose device or name is empty.
  // The comparison is exact, including case.
  return !device.isEmpty() && (line.Device == device || line.Name == device);
}

}  // namespace

// Searches the recording destinations of all mixers, not just FRecording, since the device may sit
// on another one. The first matching microphone with a full-range volume wins. Mixer number and
// control id are returned rather than a pointer, as the list searched here is temporary.
TAudioSet::TControlRef TAudioSet::MicrophoneVolume(const QString& device) const {
  if (!FBackend) return {};
  const int mixers = FBackend->MixerCount();
  for (int m = 0; m < mixers; ++m)
    for (const TDestination& d : FBackend->Destinations(m)) {
      if (d.Line.Type != TLineType::WaveIn) continue;
      for (const TLine& source : d.Sources)
        if (source.Type == TLineType::Microphone && IsDevice(source, device))
          if (const TControl* c = FullRangeVolume(source)) return {m, c->Id};
    }
  return {};
}

// Matches the device against the speaker destination's own line, whereas MicrophoneVolume matches
// it against a source.
TAudioSet::TControlRef TAudioSet::SpeakerVolume(const QString& device) const {
  if (!FBackend) return {};
  const int mixers = FBackend->MixerCount();
  for (int m = 0; m < mixers; ++m)
    for (const TDestination& d : FBackend->Destinations(m))
      if (d.Line.Type == TLineType::Speakers && IsDevice(d.Line, device))
        if (const TControl* c = FullRangeVolume(d.Line)) return {m, c->Id};
  return {};
}

// Reads by reference alone and reports the largest channel, as ReadLargest does; an invalid
// reference or an empty answer gives 0.
int TAudioSet::ControlValue(TControlRef control) {
  if (!FBackend || !control.IsValid()) return 0;
  const QList<int> values = FBackend->Values(control.Mixer, control.Control);
  return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

void TAudioSet::SetControlValue(TControlRef control, int value) {
  if (!FBackend || !control.IsValid()) return;
  const int channels =
      std::max<qsizetype>(1, FBackend->Values(control.Mixer, control.Control).size());
  FBackend->SetValues(control.Mixer, control.Control,
                      QList<int>(channels, std::clamp(value, 0, 65535)));
}
