// The sound test loop: what it records comes out of the speaker at once,
// in 160-byte buffers, and every buffer's peak is measured.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>

#include "media/soundtest.h"
#include "platform/mediax/mediadevices.h"
#include "setuptestsupport.h"

using mediadevices::Kind;

namespace {

// Records what the null sink plays, through its monitor.
class TSinkListener {
 public:
  TSinkListener() {
    GError* error = nullptr;
    FPipeline = gst_parse_launch(
        "pulsesrc device=out.monitor ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,rate=8000,channels=1 ! appsink name=ear sync=false",
        &error);
    if (error) g_error_free(error);
    if (!FPipeline) return;
    FSink = gst_bin_get_by_name(GST_BIN(FPipeline), "ear");
    gst_element_set_state(FPipeline, GST_STATE_PLAYING);
  }
  ~TSinkListener() {
    if (FSink) gst_object_unref(FSink);
    if (FPipeline) {
      gst_element_set_state(FPipeline, GST_STATE_NULL);
      gst_object_unref(FPipeline);
    }
  }
  // The highest level heard within the deadline, or as soon as it passes Enough.
  int Listen(int enough, int deadlineMs) {
    int peak = 0;
    QElapsedTimer timer;
    timer.start();
    while (FSink && peak < enough && timer.elapsed() < deadlineMs) {
      GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(FSink), 100 * GST_MSECOND);
      if (!sample) continue;
      GstBuffer* buffer = gst_sample_get_buffer(sample);
      GstMapInfo map;
      if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const auto* s = reinterpret_cast<const int16_t*>(map.data);
        for (size_t i = 0; i < map.size / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
        gst_buffer_unmap(buffer, &map);
      }
      gst_sample_unref(sample);
    }
    return peak;
  }

 private:
  GstElement* FPipeline = nullptr;
  GstElement* FSink = nullptr;
};

}  // namespace

TEST(SoundTest, MeasuresThePeakOfEveryBuffer) {
  const struct {
    const char* name;
    const char* source;
    int low, high;  // the peaks expected
  } cases[] = {
      {"silence", "audiotestsrc is-live=true wave=silence", 0, 0},
      {"quarter sine", "audiotestsrc is-live=true wave=sine volume=0.25", 8000, 8200},
      {"half sine", "audiotestsrc is-live=true wave=sine volume=0.5", 16000, 16400},
      {"full square", "audiotestsrc is-live=true wave=square volume=1.0", 32767, 32767},
  };
  for (const auto& c : cases) {
    TSoundTest test;
    QSignalSpy peaks(&test, &TSoundTest::OnPeak);
    ASSERT_TRUE(test.Start(TSoundTest::FromDescription(c.source), nullptr)) << c.name;
    ASSERT_TRUE(QTest::qWaitFor([&] { return peaks.size() >= 20; }, 20000)) << c.name;
    EXPECT_EQ(test.OddBuffers(), 0) << c.name;
    // The first buffers of a sine start at a phase of their own; look at the later ones.
    for (int i = 5; i < peaks.size(); ++i) {
      const int peak = peaks[i][0].toInt();
      EXPECT_GE(peak, c.low) << c.name << " buffer " << i;
      EXPECT_LE(peak, c.high) << c.name << " buffer " << i;
    }
    test.Stop();
    EXPECT_FALSE(test.Running()) << c.name;
  }
}

TEST(SoundTest, BuffersAre160BytesWhateverTheSourceDelivers) {
  TSoundTest test;
  // A source of its own rate, channels and block size (2048 stereo samples
  // at 44.1 kHz): the loop still hands on 10 ms of 8 kHz mono a buffer.
  ASSERT_TRUE(test.Start(
      TSoundTest::FromDescription("audiotestsrc is-live=true samplesperbuffer=2048 wave=sine ! "
                                  "audio/x-raw,rate=44100,channels=2"),
      nullptr));
  ASSERT_TRUE(QTest::qWaitFor([&] { return test.Buffers() >= 30; }, 20000));
  EXPECT_EQ(test.OddBuffers(), 0);
  EXPECT_EQ(TSoundTest::kBufferBytes, 160);
}

TEST(SoundTest, PlaysTheRecordingOnTheSpeakerAtOnce) {
  ASSERT_TRUE(setuptest::Pulse().Running());
  TSinkListener ear;
  // Nothing plays yet: the null sink is silent.
  EXPECT_EQ(ear.Listen(1, 300), 0);
  TSoundTest test;
  ASSERT_TRUE(test.Start(TSoundTest::FromDescription(
                             "audiotestsrc is-live=true wave=sine volume=0.5 samplesperbuffer=80"),
                         mediadevices::CreateElement(Kind::Speaker, 0)));
  EXPECT_GE(ear.Listen(12000, 20000), 12000);
  EXPECT_EQ(test.OddBuffers(), 0);
}

TEST(SoundTest, RecordsTheChosenMicrophone) {
  ASSERT_TRUE(setuptest::Pulse().Running());
  TSoundTest test;
  ASSERT_TRUE(test.StartDevices(0, 0));
  // PulseAudio's null source records silence, in the loop's buffers.
  ASSERT_TRUE(QTest::qWaitFor([&] { return test.Buffers() >= 50; }, 20000));
  EXPECT_EQ(test.OddBuffers(), 0);
  EXPECT_EQ(test.MaxPeak(), 0);
  test.Stop();
  EXPECT_FALSE(test.Running());
}

TEST(SoundTest, AnUnusableElementFailsToStart) {
  TSoundTest test;
  // A sink as the microphone cannot be linked.
  EXPECT_FALSE(test.Start(TSoundTest::FromDescription("fakesink"), nullptr));
  EXPECT_FALSE(test.Running());
  EXPECT_EQ(TSoundTest::FromDescription("no-such-element-here"), nullptr);
}
