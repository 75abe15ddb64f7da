#pragma once
// The pictures and the sound that test sources send instead of a camera and
// a microphone, made so that a receiver can tell when each was captured.
//
// Every picture carries its capture time, in milliseconds of the machine's
// monotonic clock (modulo 2^32), in the top two of fifteen rows of a grid of
// twenty columns of black and white blocks: one white and one black block as
// a reference, 32 bits of time (most significant first) and a 6-bit
// checksum. The blocks are large enough to come through VP8 and any scaling.
//
// The sound is a tone burst of kBurstMs at the start of every kBurstPeriodMs
// of the same clock, silence in between: the onset of a burst, heard at
// time t, was captured at t rounded down to the period, so the delay from
// capture to playing is t modulo the period (when shorter than it).

#include <QImage>
#include <cstdint>
#include <optional>

namespace testsignal {

constexpr int kStampColumns = 20;
constexpr int kGridRows = 15;
constexpr int kBurstPeriodMs = 500;
constexpr int kBurstMs = 100;
// Low enough to fall among the spectrum's first bars, where the panels'
// bar graph looks.
constexpr int kToneHz = 440;
constexpr int kToneAmplitude = 12000;

// The monotonic clock the stamps count, in microseconds.
int64_t NowUs();

// Writes Ms into the luma (and neutral chroma) of an I420 picture.
void StampI420(uint8_t* y, int yStride, uint8_t* u, uint8_t* v, int uvStride, int width, int height,
               uint32_t ms);
// Reads the stamp back from a picture of any size; empty when it holds none.
std::optional<uint32_t> ReadStamp(const QImage& picture);

// Fills Count mono samples at Rate whose first was captured at FirstUs.
void FillBursts(int16_t* samples, int count, int rate, int64_t firstUs);

// Finds burst onsets in played sound: Feed gives the time of an onset inside
// the samples (the first of them played at FirstUs), if one starts there.
class OnsetDetector {
 public:
  std::optional<int64_t> Feed(const int16_t* samples, int count, int rate, int64_t firstUs);

 private:
  int64_t FQuietSince = 0;  // in samples fed
  int64_t FFed = 0;
  bool FLoud = false;
};

// Capture-to-play delay of an onset heard at OnsetUs, in milliseconds.
int OnsetDelayMs(int64_t onsetUs);

}  // namespace testsignal
