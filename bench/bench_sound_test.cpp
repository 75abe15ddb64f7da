// The setup wizard's sound test: how long a sound takes from the
// microphone's place to the speaker. A live source in the microphone's
// place sends tone bursts whose onsets carry their capture time (the
// monotonic clock, see platform/mediax/testsignal.h) in the loop's 10 ms
// buffers; the loop plays them on PulseAudio's null sink. Each onset is
// timed twice on the speaker side:
//
//   handed to the speaker: when the burst reaches the speaker element;
//   heard: when it comes back out of the null sink's monitor (this adds
//     the server's playback buffer and the monitor's own capture).
//
// Prints p50 and p99 of each, in milliseconds. Usage: bench_sound_test
// [seconds] (30 by default).
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "media/soundtest.h"
#include "mediafixture.h"
#include "platform/mediax/mediadevices.h"
#include "platform/mediax/testsignal.h"

namespace {

constexpr int kRate = TSoundTest::kRate;
constexpr int kSamples = TSoundTest::kBufferSamples;

// Onset delays found in what passes one point, under a lock of their own
// (they come from streaming threads).
struct TDelays {
  std::mutex lock;  // guards everything below
  testsignal::OnsetDetector detector;
  std::vector<double> ms;
  int buffers = 0;

  void Feed(const int16_t* samples, int count, int64_t firstUs) {
    std::lock_guard<std::mutex> guard(lock);
    ++buffers;
    if (auto onset = detector.Feed(samples, count, kRate, firstUs))
      ms.push_back(testsignal::OnsetDelayMs(*onset));
  }
  std::vector<double> Take() {
    std::lock_guard<std::mutex> guard(lock);
    return ms;
  }
  int Buffers() {
    std::lock_guard<std::mutex> guard(lock);
    return buffers;
  }
};

// Feeds one buffer's samples to Delays, as if its last sample passed now.
void FeedBuffer(GstBuffer* buffer, TDelays& delays) {
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
  const int count = static_cast<int>(map.size / 2);
  const int64_t firstUs = testsignal::NowUs() - int64_t{count} * 1000000 / kRate;
  delays.Feed(reinterpret_cast<const int16_t*>(map.data), count, firstUs);
  gst_buffer_unmap(buffer, &map);
}

GstPadProbeReturn AtSpeaker(GstPad*, GstPadProbeInfo* info, gpointer data) {
  if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info))
    FeedBuffer(buffer, *static_cast<TDelays*>(data));
  return GST_PAD_PROBE_OK;
}

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t at = std::min(samples.size() - 1, static_cast<size_t>(p * samples.size()));
  return samples[at];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
  gst_init(nullptr, nullptr);
  mediatest::PulseServer pulse;
  if (!pulse.Running()) {
    std::printf("no PulseAudio server could be started\n");
    return 1;
  }

  // The microphone's place: a live source the feeder thread fills.
  GstElement* feed = gst_element_factory_make("appsrc", "feed");
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                      G_TYPE_INT, kRate, "channels", G_TYPE_INT, 1, "layout",
                                      G_TYPE_STRING, "interleaved", nullptr);
  g_object_set(feed, "caps", caps, "is-live", TRUE, "do-timestamp", TRUE, "format", GST_FORMAT_TIME,
               nullptr);
  gst_caps_unref(caps);
  GstElement* speaker = mediadevices::CreateElement(mediadevices::Kind::Speaker, 0);
  if (!speaker) {
    std::printf("the null sink is not listed\n");
    return 1;
  }
  gst_object_ref_sink(speaker);  // kept to reach its pad

  TDelays handed, heard;
  TSoundTest test;
  if (!test.Start(GST_ELEMENT(gst_object_ref(feed)), GST_ELEMENT(gst_object_ref(speaker)))) {
    std::printf("the sound test did not start\n");
    return 1;
  }
  GstPad* speakerPad = gst_element_get_static_pad(speaker, "sink");
  gst_pad_add_probe(speakerPad, GST_PAD_PROBE_TYPE_BUFFER, AtSpeaker, &handed, nullptr);

  // The ear: the null sink's monitor, recorded in short pieces.
  GError* error = nullptr;
  GstElement* ear = gst_parse_launch(
      "pulsesrc device=out.monitor latency-time=5000 buffer-time=20000 ! audioconvert ! "
      "audioresample ! audio/x-raw,format=S16LE,rate=8000,channels=1 ! "
      "appsink name=ear sync=false max-buffers=50",
      &error);
  if (error) g_error_free(error);
  GstElement* earSink = ear ? gst_bin_get_by_name(GST_BIN(ear), "ear") : nullptr;
  if (ear) gst_element_set_state(ear, GST_STATE_PLAYING);

  std::atomic<bool> running{true};
  std::atomic<int> pushed{0};
  std::thread feeder([&] {
    using clock = std::chrono::steady_clock;
    auto next = clock::now();
    std::vector<int16_t> samples(kSamples);
    while (running) {
      std::this_thread::sleep_until(next);
      next += std::chrono::milliseconds(10);
      testsignal::FillBursts(samples.data(), kSamples, kRate, testsignal::NowUs());
      GstBuffer* buffer = gst_buffer_new_memdup(samples.data(), samples.size() * 2);
      gst_app_src_push_buffer(GST_APP_SRC(feed), buffer);
      ++pushed;
    }
  });

  const int64_t endUs = testsignal::NowUs() + int64_t{seconds} * 1000000;
  while (testsignal::NowUs() < endUs) {
    app.processEvents();
    if (!earSink) continue;
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(earSink), 20 * GST_MSECOND);
    if (!sample) continue;
    FeedBuffer(gst_sample_get_buffer(sample), heard);
    gst_sample_unref(sample);
  }
  running = false;
  feeder.join();
  test.Stop();
  gst_object_unref(speakerPad);
  if (ear) {
    gst_element_set_state(ear, GST_STATE_NULL);
    if (earSink) gst_object_unref(earSink);
    gst_object_unref(ear);
  }
  gst_object_unref(speaker);
  gst_object_unref(feed);

  const std::vector<double> toSpeaker = handed.Take(), toEar = heard.Take();
  std::printf("sound test, %d s, bursts every %d ms in %d-byte buffers\n", seconds,
              testsignal::kBurstPeriodMs, TSoundTest::kBufferBytes);
  std::printf("buffers: %d recorded, %d reached the speaker\n", pushed.load(), handed.Buffers());
  std::printf("handed to the speaker: %zu bursts, p50 %.0f ms, p99 %.0f ms\n", toSpeaker.size(),
              Percentile(toSpeaker, 0.5), Percentile(toSpeaker, 0.99));
  std::printf("heard at the null sink's monitor: %zu bursts, p50 %.0f ms, p99 %.0f ms\n",
              toEar.size(), Percentile(toEar, 0.5), Percentile(toEar, 0.99));
  return toSpeaker.empty() ? 1 : 0;
}
