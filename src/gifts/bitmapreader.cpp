/*
 * Decodes a plain bitmap straight from its bytes into an RGB32 image. The headers are checked step
 * by step, and the picture is allocated only once its size and pixel range are known to be good.
 */
#include "gifts/bitmapreader.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr int kLargestSide = 4096;
constexpr uint32_t kUncompressed = 0;

// Each char is made unsigned first; a negative one would otherwise spread its sign over the higher
// bytes.
uint32_t U32(const QByteArray& b, int at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}

uint16_t U16(const QByteArray& b, int at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}

}  // namespace

QImage ReadPlainBitmap(const QByteArray& bytes) {
  // The length test must come first: the header reads below have no bounds checks of their own.
  if (bytes.size() < kFileHeaderBytes + kInfoHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M') {
    return {};
  }
  const uint32_t pixelsAt = U32(bytes, 10);
  const uint32_t headerBytes = U32(bytes, 14);
  const auto width = static_cast<int32_t>(U32(bytes, 18));
  const auto height = static_cast<int32_t>(U32(bytes, 22));
  const uint16_t planes = U16(bytes, 26);
  const uint16_t bits = U16(bytes, 28);
  const uint32_t compression = U32(bytes, 30);
  if (headerBytes < kInfoHeaderBytes || planes != 1 || (bits != 24 && bits != 32) ||
      compression != kUncompressed) {
    return {};
  }
  const bool bottomUp = height > 0;
  // A negative height marks rows stored top to bottom. It is widened before negating because
  // -2147483648 has no positive 32-bit counterpart.
  const int64_t rows = bottomUp ? height : -static_cast<int64_t>(height);
  if (width <= 0 || width > kLargestSide || rows <= 0 || rows > kLargestSide) return {};
  // Rows are padded to 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12 bytes, 9 of them
  // pixels.
  const int64_t stride = (static_cast<int64_t>(width) * bits + 31) / 32 * 4;
  if (pixelsAt < kFileHeaderBytes + headerBytes ||
      static_cast<int64_t>(pixelsAt) + stride * rows > bytes.size()) {
    return {};
  }
  QImage picture(width, static_cast<int>(rows), QImage::Format_RGB32);
  const int step = bits / 8;
  for (int64_t y = 0; y < rows; ++y) {
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.constData()) + pixelsAt +
                     (bottomUp ? rows - 1 - y : y) * stride;
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(y)));
    // Pixels are stored blue, green, red; a fourth byte is skipped and the result is opaque.
    for (int x = 0; x < width; ++x, in += step) out[x] = qRgb(in[2], in[1], in[0]);
  }
  return picture;
}
