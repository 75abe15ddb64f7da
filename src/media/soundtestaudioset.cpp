/*
 * Turns two device positions into mixer controls and holds them from Open to Close. Open looks up
 * both controls by device name and sets the backend's watch, which passes changes of either one to
 * the caller's function. Volume and SetVolume use the same two references.
 */
#include "media/soundtestaudioset.h"

namespace {

// A position outside the list gives an empty name: with two devices, both -1 and 2 do.
QString NameAt(const std::function<QStringList(mediadevices::Kind)>& names, mediadevices::Kind kind,
               int position) {
  if (position < 0 || !names) return {};
  const QStringList list = names(kind);
  return position < list.size() ? list[position] : QString();
}

}  // namespace

TSoundTestAudioSet::TSoundTestAudioSet(std::unique_ptr<IMixerBackend> backend,
                                       std::function<QStringList(mediadevices::Kind)> names)
    : FAudioSet(std::make_unique<TAudioSet>(std::move(backend))), FNames(std::move(names)) {}

TSoundTestAudioSet::~TSoundTestAudioSet() { Close(); }

bool TSoundTestAudioSet::Open(int microphone, int speaker,
                              std::function<void(Line, int)> onChange) {
  Close();
  FMicrophone =
      FAudioSet->MicrophoneVolume(NameAt(FNames, mediadevices::Kind::Microphone, microphone));
  FSpeaker = FAudioSet->SpeakerVolume(NameAt(FNames, mediadevices::Kind::Speaker, speaker));
  FOnChange = std::move(onChange);
  FOpen = true;
  // The function captures this, so the destructor has to go through Close, which replaces it.
  FAudioSet->Backend().Watch([this](int mixer, int control) {
    for (Line line : {Line::Microphone, Line::Speaker}) {
      const TAudioSet::TControlRef& ref = Ref(line);
      if (ref.IsValid() && ref.Mixer == mixer && ref.Control == control && FOnChange)
        FOnChange(line, FAudioSet->ControlValue(ref));
    }
  });
  // FOpen stays true even when this is false, so Close still takes the watch away.
  return FMicrophone.IsValid() || FSpeaker.IsValid();
}

void TSoundTestAudioSet::Close() {
  if (!FOpen) return;
  FAudioSet->Backend().Watch({});
  FOnChange = nullptr;
  FMicrophone = FSpeaker = {};
  FOpen = false;
}

int TSoundTestAudioSet::Volume(Line line) const {
  const TAudioSet::TControlRef& ref = Ref(line);
  return ref.IsValid() ? FAudioSet->ControlValue(ref) : -1;
}

void TSoundTestAudioSet::SetVolume(Line line, int value) {
  if (Ref(line).IsValid()) FAudioSet->SetControlValue(Ref(line), value);
}
