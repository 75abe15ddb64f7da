#pragma once
// TPulseMixer: PulseAudio's server as the mixer of TAudioSet. One mixer:
// a speakers destination per sink (the default sink first) with its
// volume and mute, carrying a microphone line for each loopback of a
// source into it and one line for the sound that programs play into it;
// and one recording destination whose source lines are the sources, a
// sink's monitor shown as its "立体声混音" (what you hear).
//
// The server is talked to on a thread of libpulse's own; every call here
// waits for its answer, and changes reach Watch's function through the GUI
// thread's queue.

#include <QObject>
#include <memory>

#include "media/audioset.h"

struct pa_context;
struct pa_threaded_mainloop;

class TPulseMixer : public IMixerBackend {
 public:
  // Connects to the server the environment names (PULSE_SERVER, else the
  // user's own), without starting one. No server: no mixer.
  TPulseMixer();
  ~TPulseMixer() override;

  bool Connected() const { return FReady; }

  int MixerCount() override;
  QList<mixer::TDestination> Destinations(int mixer) override;
  QList<int> Values(int mixer, int control) override;
  bool SetValues(int mixer, int control, const QList<int>& values) override;
  void Watch(std::function<void(int mixer, int control)> changed) override;

  struct TState;

 private:
  bool Refresh(TState& state);

  pa_threaded_mainloop* FLoop = nullptr;
  pa_context* FContext = nullptr;
  bool FReady = false;
  bool FSubscribed = false;
  std::unique_ptr<QObject> FReceiver;  // lives on the GUI thread
  std::function<void(int, int)> FChanged;
};
