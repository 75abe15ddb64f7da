/*
 * Presents a PulseAudio server as one mixer: each sink is a playback destination with its loopback
 * streams and the remaining programs as lines, and the sources form one recording destination.
 * Destinations, Values and SetValues each take a new snapshot through Refresh and look objects up
 * by the index packed in the control's Id. libpulse runs callbacks on its own thread, so requests
 * are made with the loop's lock held, and Wait sleeps until a callback signals. Watch passes
 * server events on as control Ids through a queued call.
 */
#include "media/pulsemixer.h"

#include <pulse/pulseaudio.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>

using mixer::TControl;
using mixer::TControlType;
using mixer::TDestination;
using mixer::TLine;
using mixer::TLineType;

namespace {

// A control's Id: what it is in its high byte, the server's index of the
// sink, source or stream below.
enum TKind : int {
  // Kinds start at 1 and end at 8, so an Id made from them is neither 0 nor negative; Watch can
  // use -1 for a change that belongs to no single control.
  kSinkVolume = 1,
  kSinkMute,
  kSourceVolume,
  kSourceMute,
  kLoopbackVolume,  // a loopback stream of a source into a sink
  kLoopbackMute,
  kProgramsVolume,  // every other stream into a sink, together
  kProgramsMute,
};

// Kind 3 with index 5 gives 0x03000005; KindOf shifts the 3 back out and IndexOf masks out the 5.
// The index has 24 bits here.
int ControlId(TKind kind, uint32_t index) {
  return static_cast<int>(kind) << 24 | static_cast<int>(index & 0xFFFFFF);
}
TKind KindOf(int id) { return static_cast<TKind>(id >> 24); }
uint32_t IndexOf(int id) { return static_cast<uint32_t>(id & 0xFFFFFF); }

TControl Control(TKind kind, uint32_t index, TControlType type, int channels = 1) {
  TControl c;
  c.Id = ControlId(kind, index);
  c.Type = type;
  c.Channels = channels;
  return c;
}

// The server's volume scale has its 100% at PA_VOLUME_NORM; the mixer's
// controls run 0..65535 up to 100%, and rounding both ways keeps a value
// written the value read.
int ToControl(pa_volume_t v) {
  const double norm = PA_VOLUME_NORM;
  // Volumes amplified above 100% are cut to it and read as 65535.
  return static_cast<int>(std::lround(std::min<double>(v, norm) * 65535.0 / norm));
}
// PA_VOLUME_NORM is 65536, so 32768 is written as 32768.50001, rounded to 32769, and ToControl
// brings that back from 32768.49998 to 32768.
pa_volume_t ToServer(int value) {
  return static_cast<pa_volume_t>(
      std::lround(std::clamp(value, 0, 65535) * PA_VOLUME_NORM / 65535.0));
}

QList<int> ChannelValues(const pa_cvolume& volume) {
  QList<int> values;
  for (int c = 0; c < volume.channels; ++c) values << ToControl(volume.values[c]);
  return values;
}

// Values of one per channel or a single one for all channels.
bool FillVolume(pa_cvolume& volume, uint8_t channels, const QList<int>& values) {
  // A stereo object takes one value or two; three are refused, and so is an object without
  // channels.
  if (channels == 0 || (values.size() != channels && values.size() != 1)) return false;
  // pa_cvolume_init sets the channel count to 0, so the count has to be assigned after it.
  pa_cvolume_init(&volume);
  volume.channels = channels;
  for (int c = 0; c < channels; ++c)
    volume.values[c] = ToServer(values[values.size() == 1 ? 0 : c]);
  return true;
}

QString Text(const char* utf8) { return utf8 ? QString::fromUtf8(utf8) : QString(); }

}  // namespace

// What the server answered to one round of questions. libpulse's thread
// fills it in its callbacks while the asking thread waits with the loop's
// lock held (pa_threaded_mainloop_lock), so it is never read and written
// at once.
struct TPulseMixer::TState {
  struct TSink {
    uint32_t Index;
    QByteArray Name;
    QString Description;
    pa_cvolume Volume;
    bool Mute;
  };
  struct TSource {
    uint32_t Index;
    QString Description;
    pa_cvolume Volume;
    bool Mute;
    bool Monitor;
    bool LineIn;
  };
  struct TStream {
    uint32_t Index;
    uint32_t Sink;
    QString Name;
    pa_cvolume Volume;
    bool Mute;
    bool HasVolume;
    bool Loopback;
  };

  pa_threaded_mainloop* Loop = nullptr;
  QByteArray DefaultSink;
  QList<TSink> Sinks;
  QList<TSource> Sources;
  QList<TStream> Streams;

  // The pointers that Sink, Source, Stream and Programs return reach into this state's lists; they
  // hold while the state lives and its lists are unchanged.
  const TSink* Sink(uint32_t index) const {
    for (const TSink& s : Sinks)
      if (s.Index == index) return &s;
    return nullptr;
  }
  const TSource* Source(uint32_t index) const {
    for (const TSource& s : Sources)
      if (s.Index == index) return &s;
    return nullptr;
  }
  const TStream* Stream(uint32_t index) const {
    for (const TStream& s : Streams)
      if (s.Index == index) return &s;
    return nullptr;
  }
  // Streams without a volume are left out here, so the programs' mute passes over them as well.
  QList<const TStream*> Programs(uint32_t sink) const {
    QList<const TStream*> found;
    for (const TStream& s : Streams)
      if (s.Sink == sink && !s.Loopback && s.HasVolume) found << &s;
    return found;
  }
};

namespace {

using TState = TPulseMixer::TState;

// Waits, with the loop locked, until the server has answered.
bool Wait(pa_threaded_mainloop* loop, pa_operation* op) {
  // A null operation means that libpulse could not issue the request. Otherwise the state is
  // tested in a loop, since a signal may have been meant for something else; the wait gives up the
  // lock while it sleeps, which lets the callbacks run.
  if (!op) return false;
  while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
  // The state is read before the unref, which may free the operation. An operation cancelled
  // because the connection broke is not DONE and counts as failed.
  const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
  pa_operation_unref(op);
  return done;
}

void OnContextState(pa_context*, void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void OnSuccess(pa_context*, int, void* loop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

void OnServer(pa_context*, const pa_server_info* info, void* data) {
  auto* state = static_cast<TState*>(data);
  // The info belongs to libpulse and is valid only during the callback, so the name is copied.
  if (info && info->default_sink_name) state->DefaultSink = info->default_sink_name;
  pa_threaded_mainloop_signal(state->Loop, 0);
}

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
  auto* state = static_cast<TState*>(data);
  // List callbacks come once per entry with eol 0 and once more with a nonzero eol, at the end or
  // on an error. Only that last call wakes the waiting thread, when the list is complete.
  if (eol == 0 && info)
    state->Sinks.append(
        {info->index, info->name, Text(info->description), info->volume, info->mute != 0});
  if (eol != 0) pa_threaded_mainloop_signal(state->Loop, 0);
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* state = static_cast<TState*>(data);
  if (eol == 0 && info) {
    // A source need not have an active port. The name is compared in lower case, so that a port
    // such as "analog-input-linein" marks a line input.
    const QString port =
        info->active_port ? QString::fromUtf8(info->active_port->name).toLower() : QString();
    state->Sources.append({info->index, Text(info->description), info->volume, info->mute != 0,
                           info->monitor_of_sink != PA_INVALID_INDEX, port.contains("linein")});
  }
  if (eol != 0) pa_threaded_mainloop_signal(state->Loop, 0);
}

void OnStream(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
  auto* state = static_cast<TState*>(data);
  if (eol == 0 && info) {
    // The stream's driver tells a loopback from a program: PulseAudio's own module reports itself
    // as "module-loopback.c".
    const QString driver = Text(info->driver);
    state->Streams.append({info->index, info->sink, Text(info->name), info->volume, info->mute != 0,
                           info->has_volume != 0, driver.contains("loopback")});
  }
  if (eol != 0) pa_threaded_mainloop_signal(state->Loop, 0);
}

}  // namespace

// FReceiver belongs to the thread that builds the mixer, and the calls queued by Watch run on that
// thread. Any failure below leaves FReady false, and the mixer then counts as absent.
TPulseMixer::TPulseMixer() : FReceiver(std::make_unique<QObject>()) {
  FLoop = pa_threaded_mainloop_new();
  if (!FLoop) return;
  FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), "Velora");
  if (!FContext) return;
  pa_context_set_state_callback(FContext, OnContextState, FLoop);
  // The lock is taken before the loop's thread starts, so a state change cannot slip in between
  // reading the state and waiting for the next one.
  pa_threaded_mainloop_lock(FLoop);
  // With NOAUTOSPAWN a server that is not running is not started for this.
  if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
      pa_threaded_mainloop_start(FLoop) >= 0) {
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(FContext);
      if (state == PA_CONTEXT_READY) {
        FReady = true;
        break;
      }
      // A failed or terminated context will never become ready, so waiting on would not end.
      if (!PA_CONTEXT_IS_GOOD(state)) break;
      pa_threaded_mainloop_wait(FLoop);
    }
  }
  pa_threaded_mainloop_unlock(FLoop);
}

TPulseMixer::~TPulseMixer() {
  if (FLoop && FContext) {
    pa_threaded_mainloop_lock(FLoop);
    // Removed under the lock, so no further event reaches this object while it is being destroyed.
    pa_context_set_subscribe_callback(FContext, nullptr, nullptr);
    pa_context_disconnect(FContext);
    pa_threaded_mainloop_unlock(FLoop);
  }
  // Called without the lock: stopping waits for the loop's thread, which may need the lock to
  // finish. The context is released only when that thread is gone, and the loop last because the
  // context uses it.
  if (FLoop) pa_threaded_mainloop_stop(FLoop);
  if (FContext) pa_context_unref(FContext);
  if (FLoop) pa_threaded_mainloop_free(FLoop);
}

// The callbacks append to the state's lists, so callers pass a new, empty state. The questions are
// asked one after another and the first failure ends the round.
bool TPulseMixer::Refresh(TState& state) {
  if (!FReady) return false;
  state.Loop = FLoop;
  pa_threaded_mainloop_lock(FLoop);
  const bool ok = Wait(FLoop, pa_context_get_server_info(FContext, OnServer, &state)) &&
                  Wait(FLoop, pa_context_get_sink_info_list(FContext, OnSink, &state)) &&
                  Wait(FLoop, pa_context_get_source_info_list(FContext, OnSource, &state)) &&
                  Wait(FLoop, pa_context_get_sink_input_info_list(FContext, OnStream, &state));
  pa_threaded_mainloop_unlock(FLoop);
  return ok;
}

int TPulseMixer::MixerCount() { return FReady ? 1 : 0; }

QList<TDestination> TPulseMixer::Destinations(int mixer) {
  TState state;
  if (mixer != 0 || !Refresh(state)) return {};
  QList<TState::TSink> sinks = state.Sinks;
  // The default sink moves to the front and the others keep the server's order: A, B, C with B as
  // default becomes B, A, C.
  std::stable_partition(sinks.begin(), sinks.end(),
                        [&](const TState::TSink& s) { return s.Name == state.DefaultSink; });
  QList<TDestination> destinations;
  for (const TState::TSink& sink : sinks) {
    TDestination d;
    d.Line = {sink.Description,
              sink.Description,
              TLineType::Speakers,
              {Control(kSinkVolume, sink.Index, TControlType::Volume, sink.Volume.channels),
               Control(kSinkMute, sink.Index, TControlType::Mute)}};
    for (const TState::TStream& s : state.Streams) {
      if (s.Sink != sink.Index || !s.Loopback) continue;
      TLine loop{s.Name, s.Name, TLineType::Microphone, {}};
      // A loopback stream without a volume is still listed, with its mute alone.
      if (s.HasVolume)
        loop.Controls << Control(kLoopbackVolume, s.Index, TControlType::Volume, s.Volume.channels);
      loop.Controls << Control(kLoopbackMute, s.Index, TControlType::Mute);
      d.Sources << loop;
    }
    // Present even while no program plays; Values then returns an empty list for both controls.
    // The volume has one channel because it stands for several streams.
    d.Sources << TLine{QString::fromUtf8("波形"),
                       sink.Description,
                       TLineType::WaveOut,
                       {Control(kProgramsVolume, sink.Index, TControlType::Volume),
                        Control(kProgramsMute, sink.Index, TControlType::Mute)}};
    destinations << d;
  }
  // Comes after all the sinks, even when there is no source, and has no controls of its own.
  TDestination recording;
  recording.Line = {QString::fromUtf8("录音"), QString(), TLineType::WaveIn, {}};
  for (const TState::TSource& s : state.Sources) {
    const QString name =
        s.Monitor ? QString::fromUtf8("立体声混音(%1)").arg(s.Description) : s.Description;
    recording.Sources << TLine{
        name,
        s.Description,
        s.Monitor || s.LineIn ? TLineType::Analog : TLineType::Microphone,
        {Control(kSourceVolume, s.Index, TControlType::Volume, s.Volume.channels),
         Control(kSourceMute, s.Index, TControlType::Mute)}};
  }
  destinations << recording;
  return destinations;
}

// An empty list means that there is no value to show: another mixer number, no answer from the
// server, or an object that has gone since its Id was handed out.
QList<int> TPulseMixer::Values(int mixer, int control) {
  TState state;
  if (mixer != 0 || !Refresh(state)) return {};
  const uint32_t index = IndexOf(control);
  switch (KindOf(control)) {
    case kSinkVolume:
      if (const auto* s = state.Sink(index)) return ChannelValues(s->Volume);
      return {};
    case kSinkMute:
      if (const auto* s = state.Sink(index)) return {s->Mute ? 1 : 0};
      return {};
    case kSourceVolume:
      if (const auto* s = state.Source(index)) return ChannelValues(s->Volume);
      return {};
    case kSourceMute:
      if (const auto* s = state.Source(index)) return {s->Mute ? 1 : 0};
      return {};
    case kLoopbackVolume:
      if (const auto* s = state.Stream(index)) return ChannelValues(s->Volume);
      return {};
    case kLoopbackMute:
      if (const auto* s = state.Stream(index)) return {s->Mute ? 1 : 0};
      return {};
    case kProgramsVolume: {
      // The loudest channel of all the programs: one value for them all.
      const QList<const TState::TStream*> programs = state.Programs(index);
      if (programs.isEmpty()) return {};
      // Programs at 30000/20000 and 45000 together give 45000.
      int loudest = 0;
      for (const TState::TStream* s : programs)
        for (int v : ChannelValues(s->Volume)) loudest = std::max(loudest, v);
      return {loudest};
    }
    case kProgramsMute: {
      const QList<const TState::TStream*> programs = state.Programs(index);
      // Tested first because all_of is true for an empty list, which would report silence as
      // muted. One audible program among several is enough for 0.
      if (programs.isEmpty()) return {};
      const bool all = std::all_of(programs.begin(), programs.end(),
                                   [](const TState::TStream* s) { return s->Mute; });
      return {all ? 1 : 0};
    }
  }
  return {};
}

bool TPulseMixer::SetValues(int mixer, int control, const QList<int>& values) {
  TState state;
  if (mixer != 0 || values.isEmpty() || !Refresh(state)) return false;
  const uint32_t index = IndexOf(control);
  // Mute controls look only at the first value; anything but 0 mutes.
  const int muted = values.first() != 0;
  pa_cvolume volume;
  // The requests are all issued first and awaited together below, since one programs control can
  // need several.
  QList<pa_operation*> ops;
  pa_threaded_mainloop_lock(FLoop);
  switch (KindOf(control)) {
    case kSinkVolume:
      if (const auto* s = state.Sink(index); s && FillVolume(volume, s->Volume.channels, values))
        ops << pa_context_set_sink_volume_by_index(FContext, index, &volume, OnSuccess, FLoop);
      break;
    case kSinkMute:
      if (state.Sink(index))
        ops << pa_context_set_sink_mute_by_index(FContext, index, muted, OnSuccess, FLoop);
      break;
    case kSourceVolume:
      if (const auto* s = state.Source(index); s && FillVolume(volume, s->Volume.channels, values))
        ops << pa_context_set_source_volume_by_index(FContext, index, &volume, OnSuccess, FLoop);
      break;
    case kSourceMute:
      if (state.Source(index))
        ops << pa_context_set_source_mute_by_index(FContext, index, muted, OnSuccess, FLoop);
      break;
    case kLoopbackVolume:
      if (const auto* s = state.Stream(index); s && FillVolume(volume, s->Volume.channels, values))
        ops << pa_context_set_sink_input_volume(FContext, index, &volume, OnSuccess, FLoop);
      break;
    case kLoopbackMute:
      if (state.Stream(index))
        ops << pa_context_set_sink_input_mute(FContext, index, muted, OnSuccess, FLoop);
      break;
    case kProgramsVolume:
      // Each program gets the same value on all its channels, so differences in loudness and
      // balance between them are lost.
      for (const TState::TStream* s : state.Programs(index))
        if (FillVolume(volume, s->Volume.channels, {values.first()}))
          ops << pa_context_set_sink_input_volume(FContext, s->Index, &volume, OnSuccess, FLoop);
      break;
    case kProgramsMute:
      for (const TState::TStream* s : state.Programs(index))
        ops << pa_context_set_sink_input_mute(FContext, s->Index, muted, OnSuccess, FLoop);
      break;
  }
  // No operation means that nothing matched: the object is gone, the Id is unknown or the number
  // of values does not fit.
  bool ok = !ops.isEmpty();
  // Wait stands to the left of &&, so that each operation is awaited and released even after an
  // earlier one failed.
  for (pa_operation* op : ops) ok = Wait(FLoop, op) && ok;
  pa_threaded_mainloop_unlock(FLoop);
  return ok;
}

void TPulseMixer::Watch(std::function<void(int mixer, int control)> changed) {
  // A later call replaces the function but keeps the one subscription; an empty function ends the
  // reports without unsubscribing.
  FChanged = std::move(changed);
  if (!FReady || FSubscribed || !FChanged) return;
  FSubscribed = true;
  // Called on libpulse's thread: only the GUI thread's queue is touched.
  auto onEvent = [](pa_context*, pa_subscription_event_type_t type, uint32_t index, void* data) {
    // The lambda captures nothing, as a C callback requires; the mixer comes in through the data
    // pointer.
    auto* self = static_cast<TPulseMixer*>(data);
    QList<int> controls;
    // The mask strips the kind of event, so an object that is new, changed or removed is reported
    // alike. Sink 2 yields 0x01000002 and 0x02000002.
    switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
      case PA_SUBSCRIPTION_EVENT_SINK:
        controls = {ControlId(kSinkVolume, index), ControlId(kSinkMute, index)};
        break;
      case PA_SUBSCRIPTION_EVENT_SOURCE:
        controls = {ControlId(kSourceVolume, index), ControlId(kSourceMute, index)};
        break;
      default:
        // A stream event does not tell whether a loopback or a program changed, so -1 is sent and
        // the receiver has to treat it as possibly concerning more than one control.
        controls = {-1};
        break;
    }
    QMetaObject::invokeMethod(
        self->FReceiver.get(),
        [self, controls] {
          // FChanged is tested again on delivery, since Watch may have replaced it by an empty
          // function after the event was queued.
          for (int c : controls)
            if (self->FChanged) self->FChanged(0, c);
        },
        Qt::QueuedConnection);
  };
  pa_threaded_mainloop_lock(FLoop);
  // Set before subscribing, so the first event already finds its callback.
  pa_context_set_subscribe_callback(FContext, onEvent, this);
  const auto mask = static_cast<pa_subscription_mask_t>(
      PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK_INPUT);
  Wait(FLoop, pa_context_subscribe(FContext, mask, OnSuccess, FLoop));
  pa_threaded_mainloop_unlock(FLoop);
}

std::unique_ptr<IMixerBackend> CreateSystemMixer() { return std::make_unique<TPulseMixer>(); }
