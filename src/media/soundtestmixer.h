#pragma once
// ISoundTestMixer: the two volume controls the setup wizard's sound test
// page moves - the recording volume of the chosen microphone and the
// playback volume of the chosen speaker, 0 to 65535 each. A mixer
// backend (PulseAudio or the ALSA simple mixer) implements it; without
// one the sliders move and nothing is written.

#include <functional>

class ISoundTestMixer {
 public:
  enum class Line { Microphone, Speaker };
  static constexpr int kMaxVolume = 65535;

  virtual ~ISoundTestMixer() = default;

  // Opens the controls of the devices at those positions (-1: none).
  // Changes made by anyone else are reported through OnChange with the
  // line and its new value. False when neither control exists.
  virtual bool Open(int microphone, int speaker, std::function<void(Line, int)> onChange) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The current value of a line; -1 when it has no control.
  virtual int Volume(Line line) const = 0;
  virtual void SetVolume(Line line, int value) = 0;
};
