#include "platform/mediax/mediasession.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/fft/gstffts16.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/mediax/echoprobes.h"
#include "platform/mediax/mediadevices.h"
#include "platform/mediax/testsignal.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 15;
constexpr int kRate = 48000;
constexpr int kVideoPt = 96;
constexpr int kVideoRtxPt = 97;
constexpr int kAudioPt = 111;
constexpr int kVideoChannel = 1;
constexpr int kAudioChannel = 2;
constexpr guint kVideoSession = 0;
constexpr guint kAudioSession = 1;
constexpr int kProfileAvpf = 3;  // GstRTPProfile AVPF
// Jitter buffers: video's long enough for a retransmission over a national
// network (it only waits when a packet is missing); sound's just enough for
// the jitter of 10 ms packets, since it plays in time.
constexpr guint kVideoJitterMs = 150;
constexpr guint kAudioJitterMs = 10;
// The regular RTCP interval, which also spaces early feedback.
constexpr guint64 kRtcpIntervalMs = 100;
constexpr int kRtcpBytesPerSecond = 16000;
// The spectrum: a 512-point transform of the latest sound every 50 ms.
constexpr int kFftPoints = 512;
constexpr int kSoundEveryMs = 50;

GstElement* Make(const char* factory, const char* name = nullptr) {
  GstElement* element = gst_element_factory_make(factory, name);
  if (!element) g_warning("mediax: no GStreamer element %s", factory);
  return element;
}

bool HasProperty(GstElement* element, const char* name) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

GstCaps* RtpCaps(int pt) {
  if (pt == kVideoPt)
    return gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "video", "clock-rate",
                               G_TYPE_INT, 90000, "encoding-name", G_TYPE_STRING, "VP8", "payload",
                               G_TYPE_INT, kVideoPt, "rtcp-fb-nack-pli", G_TYPE_BOOLEAN, TRUE,
                               "rtcp-fb-nack", G_TYPE_BOOLEAN, TRUE, "rtcp-fb-ccm-fir",
                               G_TYPE_BOOLEAN, TRUE, nullptr);
  if (pt == kVideoRtxPt)
    return gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "video", "clock-rate",
                               G_TYPE_INT, 90000, "encoding-name", G_TYPE_STRING, "RTX", "payload",
                               G_TYPE_INT, kVideoRtxPt, "apt", G_TYPE_INT, kVideoPt, nullptr);
  if (pt == kAudioPt)
    return gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "audio", "clock-rate",
                               G_TYPE_INT, kRate, "encoding-name", G_TYPE_STRING, "OPUS", "payload",
                               G_TYPE_INT, kAudioPt, nullptr);
  return nullptr;
}

// Monotonic microseconds at which running time Running of Element's
// pipeline comes round on its clock.
int64_t MonotonicOf(GstElement* element, GstClockTime running) {
  GstClock* clock = gst_element_get_clock(element);
  if (!clock) return testsignal::NowUs();
  GstClockTime now = gst_clock_get_time(clock);
  int64_t mono = testsignal::NowUs();
  gst_object_unref(clock);
  GstClockTime base = gst_element_get_base_time(element);
  return mono + (static_cast<int64_t>(base + running) - static_cast<int64_t>(now)) / 1000;
}

}  // namespace

struct MediaSession::Impl {
  Options options;
  Callbacks callbacks;
  MediaSession* owner = nullptr;
  GstElement* pipeline = nullptr;
  GstElement* rtpbin = nullptr;
  GstElement* videoValve = nullptr;  // own: the encoder's feed
  GstElement* encoder = nullptr;
  GstElement* monitorValve = nullptr;  // own: the monitor of the own sound
  GstElement* volume = nullptr;        // viewer: mute of the playing
  GstElement* depay[2] = {nullptr, nullptr};
  std::string probeName;             // viewer: the echo probe this stream registered
  std::atomic<bool> playing{false};  // the pipeline is PLAYING: it has a running time
  std::atomic<bool> videoOn{true};
  std::atomic<bool> audioOn{true};

  // Sound tap state, on the sink's streaming thread.
  GstFFTS16* fft = nullptr;
  std::vector<int16_t> recent;  // the latest kFftPoints samples
  int sinceSound = 0;           // samples since the last sound callback
  int peak = 0;
  testsignal::OnsetDetector onsets;
  bool testSources = false;

  std::mutex statsLock;  // guards stats
  Stats stats;
  int64_t lastSoundUs = 0;

  std::mutex padLock;  // guards the linking of rtpbin's source pads
  GstElement* rtpIn[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};  // [socket][rtcp]

  GstElement* AddAppSink(const char* name);
  GstElement* AddRtpIn(int index, bool rtcp);
  bool BuildOwn();
  bool BuildViewer();
  bool AddCamera(const mediadevices::Choice& choice);
  bool AddMicrophone(const mediadevices::Choice& choice);
  GstElement* MakeSpeaker(const mediadevices::Choice& choice);
  void LinkSessionPads(guint session, int index);
  void OnPicture(GstSample* sample);
  void OnSound(GstPad* pad, GstBuffer* buffer);
  // On the link's thread, never in the streaming thread that asks: the
  // link stops before the pipeline goes, so the pipeline outlives the work.
  void RecalculateLatency() {
    // Only a received stream plays in time. The own pipeline plays nothing
    // in time, and distributing a latency there was measured to hold its
    // pictures back by some 50 ms.
    if (options.own) return;
    GstElement* bin = pipeline;
    owner->FLink.Post([bin] { gst_bin_recalculate_latency(GST_BIN(bin)); });
  }
  bool soundStarted = false;  // sink thread
};

namespace {

GstFlowReturn SendSample(GstAppSink* sink, gpointer data) {
  auto* link = static_cast<RelayLink*>(data);
  int index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(sink), "velora-index"));
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_EOS;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    link->Send(index, map.data, map.size);
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

GstFlowReturn PictureSample(GstAppSink* sink, gpointer data) {
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_EOS;
  static_cast<MediaSession::Impl*>(data)->OnPicture(sample);
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

GstPadProbeReturn SoundProbe(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  static_cast<MediaSession::Impl*>(data)->OnSound(pad, GST_PAD_PROBE_INFO_BUFFER(info));
  return GST_PAD_PROBE_OK;
}

// Test pictures carry their capture time.
GstPadProbeReturn StampProbe(GstPad* pad, GstPadProbeInfo* info, gpointer) {
  GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  GstCaps* caps = gst_pad_get_current_caps(pad);
  GstVideoInfo video;
  bool ok = caps && gst_video_info_from_caps(&video, caps);
  if (caps) gst_caps_unref(caps);
  GstVideoFrame frame;
  if (!ok || !gst_video_frame_map(&frame, &video, buffer, GST_MAP_WRITE)) return GST_PAD_PROBE_OK;
  GstElement* element = gst_pad_get_parent_element(pad);
  int64_t captured = MonotonicOf(element, GST_BUFFER_PTS(buffer));
  gst_object_unref(element);
  testsignal::StampI420(static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                        GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                        static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 1)),
                        static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 2)),
                        GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 1), GST_VIDEO_FRAME_WIDTH(&frame),
                        GST_VIDEO_FRAME_HEIGHT(&frame), static_cast<uint32_t>(captured / 1000));
  gst_video_frame_unmap(&frame);
  return GST_PAD_PROBE_OK;
}

// Test sound: tone bursts on the capture clock.
GstPadProbeReturn BurstProbe(GstPad* pad, GstPadProbeInfo* info, gpointer) {
  GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) return GST_PAD_PROBE_OK;
  GstElement* element = gst_pad_get_parent_element(pad);
  int64_t captured = MonotonicOf(element, GST_BUFFER_PTS(buffer));
  gst_object_unref(element);
  testsignal::FillBursts(reinterpret_cast<int16_t*>(map.data),
                         static_cast<int>(map.size / sizeof(int16_t)), kRate, captured);
  gst_buffer_unmap(buffer, &map);
  return GST_PAD_PROBE_OK;
}

GstCaps* RequestPtMap(GstElement*, guint, guint pt, gpointer) {
  return RtpCaps(static_cast<int>(pt));
}

GstElement* AuxBin(const char* factory, guint session, GstStructure* ptMap, int historyMs) {
  GstElement* bin = gst_bin_new(nullptr);
  GstElement* rtx = Make(factory);
  if (!rtx) {
    gst_object_unref(bin);
    gst_structure_free(ptMap);
    return nullptr;
  }
  g_object_set(rtx, "payload-type-map", ptMap, nullptr);
  if (historyMs >= 0) g_object_set(rtx, "max-size-time", static_cast<guint>(historyMs), nullptr);
  gst_structure_free(ptMap);
  gst_bin_add(GST_BIN(bin), rtx);
  gchar* src = g_strdup_printf("src_%u", session);
  gchar* sink = g_strdup_printf("sink_%u", session);
  GstPad* pad = gst_element_get_static_pad(rtx, "src");
  gst_element_add_pad(bin, gst_ghost_pad_new(src, pad));
  gst_object_unref(pad);
  pad = gst_element_get_static_pad(rtx, "sink");
  gst_element_add_pad(bin, gst_ghost_pad_new(sink, pad));
  gst_object_unref(pad);
  g_free(src);
  g_free(sink);
  return bin;
}

GstElement* AuxSender(GstElement*, guint session, gpointer data) {
  if (session != kVideoSession) return nullptr;
  auto* d = static_cast<MediaSession::Impl*>(data);
  if (d->options.resendHistoryMs <= 0) return nullptr;
  gchar pt[8];
  g_snprintf(pt, sizeof pt, "%d", kVideoPt);
  GstStructure* map =
      gst_structure_new("application/x-rtp-pt-map", pt, G_TYPE_UINT, guint{kVideoRtxPt}, nullptr);
  return AuxBin("rtprtxsend", session, map, d->options.resendHistoryMs);
}

GstElement* AuxReceiver(GstElement*, guint session, gpointer) {
  if (session != kVideoSession) return nullptr;
  // Like the sender's: each original payload type to its retransmission type.
  gchar pt[8];
  g_snprintf(pt, sizeof pt, "%d", kVideoPt);
  GstStructure* map =
      gst_structure_new("application/x-rtp-pt-map", pt, G_TYPE_UINT, guint{kVideoRtxPt}, nullptr);
  return AuxBin("rtprtxreceive", session, map, -1);
}

void PadAdded(GstElement*, GstPad* pad, gpointer data) {
  auto* d = static_cast<MediaSession::Impl*>(data);
  guint session = 0, ssrc = 0, pt = 0;
  gchar* name = gst_pad_get_name(pad);
  bool rtp = sscanf(name, "recv_rtp_src_%u_%u_%u", &session, &ssrc, &pt) == 3;
  g_free(name);
  // Only the media themselves: a retransmission stream that shows up
  // before it is matched to its original must not take the decoder's input.
  const guint mediaPt = session == kVideoSession ? kVideoPt : kAudioPt;
  if (!rtp || session > 1 || pt != mediaPt || !d->depay[session]) return;
  std::lock_guard<std::mutex> lock(d->padLock);
  GstPad* sink = gst_element_get_static_pad(d->depay[session], "sink");
  // A publisher that opened again comes with a new source: it takes over.
  if (GstPad* old = gst_pad_get_peer(sink)) {
    gst_pad_unlink(old, sink);
    gst_object_unref(old);
  }
  gst_pad_link(pad, sink);
  gst_object_unref(sink);
}

GstBusSyncReply BusMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* d = static_cast<MediaSession::Impl*>(data);
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED &&
      GST_MESSAGE_SRC(message) == GST_OBJECT(d->pipeline)) {
    GstState state;
    gst_message_parse_state_changed(message, nullptr, &state, nullptr);
    // Once playing, the pipeline has its base time for good: a later
    // passing state (an element that lost and regains it) must not stop
    // the packets that would bring it back.
    if (state == GST_STATE_PLAYING) d->playing = true;
  }
  // The pipeline plays before the decoders are linked, so the delay it
  // plays sound at is worked out again whenever an element's changes.
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY) d->RecalculateLatency();
  if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR ||
      GST_MESSAGE_TYPE(message) == GST_MESSAGE_WARNING) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
      gst_message_parse_error(message, &error, &debug);
    else
      gst_message_parse_warning(message, &error, &debug);
    g_message("mediax: %s: %s (%s)", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
              error ? error->message : "", debug ? debug : "");
    if (error) g_error_free(error);
    g_free(debug);
  }
  // Nobody reads this bus: every message ends here (a dropping handler owns
  // the message).
  gst_message_unref(message);
  return GST_BUS_DROP;
}

void NewJitterBuffer(GstElement*, GstElement* jitterbuffer, guint session, guint, gpointer) {
  // Losses reach the decoders (which conceal them or ask for a key frame);
  // video asks for what it lost again, sound has no time to wait for it and
  // keeps a shorter buffer.
  const bool video = session == kVideoSession;
  g_object_set(jitterbuffer, "do-lost", TRUE, "do-retransmission", video, "latency",
               video ? kVideoJitterMs : kAudioJitterMs, nullptr);
  // A lost request or a lost retransmission is asked for again while
  // there is time: every 30 ms until the packet is due.
  if (video)
    g_object_set(jitterbuffer, "rtx-retry-timeout", 30, "rtx-retry-period",
                 static_cast<int>(kVideoJitterMs), nullptr);
}

}  // namespace

GstElement* MediaSession::Impl::AddAppSink(const char* name) {
  GstElement* sink = Make("appsink", name);
  // Taps that take what comes at once add nothing to the delay the
  // pipeline plays its sound at.
  g_object_set(sink, "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE,
               "processing-deadline", guint64{0}, nullptr);
  gst_bin_add(GST_BIN(pipeline), sink);
  return sink;
}

// An entry into rtpbin of what the relay link receives on socket Index.
GstElement* MediaSession::Impl::AddRtpIn(int index, bool rtcp) {
  GstElement* src = Make("appsrc");
  GstCaps* caps = rtcp ? gst_caps_new_empty_simple("application/x-rtcp")
                       : RtpCaps(index == 0 ? kVideoPt : kAudioPt);
  g_object_set(src, "is-live", TRUE, "format", GST_FORMAT_TIME, "caps", caps, "max-bytes",
               guint64{4 * 1024 * 1024}, nullptr);
  gst_caps_unref(caps);
  gst_bin_add(GST_BIN(pipeline), src);
  rtpIn[index][rtcp ? 1 : 0] = src;
  gchar* pad = g_strdup_printf(rtcp ? "recv_rtcp_sink_%u" : "recv_rtp_sink_%u", index);
  gst_element_link_pads(src, "src", rtpbin, pad);
  g_free(pad);
  return src;
}

void MediaSession::Impl::LinkSessionPads(guint session, int index) {
  // RTCP this side writes goes to the relay on the session's socket.
  GstElement* rtcpOut = AddAppSink(nullptr);
  g_object_set_data(G_OBJECT(rtcpOut), "velora-index", GINT_TO_POINTER(index));
  GstAppSinkCallbacks send{};
  send.new_sample = &SendSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(rtcpOut), &send, &owner->FLink, nullptr);
  gchar* pad = g_strdup_printf("send_rtcp_src_%u", session);
  gst_element_link_pads(rtpbin, pad, rtcpOut, "sink");
  g_free(pad);
  AddRtpIn(index, true);
}

bool MediaSession::Impl::AddCamera(const mediadevices::Choice& choice) {
  GstElement* src = nullptr;
  if (choice.testSources) {
    src = Make("videotestsrc");
    if (src) g_object_set(src, "is-live", TRUE, "pattern", 18 /* ball */, nullptr);
  } else {
    src = mediadevices::CreateElement(mediadevices::Kind::Camera, choice.camera);
  }
  if (!src) return false;
  GstElement* convert = Make("videoconvert");
  GstElement* scale = Make("videoscale");
  // A camera's own rate is cut down to ours; the test source makes ours
  // directly (a rate converter would hold back one frame).
  GstElement* rate = choice.testSources ? Make("identity") : Make("videorate");
  if (rate && !choice.testSources) g_object_set(rate, "drop-only", TRUE, "max-rate", kFps, nullptr);
  GstElement* filter = Make("capsfilter");
  GstElement* tee = Make("tee");
  GstElement* previewQueue = Make("queue");
  GstElement* previewConvert = Make("videoconvert");
  GstElement* previewFilter = Make("capsfilter");
  GstElement* sendQueue = Make("queue");
  videoValve = Make("valve");
  encoder = Make("vp8enc");
  GstElement* pay = Make("rtpvp8pay");
  if (!convert || !scale || !rate || !filter || !tee || !previewQueue || !previewConvert ||
      !previewFilter || !sendQueue || !videoValve || !encoder || !pay) {
    gst_object_unref(src);
    return false;
  }
  GstCaps* caps =
      gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT,
                          kWidth, "height", G_TYPE_INT, kHeight, "framerate", GST_TYPE_FRACTION,
                          kFps, 1, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
  g_object_set(previewFilter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  // Never queue stale pictures: the newest frame is the one worth showing
  // and sending.
  for (GstElement* queue : {previewQueue, sendQueue})
    g_object_set(queue, "leaky", 2, "max-size-buffers", 2u, "max-size-bytes", 0u, "max-size-time",
                 guint64{0}, nullptr);
  g_object_set(videoValve, "drop", !videoOn.load(), nullptr);
  // Real time: encode each frame at once, resilient to loss, a key frame at
  // least every two seconds and whenever a receiver asks. One thread: at
  // this picture size a second one spends its time spinning (measured at
  // twice the CPU).
  g_object_set(encoder, "deadline", gint64{1}, "cpu-used", 8, "error-resilient", 1,
               "keyframe-max-dist", 2 * kFps, "lag-in-frames", 0, "end-usage", 1 /* cbr */,
               "target-bitrate", options.videoKbps * 1000, "buffer-initial-size", 100,
               "buffer-optimal-size", 120, "buffer-size", 200, "threads", 1, nullptr);
  g_object_set(pay, "pt", kVideoPt, "picture-id-mode", 2 /* 15 bits */, "mtu", 1200u, nullptr);
  GstElement* preview = AddAppSink("preview");
  g_object_set(preview, "max-buffers", 1u, "drop", TRUE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &PictureSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(preview), &callbacks, this, nullptr);

  gst_bin_add_many(GST_BIN(pipeline), src, convert, scale, rate, filter, tee, previewQueue,
                   previewConvert, previewFilter, sendQueue, videoValve, encoder, pay, nullptr);
  bool linked =
      gst_element_link_many(src, convert, scale, rate, filter, tee, nullptr) &&
      gst_element_link_many(tee, previewQueue, previewConvert, previewFilter, preview, nullptr) &&
      gst_element_link_many(tee, sendQueue, videoValve, encoder, pay, nullptr) &&
      gst_element_link_pads(pay, "src", rtpbin, "send_rtp_sink_0");
  if (!linked) return false;
  if (choice.testSources) {
    GstPad* pad = gst_element_get_static_pad(filter, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &StampProbe, nullptr, nullptr);
    gst_object_unref(pad);
  }
  GstElement* out = AddAppSink(nullptr);
  g_object_set_data(G_OBJECT(out), "velora-index", GINT_TO_POINTER(0));
  GstAppSinkCallbacks send{};
  send.new_sample = &SendSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(out), &send, &owner->FLink, nullptr);
  if (!gst_element_link_pads(rtpbin, "send_rtp_src_0", out, "sink"))
    g_warning("mediax: video send pad");
  LinkSessionPads(kVideoSession, 0);
  return true;
}

GstElement* MediaSession::Impl::MakeSpeaker(const mediadevices::Choice& choice) {
  GstElement* sink = choice.speaker >= 0
                         ? mediadevices::CreateElement(mediadevices::Kind::Speaker, choice.speaker)
                         : nullptr;
  if (!sink) {
    // No speaker: the sound is still played out in time, to nowhere.
    sink = Make("fakesink");
    g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
  }
  // A short device buffer keeps the mouth-to-ear delay low.
  if (HasProperty(sink, "buffer-time"))
    g_object_set(sink, "buffer-time", gint64{15000}, "latency-time", gint64{5000}, nullptr);
  // The sink's own allowance for the work after it: the device buffer above
  // already takes the 10 ms packets in time, the usual 20 ms would only add.
  if (HasProperty(sink, "processing-deadline"))
    g_object_set(sink, "processing-deadline", guint64{5 * GST_MSECOND}, nullptr);
  return sink;
}

bool MediaSession::Impl::AddMicrophone(const mediadevices::Choice& choice) {
  GstElement* src = nullptr;
  if (choice.testSources) {
    src = Make("audiotestsrc");
    if (src) g_object_set(src, "is-live", TRUE, "samplesperbuffer", kRate / 100, nullptr);
  } else {
    src = mediadevices::CreateElement(mediadevices::Kind::Microphone, choice.microphone);
    if (src && HasProperty(src, "buffer-time"))
      g_object_set(src, "buffer-time", gint64{20000}, "latency-time", gint64{10000}, nullptr);
  }
  if (!src) return false;
  GstElement* convert = Make("audioconvert");
  GstElement* resample = Make("audioresample");
  GstElement* filter = Make("capsfilter");
  GstElement* dsp = Make("webrtcdsp");
  GstElement* tee = Make("tee");
  GstElement* sendQueue = Make("queue");
  GstElement* encoderA = Make("opusenc");
  GstElement* pay = Make("rtpopuspay");
  GstElement* monitorQueue = Make("queue");
  monitorValve = Make("valve");
  GstElement* sink = MakeSpeaker(choice);
  if (!convert || !resample || !filter || !tee || !sendQueue || !encoderA || !pay ||
      !monitorQueue || !monitorValve || !sink) {
    gst_object_unref(src);
    if (dsp) gst_object_unref(dsp);
    return false;
  }
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                      G_TYPE_INT, kRate, "channels", G_TYPE_INT, 1, "layout",
                                      G_TYPE_STRING, "interleaved", nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  if (dsp) {
    // Echo cancellation needs the sound this process plays: the probe of a
    // stream being received. Without one, noise suppression and gain
    // control still run.
    std::string probe = echoprobes::Newest();
    bool cancel = choice.echoCancel && !probe.empty();
    g_object_set(dsp, "echo-cancel", cancel, "noise-suppression", TRUE, "gain-control", TRUE,
                 "delay-agnostic", TRUE, nullptr);
    if (cancel) g_object_set(dsp, "probe", probe.c_str(), nullptr);
  }
  g_object_set(encoderA, "frame-size", 10, "bitrate", 32000, "audio-type",
               2051 /* restricted low delay */, nullptr);
  g_object_set(pay, "pt", kAudioPt, nullptr);
  g_object_set(sendQueue, "max-size-buffers", 0u, "max-size-bytes", 0u, "max-size-time",
               guint64{100 * GST_MSECOND}, "leaky", 2, nullptr);
  g_object_set(monitorQueue, "leaky", 2, nullptr);
  g_object_set(monitorValve, "drop", !audioOn.load(), nullptr);
  // The monitor plays whatever it gets at once: it adds no delay to the
  // pipeline and needs no preroll while the valve holds everything back.
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);

  gst_bin_add_many(GST_BIN(pipeline), src, convert, resample, filter, tee, sendQueue, encoderA, pay,
                   monitorQueue, monitorValve, sink, nullptr);
  GstElement* before = filter;
  if (dsp) {
    gst_bin_add(GST_BIN(pipeline), dsp);
    before = dsp;
  }
  bool linked = gst_element_link_many(src, convert, resample, filter, nullptr) &&
                (!dsp || gst_element_link(filter, dsp)) && gst_element_link(before, tee) &&
                gst_element_link_many(tee, sendQueue, encoderA, pay, nullptr) &&
                gst_element_link_pads(pay, "src", rtpbin, "send_rtp_sink_1") &&
                gst_element_link_many(tee, monitorQueue, monitorValve, sink, nullptr);
  if (!linked) return false;
  if (choice.testSources) {
    GstPad* pad = gst_element_get_static_pad(filter, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &BurstProbe, nullptr, nullptr);
    gst_object_unref(pad);
  }
  GstPad* pad = gst_element_get_static_pad(sink, "sink");
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &SoundProbe, this, nullptr);
  gst_object_unref(pad);

  GstElement* out = AddAppSink(nullptr);
  g_object_set_data(G_OBJECT(out), "velora-index", GINT_TO_POINTER(1));
  GstAppSinkCallbacks send{};
  send.new_sample = &SendSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(out), &send, &owner->FLink, nullptr);
  if (!gst_element_link_pads(rtpbin, "send_rtp_src_1", out, "sink"))
    g_warning("mediax: audio send pad");
  LinkSessionPads(kAudioSession, 1);
  return true;
}

bool MediaSession::Impl::BuildOwn() {
  mediadevices::Choice choice = mediadevices::ReadChoice();
  testSources = choice.testSources;
  g_signal_connect(rtpbin, "request-aux-sender", G_CALLBACK(&AuxSender), this);
  bool video = AddCamera(choice);
  bool audio = AddMicrophone(choice);
  return video || audio;
}

bool MediaSession::Impl::BuildViewer() {
  mediadevices::Choice choice = mediadevices::ReadChoice();
  testSources = true;  // any stream may carry test bursts; the detector just listens
  g_object_set(rtpbin, "latency", kVideoJitterMs, nullptr);
  g_signal_connect(rtpbin, "request-pt-map", G_CALLBACK(&RequestPtMap), this);
  g_signal_connect(rtpbin, "request-aux-receiver", G_CALLBACK(&AuxReceiver), this);
  g_signal_connect(rtpbin, "pad-added", G_CALLBACK(&PadAdded), this);
  g_signal_connect(rtpbin, "new-jitterbuffer", G_CALLBACK(&NewJitterBuffer), this);
  for (int index = 0; index < 2; ++index) {
    AddRtpIn(index, false);
    LinkSessionPads(static_cast<guint>(index), index);
  }

  // Video: depayload (asking for a key frame whenever a frame cannot be
  // decoded, so a loss never freezes the picture), decode, hand out.
  depay[0] = Make("rtpvp8depay");
  GstElement* decoder = Make("vp8dec");
  GstElement* convert = Make("videoconvert");
  GstElement* filter = Make("capsfilter");
  if (!depay[0] || !decoder || !convert || !filter) return false;
  if (HasProperty(depay[0], "request-keyframe"))
    g_object_set(depay[0], "request-keyframe", TRUE, "wait-for-keyframe", TRUE, nullptr);
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  GstElement* pictures = AddAppSink("pictures");
  g_object_set(pictures, "max-buffers", 1u, "drop", TRUE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &PictureSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(pictures), &callbacks, this, nullptr);
  gst_bin_add_many(GST_BIN(pipeline), depay[0], decoder, convert, filter, nullptr);
  if (!gst_element_link_many(depay[0], decoder, convert, filter, pictures, nullptr)) return false;

  // Sound: depayload, decode (concealing losses), through the echo probe
  // to the speaker, with the tap of what is played right before it.
  depay[1] = Make("rtpopusdepay");
  GstElement* decoderA = Make("opusdec");
  GstElement* convertA = Make("audioconvert");
  GstElement* resample = Make("audioresample");
  GstElement* filterA = Make("capsfilter");
  volume = Make("volume");
  // The echo probe only serves an echo canceller.
  GstElement* probe = choice.echoCancel ? Make("webrtcechoprobe") : nullptr;
  GstElement* sink = MakeSpeaker(choice);
  if (!depay[1] || !decoderA || !convertA || !resample || !filterA || !volume || !sink) {
    if (probe) gst_object_unref(probe);
    if (sink) gst_object_unref(sink);
    return false;
  }
  // Loss concealment only: in-band FEC would make the decoder wait for the
  // next packet (and announce 120 ms of latency for it).
  g_object_set(decoderA, "plc", TRUE, nullptr);
  caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                             kRate, "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING,
                             "interleaved", nullptr);
  g_object_set(filterA, "caps", caps, nullptr);
  gst_caps_unref(caps);
  g_object_set(volume, "mute", !audioOn.load(), nullptr);
  // The pipeline plays at once, before any sound arrives: received packets
  // are timed by the running time that only a playing pipeline has.
  g_object_set(sink, "async", FALSE, nullptr);
  gst_bin_add_many(GST_BIN(pipeline), depay[1], decoderA, convertA, resample, filterA, volume, sink,
                   nullptr);
  GstElement* last = volume;
  bool linked =
      gst_element_link_many(depay[1], decoderA, convertA, resample, filterA, volume, nullptr);
  if (probe) {
    probeName = echoprobes::Register();
    gst_object_set_name(GST_OBJECT(probe), probeName.c_str());
    gst_bin_add(GST_BIN(pipeline), probe);
    linked = linked && gst_element_link(volume, probe);
    last = probe;
  }
  linked = linked && gst_element_link(last, sink);
  if (!linked) return false;
  GstPad* pad = gst_element_get_static_pad(sink, "sink");
  gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &SoundProbe, this, nullptr);
  gst_object_unref(pad);
  return true;
}

void MediaSession::Impl::OnPicture(GstSample* sample) {
  if (!videoOn) return;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstCaps* caps = gst_sample_get_caps(sample);
  GstVideoInfo info;
  if (!buffer || !caps || !gst_video_info_from_caps(&info, caps)) return;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return;
  QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
              GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
              GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
  QImage picture = view.copy();
  gst_video_frame_unmap(&frame);
  {
    std::lock_guard<std::mutex> lock(statsLock);
    ++stats.picturesOut;
  }
  if (callbacks.picture) callbacks.picture(picture);
}

void MediaSession::Impl::OnSound(GstPad* pad, GstBuffer* buffer) {
  if (!soundStarted) {
    // The sound path is linked and flowing now: its delay counts.
    soundStarted = true;
    RecalculateLatency();
  }
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  const auto* samples = reinterpret_cast<const int16_t*>(map.data);
  int count = static_cast<int>(map.size / sizeof(int16_t));
  bool playing = options.own ? audioOn.load() : audioOn.load();
  {
    const int64_t now = testsignal::NowUs();
    std::lock_guard<std::mutex> lock(statsLock);
    if (stats.soundBuffersPlayed++ > 0)
      stats.longestSoundGapMs =
          std::max(stats.longestSoundGapMs, static_cast<int>((now - lastSoundUs) / 1000));
    lastSoundUs = now;
  }
  if (testSources && !options.own && GST_BUFFER_PTS_IS_VALID(buffer)) {
    // When the first sample of this buffer is heard: its running time plus
    // the delay the pipeline plays everything at.
    GstEvent* segmentEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    const GstSegment* segment = nullptr;
    if (segmentEvent) gst_event_parse_segment(segmentEvent, &segment);
    GstElement* sink = gst_pad_get_parent_element(pad);
    if (segment && sink) {
      GstClockTime running =
          gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
      GstClockTime latency = GST_IS_BASE_SINK(sink)
                                 ? gst_base_sink_get_latency(GST_BASE_SINK(sink)) +
                                       gst_base_sink_get_render_delay(GST_BASE_SINK(sink))
                                 : 0;
      if (GST_CLOCK_TIME_IS_VALID(running)) {
        int64_t heard = MonotonicOf(sink, running + latency);
        if (auto onset = onsets.Feed(samples, count, kRate, heard)) {
          std::lock_guard<std::mutex> lock(statsLock);
          stats.burstDelaysMs.push_back(testsignal::OnsetDelayMs(*onset));
        }
      }
    }
    if (sink) gst_object_unref(sink);
    if (segmentEvent) gst_event_unref(segmentEvent);
  }
  if (!playing) {
    // Nothing is heard: no spectrum, no level.
    gst_buffer_unmap(buffer, &map);
    return;
  }
  for (int i = 0; i < count; ++i) {
    recent.push_back(samples[i]);
    peak = std::max(peak, std::abs(int{samples[i]}));
  }
  if (recent.size() > static_cast<size_t>(kFftPoints))
    recent.erase(recent.begin(), recent.end() - kFftPoints);
  sinceSound += count;
  gst_buffer_unmap(buffer, &map);
  if (sinceSound < kRate * kSoundEveryMs / 1000 || recent.size() < static_cast<size_t>(kFftPoints))
    return;
  sinceSound = 0;
  if (!fft) fft = gst_fft_s16_new(kFftPoints, FALSE);
  std::vector<int16_t> windowed(recent);
  gst_fft_s16_window(fft, windowed.data(), GST_FFT_WINDOW_HAMMING);
  std::vector<GstFFTS16Complex> bins(kFftPoints / 2 + 1);
  gst_fft_s16_fft(fft, windowed.data(), bins.data());
  std::vector<int16_t> spectrum;
  spectrum.reserve(bins.size() * 2);
  for (const auto& bin : bins) {
    spectrum.push_back(bin.r);
    spectrum.push_back(bin.i);
  }
  uint32_t level = static_cast<uint32_t>(peak);
  peak = 0;
  if (callbacks.sound) callbacks.sound(spectrum, level);
}

MediaSession::MediaSession(Options options, Callbacks callbacks) : d(std::make_unique<Impl>()) {
  d->options = std::move(options);
  d->callbacks = std::move(callbacks);
  d->owner = this;
  d->videoOn = d->options.videoOn;
  d->audioOn = d->options.audioOn;
}

MediaSession::~MediaSession() {
  // Nothing more received into the pipeline, then the pipeline (once it is
  // NULL no streaming thread calls back or sends), then the sockets.
  FLink.StopReceiving();
  if (d->pipeline) {
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    gst_object_unref(d->pipeline);
  }
  FLink.Close();
  if (!d->probeName.empty()) echoprobes::Unregister(d->probeName);
  if (d->fft) gst_fft_s16_free(d->fft);
}

bool MediaSession::Start() {
  mediadevices::EnsureGst();
  d->pipeline = gst_pipeline_new(nullptr);
  d->rtpbin = Make("rtpbin");
  if (!d->rtpbin) return false;
  // Early RTCP feedback: losses and key-frame requests reach the sender
  // at once instead of at the next regular report.
  g_object_set(d->rtpbin, "rtp-profile", kProfileAvpf, nullptr);
  gst_bin_add(GST_BIN(d->pipeline), d->rtpbin);
  bool built = d->options.own ? d->BuildOwn() : d->BuildViewer();
  if (!built) return false;
  for (guint id : {kVideoSession, kAudioSession}) {
    GstElement* session = nullptr;
    g_signal_emit_by_name(d->rtpbin, "get-session", id, &session);
    if (!session) continue;
    // Early feedback is allowed only once per regular report interval, so
    // that interval must be short for a second NACK or a PLI to come in
    // time: reports about every 100 ms, with bandwidth for them granted
    // explicitly (RTCP's share of an assumed session bandwidth would space
    // them half a second apart).
    g_object_set(session, "rtcp-min-interval", guint64{kRtcpIntervalMs * GST_MSECOND},
                 "rtcp-rr-bandwidth", kRtcpBytesPerSecond, "rtcp-rs-bandwidth", kRtcpBytesPerSecond,
                 nullptr);
    gst_object_unref(session);
  }
  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(d->pipeline));
  gst_bus_set_sync_handler(bus, &BusMessage, d.get(), nullptr);
  gst_object_unref(bus);
  Impl* impl = d.get();
  auto receiver = [impl](int index, bool rtcp, const uint8_t* data, size_t size) {
    // On the link's thread. Each packet is stamped with its arrival in the
    // pipeline's running time, which the jitter buffer reckons from; until
    // the pipeline plays there is no running time, and packets are dropped.
    GstElement* src = impl->rtpIn[index][rtcp ? 1 : 0];
    if (!src || !impl->playing) return;
    GstClock* clock = gst_element_get_clock(impl->pipeline);
    if (!clock) return;
    GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    GstClockTime base = gst_element_get_base_time(impl->pipeline);
    GstBuffer* buffer = gst_buffer_new_memdup(data, size);
    GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer) = now > base ? now - base : 0;
    gst_app_src_push_buffer(GST_APP_SRC(src), buffer);
  };
  auto hello =
      d->options.own ? mediarelay::PacketType::PublishHello : mediarelay::PacketType::ViewHello;
  if (!FLink.Open(d->options.address, d->options.port, hello, d->options.ticket,
                  {kVideoChannel, kAudioChannel}, receiver))
    return false;
  gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
  return true;
}

void MediaSession::SetVideoOn(bool on) {
  bool was = d->videoOn.exchange(on);
  if (d->videoValve) g_object_set(d->videoValve, "drop", !on, nullptr);
  if (on && !was && d->encoder) {
    // Receivers need a key frame to show the picture again.
    GstPad* pad = gst_element_get_static_pad(d->encoder, "src");
    gst_pad_send_event(pad,
                       gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
    gst_object_unref(pad);
  }
}

void MediaSession::SetAudioOn(bool on) {
  d->audioOn = on;
  if (d->monitorValve) g_object_set(d->monitorValve, "drop", !on, nullptr);
  if (d->volume) g_object_set(d->volume, "mute", !on, nullptr);
}

MediaSession::Stats MediaSession::TakeStats() {
  std::lock_guard<std::mutex> lock(d->statsLock);
  Stats stats = d->stats;
  stats.videoPacketsSent = FLink.PacketsSent(0);
  stats.videoPacketsReceived = FLink.PacketsReceived(0);
  stats.audioPacketsSent = FLink.PacketsSent(1);
  stats.audioPacketsReceived = FLink.PacketsReceived(1);
  return stats;
}
