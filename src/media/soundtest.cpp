#include "media/soundtest.h"

#include <gst/gst.h>

#include <QMetaObject>
#include <cstdlib>

#include "platform/mediax/mediadevices.h"

namespace {

// Asks a device element for segments of one buffer, so what it records
// leaves it in 10 ms pieces, and for a short device buffer on the speaker
// so the user hears himself without a noticeable echo.
void SetShortBuffers(GstElement* element, bool speaker) {
  GObjectClass* klass = G_OBJECT_GET_CLASS(element);
  if (g_object_class_find_property(klass, "latency-time"))
    g_object_set(element, "latency-time", static_cast<gint64>(10000), nullptr);
  if (g_object_class_find_property(klass, "buffer-time"))
    g_object_set(element, "buffer-time", static_cast<gint64>(speaker ? 40000 : 20000), nullptr);
  // The speaker plays what comes as it comes: the recording already runs at
  // the device's pace, and waiting for a clock of the server's (which moves
  // in steps) would only hold buffers back.
  if (speaker && g_object_class_find_property(klass, "sync"))
    g_object_set(element, "sync", FALSE, nullptr);
}

// A new element with a reference of our own (not floating).
GstElement* Make(const char* factory) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (element) gst_object_ref_sink(element);
  return element;
}

}  // namespace

TSoundTest::TSoundTest(QObject* parent) : QObject(parent) { mediadevices::EnsureGst(); }

TSoundTest::~TSoundTest() { Stop(); }

GstElement* TSoundTest::FromDescription(const QString& description) {
  return mediadevices::FromDescription(description);
}

bool TSoundTest::Available(QString* error) {
  mediadevices::EnsureGst();
  for (const char* name :
       {"audioconvert", "audioresample", "capsfilter", "audiotestsrc", "fakesink"}) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory) {
      if (error) *error = QStringLiteral("no GStreamer element %1").arg(QString::fromUtf8(name));
      return false;
    }
    gst_object_unref(factory);
  }
  return true;
}

bool TSoundTest::StartDevices(int microphone, int speaker) {
  GstElement* source = mediadevices::CreateElement(mediadevices::Kind::Microphone, microphone);
  GstElement* sink = mediadevices::CreateElement(mediadevices::Kind::Speaker, speaker);
  return Start(source, sink);
}

bool TSoundTest::Start(GstElement* source, GstElement* sink) {
  Stop();
  FBuffers = 0;
  FOddBuffers = 0;
  FLastPeak = 0;
  FMaxPeak = 0;
  if (source) {
    gst_object_ref_sink(source);
    SetShortBuffers(source, false);
  } else {
    source = Make("audiotestsrc");
    if (source) {
      g_object_set(source, "is-live", TRUE, "samplesperbuffer", kBufferSamples, nullptr);
      gst_util_set_object_arg(G_OBJECT(source), "wave", "silence");
    }
  }
  if (sink) {
    gst_object_ref_sink(sink);
    SetShortBuffers(sink, true);
  } else {
    sink = Make("fakesink");
    if (sink) {
      g_object_set(sink, "sync", TRUE, nullptr);
    }
  }
  GstElement* convert = Make("audioconvert");
  GstElement* resample = Make("audioresample");
  GstElement* filter = Make("capsfilter");
  // Whatever segments the device records, the loop hands on 10 ms pieces.
  GstElement* split = Make("audiobuffersplit");
  if (split) {
    gst_util_set_object_arg(G_OBJECT(split), "output-buffer-duration", "1/100");
    g_object_set(split, "strict-buffer-size", TRUE, nullptr);
  } else {
    split = Make("identity");
  }
  // The speaker plays on a thread of its own: a device that waits for room
  // in its buffer must not hold up the recording, which would overrun.
  // What the speaker cannot take within 20 ms is dropped, so the delay
  // never grows.
  GstElement* queue = Make("queue");
  if (queue) {
    g_object_set(queue, "max-size-buffers", 0, "max-size-bytes", 0, "max-size-time",
                 static_cast<guint64>(20 * GST_MSECOND), nullptr);
    gst_util_set_object_arg(G_OBJECT(queue), "leaky", "downstream");
  }
  auto dropAll = [&] {
    for (GstElement* e : {source, sink, convert, resample, filter, split, queue})
      if (e) gst_object_unref(e);
  };
  if (!source || !sink || !convert || !resample || !filter || !split || !queue) {
    dropAll();
    return false;
  }
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                      G_TYPE_INT, kRate, "channels", G_TYPE_INT, 1, "layout",
                                      G_TYPE_STRING, "interleaved", nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);

  GstElement* pipeline = gst_pipeline_new("soundtest");
  gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, filter, split, queue, sink,
                   nullptr);
  // The bin holds them now.
  for (GstElement* e : {source, sink, convert, resample, filter, split, queue}) gst_object_unref(e);
  if (!gst_element_link_many(source, convert, resample, filter, split, queue, sink, nullptr)) {
    gst_object_unref(pipeline);
    return false;
  }
  GstPad* pad = gst_element_get_static_pad(split, "src");
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER,
                    reinterpret_cast<GstPadProbeCallback>(&TSoundTest::Probe), this, nullptr);
  gst_object_unref(pad);

  // Errors come from the streaming threads; they stop the test on ours.
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_set_sync_handler(
      bus,
      [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
          GError* error = nullptr;
          gst_message_parse_error(message, &error, nullptr);
          const QString text = QString::fromUtf8(error ? error->message : "");
          if (error) g_error_free(error);
          auto* self = static_cast<TSoundTest*>(data);
          QMetaObject::invokeMethod(
              self, [self, text] { self->Failed(text); }, Qt::QueuedConnection);
        }
        gst_message_unref(message);
        return GST_BUS_DROP;
      },
      this, nullptr);
  gst_object_unref(bus);

  FPipeline = pipeline;
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    Stop();
    return false;
  }
  return true;
}

void TSoundTest::Stop() {
  if (!FPipeline) return;
  GstElement* pipeline = FPipeline;
  FPipeline = nullptr;
  // Joins the streaming threads: no probe runs after this.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(pipeline);
}

void TSoundTest::Failed(const QString& message) {
  if (!FPipeline) return;
  Stop();
  emit OnFailed(message);
}

int TSoundTest::Probe(GstPad*, GstPadProbeInfo* info, void* data) {
  auto* self = static_cast<TSoundTest*>(data);
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  GstMapInfo map;
  if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return GST_PAD_PROBE_OK;
  int peak = 0;
  const auto* samples = reinterpret_cast<const int16_t*>(map.data);
  const size_t count = map.size / 2;
  for (size_t i = 0; i < count; ++i) {
    const int level = std::abs(static_cast<int>(samples[i]));
    if (level > peak) peak = level;
  }
  if (peak > 32767) peak = 32767;  // -32768
  if (map.size != static_cast<gsize>(kBufferBytes)) ++self->FOddBuffers;
  gst_buffer_unmap(buffer, &map);
  self->FLastPeak = peak;
  int highest = self->FMaxPeak.load();
  while (peak > highest && !self->FMaxPeak.compare_exchange_weak(highest, peak)) {
  }
  ++self->FBuffers;
  QMetaObject::invokeMethod(
      self, [self, peak] { emit self->OnPeak(peak); }, Qt::QueuedConnection);
  return GST_PAD_PROBE_OK;
}
