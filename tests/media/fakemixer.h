#pragma once
// A scripted mixer for the rules of the audio mixer settings: lines and
// controls laid out by the test, values kept in a table, every write
// recorded.

#include <QList>
#include <QMap>
#include <QPair>
#include <QStringList>

#include "media/audioset.h"

namespace mediatest {

class TFakeMixer : public IMixerBackend {
 public:
  struct TWrite {
    int Mixer;
    int Control;
    QList<int> Values;
  };

  int MixerCount() override { return static_cast<int>(Mixers.size()); }
  QList<mixer::TDestination> Destinations(int m) override {
    ++Walked;
    return m >= 0 && m < Mixers.size() ? Mixers[m] : QList<mixer::TDestination>{};
  }
  QList<int> Values(int m, int control) override { return State.value({m, control}); }
  bool SetValues(int m, int control, const QList<int>& values) override {
    if (!State.contains({m, control})) return false;
    Writes.append({m, control, values});
    State[{m, control}] = values;
    return true;
  }
  void Watch(std::function<void(int, int)> changed) override { Changed = std::move(changed); }

  // Adds a mixer and returns its number.
  int AddMixer() {
    Mixers.append(QList<mixer::TDestination>());
    return static_cast<int>(Mixers.size()) - 1;
  }
  // Adds a destination to a mixer and returns its place.
  int AddDestination(int m, const QString& name, mixer::TLineType type) {
    mixer::TDestination d;
    d.Line.Name = name;
    d.Line.Device = name;
    d.Line.Type = type;
    Mixers[m].append(d);
    return static_cast<int>(Mixers[m].size()) - 1;
  }
  int AddSource(int m, int destination, const QString& name, mixer::TLineType type) {
    mixer::TLine line;
    line.Name = name;
    line.Device = name;
    line.Type = type;
    Mixers[m][destination].Sources.append(line);
    return static_cast<int>(Mixers[m][destination].Sources.size()) - 1;
  }
  // Adds a control with its starting values (one per channel or item) to a
  // destination (source -1) or one of its sources; returns its Id.
  int AddControl(int m, int destination, int source, mixer::TControlType type,
                 const QList<int>& values, const QStringList& items = {}) {
    mixer::TControl c;
    c.Id = NextId++;
    c.Type = type;
    c.Channels = type == mixer::TControlType::SingleSelect ? 1 : static_cast<int>(values.size());
    c.Items = items;
    mixer::TDestination& d = Mixers[m][destination];
    (source < 0 ? d.Line : d.Sources[source]).Controls.append(c);
    State[{m, c.Id}] = values;
    return c.Id;
  }

  QList<int> Value(int m, int control) const { return State.value({m, control}); }

  QList<QList<mixer::TDestination>> Mixers;
  QMap<QPair<int, int>, QList<int>> State;
  QList<TWrite> Writes;
  int Walked = 0;
  int NextId = 100;
  std::function<void(int, int)> Changed;
};

// The mixer of an ordinary sound card: one mixer, speakers with their
// volume and mute, and on them a microphone (volume, mute, boost) and the
// programs' sound; the recording input with its own volume, a microphone,
// a line in and the stereo mix, each with volume and mute; with Selector
// the recording input takes one source at a time.
struct TSoundCard {
  explicit TSoundCard(bool selector) {
    using mixer::TControlType;
    using mixer::TLineType;
    TFakeMixer& f = *Mixer;
    const int m = f.AddMixer();
    const int play = f.AddDestination(m, "Speakers", TLineType::Speakers);
    PlayVolume = f.AddControl(m, play, -1, TControlType::Volume, {1000, 2000});
    PlayMute = f.AddControl(m, play, -1, TControlType::Mute, {0, 0});
    const int playMic = f.AddSource(m, play, "Microphone", TLineType::Microphone);
    PlayMicVolume = f.AddControl(m, play, playMic, TControlType::Volume, {3000});
    PlayMicMute = f.AddControl(m, play, playMic, TControlType::Mute, {1});
    Boost = f.AddControl(m, play, playMic, TControlType::OnOff, {0, 0});
    const int wave = f.AddSource(m, play, "Wave", TLineType::WaveOut);
    WaveVolume = f.AddControl(m, play, wave, TControlType::Volume, {4000, 4500});
    const int rec = f.AddDestination(m, "Recording", TLineType::WaveIn);
    RecVolume = f.AddControl(m, rec, -1, TControlType::Volume, {5000, 5000});
    const int recMic = f.AddSource(m, rec, "Microphone", TLineType::Microphone);
    RecMicVolume = f.AddControl(m, rec, recMic, TControlType::Volume, {6000});
    RecMicMute = f.AddControl(m, rec, recMic, TControlType::Mute, {1});
    const int lineIn = f.AddSource(m, rec, "Line In", TLineType::Analog);
    LineInVolume = f.AddControl(m, rec, lineIn, TControlType::Volume, {7000});
    LineInMute = f.AddControl(m, rec, lineIn, TControlType::Mute, {0});
    const int mix = f.AddSource(m, rec, "Stereo Mix", TLineType::Analog);
    MixVolume = f.AddControl(m, rec, mix, TControlType::Volume, {8000, 8000});
    MixMute = f.AddControl(m, rec, mix, TControlType::Mute, {0});
    if (selector)
      Selector = f.AddControl(m, rec, -1, TControlType::SingleSelect, {0, 1, 0},
                              {"Microphone", "Line In", "Stereo Mix"});
  }

  // The selector's item that is selected, -1 for none or several.
  int Selected() const {
    const QList<int> v = Mixer->Value(0, Selector);
    return v.count(1) == 1 ? static_cast<int>(v.indexOf(1)) : -1;
  }
  bool Muted(int control) const { return Mixer->Value(0, control).value(0) != 0; }

  std::unique_ptr<TFakeMixer> Owned = std::make_unique<TFakeMixer>();
  TFakeMixer* Mixer = Owned.get();
  int PlayVolume, PlayMute, PlayMicVolume, PlayMicMute, Boost, WaveVolume;
  int RecVolume, RecMicVolume, RecMicMute, LineInVolume, LineInMute, MixVolume, MixMute;
  int Selector = -1;
};

}  // namespace mediatest
