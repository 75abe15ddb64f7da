#pragma once
// TSoundTestAudioSet: the sound test page's two volume controls over the
// audio mixer settings (TAudioSet): the chosen microphone's recording
// volume and the chosen speaker's playback volume, found by the devices'
// names as the device lists give them.

#include <QStringList>
#include <functional>
#include <memory>

#include "media/audioset.h"
#include "media/soundtestmixer.h"
#include "platform/mediax/mediadevices.h"

class TSoundTestAudioSet : public ISoundTestMixer {
 public:
  // Names: the device lists the positions count in.
  TSoundTestAudioSet(std::unique_ptr<IMixerBackend> backend,
                     std::function<QStringList(mediadevices::Kind)> names = &mediadevices::Names);
  ~TSoundTestAudioSet() override;

  bool Open(int microphone, int speaker, std::function<void(Line, int)> onChange) override;
  void Close() override;
  bool IsOpen() const override { return FOpen; }
  int Volume(Line line) const override;
  void SetVolume(Line line, int value) override;

 private:
  TAudioSet::TControlRef& Ref(Line line) {
    return line == Line::Microphone ? FMicrophone : FSpeaker;
  }
  const TAudioSet::TControlRef& Ref(Line line) const {
    return line == Line::Microphone ? FMicrophone : FSpeaker;
  }

  std::unique_ptr<TAudioSet> FAudioSet;
  std::function<QStringList(mediadevices::Kind)> FNames;
  TAudioSet::TControlRef FMicrophone, FSpeaker;
  std::function<void(Line, int)> FOnChange;
  bool FOpen = false;
};
