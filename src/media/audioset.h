#pragma once
// TAudioSet: the audio mixer settings behind the microphone bar and the
// setup windows - volumes, mutes, the music, speech and karaoke modes, the
// microphone boost and the recording sources - over the system's mixer.
//
// The mixer is seen the way a sound card's mixer is drawn: mixers, each
// with destination lines (the speakers, the recording input), each
// destination with source lines (microphone, programs' sound, what you
// hear), and on every line a few controls (volume, mute, on/off switch,
// single-select recording selector). IMixerBackend is that picture of the
// system's mixer; TAudioSet holds the rules on top of it, so the rules are
// the same whatever the system mixer is.
//
// A missing mixer, line or control makes the operation do nothing: volume
// reads give 0, mute, boost and source reads give off.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace mixer {

enum class TLineType {
  Speakers,    // a playback destination
  WaveIn,      // a recording destination
  Microphone,  // a microphone source
  WaveOut,     // the sound that programs play
  Analog,      // any other source (line in, what you hear, ...)
};

enum class TControlType {
  Volume,        // one value per channel, Minimum..Maximum
  Mute,          // one 0/1 per channel, 1 = muted
  OnOff,         // one 0/1 per channel, 1 = on (a boost switch)
  SingleSelect,  // one 0/1 per item of Items, exactly one item is 1
};

struct TControl {
  int Id = -1;  // the backend's name of the control within its mixer
  TControlType Type = TControlType::Volume;
  int Channels = 1;
  int Minimum = 0;
  int Maximum = 65535;
  QStringList Items;  // SingleSelect: the names of the lines it selects from
};

struct TLine {
  QString Name;    // as the mixer shows it
  QString Device;  // the sound device the line belongs to, as the device lists name it
  TLineType Type = TLineType::Analog;
  QList<TControl> Controls;
};

struct TDestination {
  TLine Line;
  QList<TLine> Sources;
};

}  // namespace mixer

// The system's mixer. Values are read and written live; the lines and
// controls of Destinations stay valid while their devices exist.
class IMixerBackend {
 public:
  virtual ~IMixerBackend() = default;
  // 0 when the system has no mixer (or it cannot be reached).
  virtual int MixerCount() = 0;
  virtual QList<mixer::TDestination> Destinations(int mixer) = 0;
  // One value per channel (per item for a selector); empty when the control
  // is gone.
  virtual QList<int> Values(int mixer, int control) = 0;
  // False when the control is gone or the values do not fit it.
  virtual bool SetValues(int mixer, int control, const QList<int>& values) = 0;
  // Changed is called on the GUI thread after a control of the mixer has
  // changed, by this program or another (control -1: the mixer cannot tell
  // which, read them all again); an empty function stops it.
  virtual void Watch(std::function<void(int mixer, int control)> changed) = 0;
};

// The system's mixer: PulseAudio's server (see the README's "Audio mixer").
std::unique_ptr<IMixerBackend> CreateSystemMixer();

class TAudioSet {
 public:
  // The lines of GetVolume, SetVolume and SetMute.
  enum TVolumeLine {
    kPlaybackLine = 0,        // the playback destination
    kRecordMicLine = 1,       // microphone on the recording destination (or the destination)
    kPlaybackMicLine = 2,     // microphone on the playback destination
    kWaveOutLine = 3,         // programs' sound on the playback destination
    kRecordStereoMixLine = 4  // what you hear on the recording destination (or the destination)
  };
  // The destinations of GetSourceNames, SourceOff and SetSourceOn.
  static constexpr int kPlaybackDestination = 3;
  static constexpr int kRecordingDestination = 5;

  // The words that tell the what-you-hear source among the analog sources,
  // matched against the lower-cased line name.
  static const QStringList& WhatYouHearWords();

  // Walks the mixers: the first speakers destination becomes the playback
  // destination, the first wave input the recording destination; the walk
  // stops at the first mixer after which both are known.
  explicit TAudioSet(std::unique_ptr<IMixerBackend> backend = CreateSystemMixer());
  ~TAudioSet();
  TAudioSet(const TAudioSet&) = delete;
  TAudioSet& operator=(const TAudioSet&) = delete;

  bool HasPlayback() const;
  bool HasRecording() const;

  // Every channel is written; the largest channel is read.
  int GetVolume(int line);
  void SetVolume(int line, int value);
  // Line 0: the playback destination's mute; lines 1 and 2 the microphone
  // source of the recording or playback destination (a selector is left
  // alone when muting).
  void SetMute(int line, bool muted);

  // Microphone on recording muted, what you hear on recording unmuted,
  // microphone on playback muted.
  void SetMusicMode();
  // Microphone on recording unmuted, what you hear muted, microphone on
  // playback unmuted.
  void SetSpeechMode();
  // All three unmuted; with a selector what you hear ends selected.
  void SetKaraokeMode();

  // The first on/off control of the playback destination's microphone.
  bool GetMicBoost();
  void SetMicBoost(bool on);

  // Appends the names of the destination's source lines.
  void GetSourceNames(int destination, QStringList& list) const;
  // With a selector: true when the item is not selected; otherwise the
  // source's mute.
  bool SourceOff(int destination, int index);
  // With a selector and On: selects only that item; otherwise sets the
  // source's mute to not On.
  void SetSourceOn(int destination, int index, bool on);

  // The volume control of a device's line, for the setup windows' sliders:
  // a microphone's source line on a recording destination, a speaker's
  // playback destination; the first volume control of maximum 65535.
  struct TControlRef {
    int Mixer = -1;
    int Control = -1;
    bool IsValid() const { return Mixer >= 0 && Control >= 0; }
  };
  TControlRef MicrophoneVolume(const QString& device) const;
  TControlRef SpeakerVolume(const QString& device) const;
  // The largest channel of a volume control (0 when invalid or gone).
  int ControlValue(TControlRef control);
  // Writes every channel; nothing when invalid or gone.
  void SetControlValue(TControlRef control, int value);

  // The mixer underneath, for watching its changes.
  IMixerBackend& Backend() { return *FBackend; }

 private:
  struct TFound;
  enum class TSourceKind { Microphone, WhatYouHear };
  TFound* Destination(int code) const;
  const mixer::TLine* VolumeLine(int line, int& mixer) const;
  const mixer::TLine* FindSource(const TFound& destination, TSourceKind kind) const;
  const mixer::TControl* SelectorOf(const TFound& destination) const;
  void SetSourceMute(TFound* destination, TSourceKind kind, bool muted);
  void WriteAll(int mixer, const mixer::TControl& control, int value);
  int ReadLargest(int mixer, const mixer::TControl& control);

  std::unique_ptr<IMixerBackend> FBackend;
  std::unique_ptr<TFound> FPlayback;
  std::unique_ptr<TFound> FRecording;
  QStringList FWords;
};
