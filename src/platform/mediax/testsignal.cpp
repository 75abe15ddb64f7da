/*
 * Codes a capture time into pictures and sound and reads it back. StampI420 paints the bits that
 * BitOf supplies as blocks, and ReadStamp samples the middle of each block and returns a time only
 * if reference and checksum fit. FillBursts derives the tone from the clock alone, so an onset
 * found by OnsetDetector yields its delay without any other data. Only the detector keeps state
 * between calls.
 */
#include "platform/mediax/testsignal.h"

#include <glib.h>

#include <cmath>
#include <cstdlib>

namespace testsignal {

namespace {

constexpr int kBits = 2 * kStampColumns;  // two rows of blocks
constexpr int kTimeBits = 32;
constexpr int kCheckBits = kBits - 2 - kTimeBits;

// Sum of the four bytes, cut to 6 bits: 1000 is 0x3E8, so 0xE8 + 3 = 235, and 235 & 63 = 43.
uint32_t Checksum(uint32_t ms) {
  return ((ms & 0xFF) + ((ms >> 8) & 0xFF) + ((ms >> 16) & 0xFF) + (ms >> 24)) &
         ((1u << kCheckBits) - 1);
}

// The bit of each block: reference, time, checksum.
bool BitOf(int index, uint32_t ms) {
  if (index == 0) return true;
  if (index == 1) return false;
  if (index < 2 + kTimeBits) return (ms >> (kTimeBits - 1 - (index - 2))) & 1;
  int check = index - 2 - kTimeBits;
  return (Checksum(ms) >> (kCheckBits - 1 - check)) & 1;
}

}  // namespace

int64_t NowUs() { return g_get_monotonic_time(); }

void StampI420(uint8_t* y, int yStride, uint8_t* u, uint8_t* v, int uvStride, int width, int height,
               uint32_t ms) {
  for (int index = 0; index < kBits; ++index) {
    int column = index % kStampColumns;
    int row = index / kStampColumns;
    // Multiplying before dividing lets neighbours share an edge when the width is no multiple of
    // 20: at 330, the first two columns are 0 to 16 and 16 to 33.
    int x0 = column * width / kStampColumns, x1 = (column + 1) * width / kStampColumns;
    int y0 = row * height / kGridRows, y1 = (row + 1) * height / kGridRows;
    uint8_t luma = BitOf(index, ms) ? 235 : 16;
    for (int py = y0; py < y1; ++py)
      for (int px = x0; px < x1; ++px) y[py * yStride + px] = luma;
    // I420 chroma has half the size both ways; 128 is colourless.
    for (int py = y0 / 2; py < y1 / 2; ++py)
      for (int px = x0 / 2; px < x1 / 2; ++px) {
        u[py * uvStride + px] = 128;
        v[py * uvStride + px] = 128;
      }
  }
}

std::optional<uint32_t> ReadStamp(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  int width = picture.width(), height = picture.height();
  auto bit = [&](int index) {
    int column = index % kStampColumns;
    int row = index / kStampColumns;
    // The block's centre, farthest from edges blurred by scaling: at width 320, column 0 is read
    // at x = 8.
    int x = (2 * column + 1) * width / (2 * kStampColumns);
    int y = (2 * row + 1) * height / (2 * kGridRows);
    return qGray(picture.pixel(x, y)) >= 128;
  };
  // Rejects evenly bright or dark pictures before any decoding.
  if (!bit(0) || bit(1)) return std::nullopt;
  uint32_t ms = 0;
  for (int i = 0; i < kTimeBits; ++i) ms = (ms << 1) | (bit(2 + i) ? 1 : 0);
  uint32_t check = 0;
  for (int i = 0; i < kCheckBits; ++i) check = (check << 1) | (bit(2 + kTimeBits + i) ? 1 : 0);
  if (check != Checksum(ms)) return std::nullopt;
  return ms;
}

void FillBursts(int16_t* samples, int count, int rate, int64_t firstUs) {
  const int64_t periodUs = int64_t{kBurstPeriodMs} * 1000;
  for (int i = 0; i < count; ++i) {
    int64_t us = firstUs + int64_t{i} * 1000000 / rate;
    // The second modulo brings times before zero into the period: -1000 becomes 499000.
    int64_t inPeriod = ((us % periodUs) + periodUs) % periodUs;
    if (inPeriod >= int64_t{kBurstMs} * 1000) {
      samples[i] = 0;
      continue;
    }
    // Phase counts from the start of the burst, so a burst split over two calls continues
    // smoothly.
    double phase = 2.0 * M_PI * kToneHz * static_cast<double>(inPeriod) / 1e6;
    samples[i] = static_cast<int16_t>(kToneAmplitude * std::sin(phase));
  }
}

// Reports at most one onset per call, the first. The rate must be at least 1000, or the window
// would be empty.
std::optional<int64_t> OnsetDetector::Feed(const int16_t* samples, int count, int rate,
                                           int64_t firstUs) {
  // Loud and quiet are judged by the millisecond: a burst is far above any
  // residue the codec or the echo canceller leave in its pauses.
  const int window = rate / 1000;
  const int loudLevel = kToneAmplitude / 6;
  // Half the pause between bursts, in samples: at 48000, 48000 * 400 / 2000 = 9600, or 200 ms.
  // Shorter dips inside a burst thus start no new onset.
  const int64_t quietNeeded = int64_t{rate} * (kBurstPeriodMs - kBurstMs) / 2000;
  std::optional<int64_t> onset;
  for (int start = 0; start < count; start += window) {
    int end = std::min(count, start + window);
    int peak = 0;
    for (int i = start; i < end; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    int64_t at = FFed + start;
    if (peak >= loudLevel) {
      if (!FLoud && at - FQuietSince >= quietNeeded && !onset) {
        // Narrows the onset from the window to the first sample of at least half the loud level.
        int first = start;
        while (first < end && std::abs(int{samples[first]}) < loudLevel / 2) ++first;
        onset = firstUs + int64_t{first} * 1000000 / rate;
      }
      FLoud = true;
    } else if (FLoud || FFed == 0) {
      FLoud = false;
      FQuietSince = at;
    }
  }
  // Positions run on across calls, so a pause spanning several buffers is measured whole.
  FFed += count;
  return onset;
}

// An onset at 1234567 us gives 1234 % 500 = 234 ms.
int OnsetDelayMs(int64_t onsetUs) { return static_cast<int>((onsetUs / 1000) % kBurstPeriodMs); }

}  // namespace testsignal
