/*
 * Packs images of equal size into one GIF with a single palette for all frames. ChoosePalette
 * gathers and reduces the colours, Indexer turns each drawn pixel into a palette index, and Lzw
 * compresses the indexes through CodeWriter. EncodeGif runs these steps and writes the blocks in
 * the order the format demands. The transparent setting must mean the same at each stage: it
 * reserves index 255, leaves clear pixels out of the count and selects how a frame is removed.
 */
#include "gifencoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

// While counting, r, g and b are sums over all pixels of a bucket; once in a box they are
// averages.
struct ColorCount {
  int r, g, b;
  int count;
};

struct Box {
  std::vector<ColorCount> colors;
  // An empty box would give -255, but ChoosePalette asks only about boxes with at least two
  // colours.
  int Range(int channel) const {
    int lo = 255, hi = 0;
    for (const ColorCount& c : colors) {
      const int v = channel == 0 ? c.r : channel == 1 ? c.g : c.b;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return hi - lo;
  }
  long Weight() const {
    long w = 0;
    for (const ColorCount& c : colors) w += c.count;
    return w;
  }
};

// Median cut over the colours of all frames, counted at 6 bits a channel.
constexpr uint8_t kTransparentIndex = 255;

bool IsClear(QRgb pixel) { return qAlpha(pixel) < 128; }

std::vector<QRgb> ChoosePalette(const QVector<QImage>& frames, bool transparent) {
  // With transparency one place less is filled, so that index 255 stays free for clear pixels.
  const size_t colours = transparent ? 255 : 256;
  std::unordered_map<uint32_t, ColorCount> histogram;
  for (const QImage& frame : frames) {
    for (int y = 0; y < frame.height(); ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      for (int x = 0; x < frame.width(); ++x) {
        if (transparent && IsClear(line[x])) continue;
        const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
        // Similar colours share a bucket: 200, 100, 50 becomes 50, 25, 12 and the key 206412. The
        // sums keep the full values, so the bucket's average is not coarsened.
        const uint32_t key = ((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2);
        auto [it, added] = histogram.try_emplace(key, ColorCount{0, 0, 0, 0});
        it->second.r += r;
        it->second.g += g;
        it->second.b += b;
        it->second.count += 1;
      }
    }
  }
  Box all;
  for (auto& [key, c] : histogram)
    all.colors.push_back({c.r / c.count, c.g / c.count, c.b / c.count, c.count});
  // If no pixel was counted, this one box is empty, is never split and adds no colour; the palette
  // is then all black filler.
  std::vector<Box> boxes{all};
  while (boxes.size() < colours) {
    // Split the box with the widest spread, weighted by how much it covers.
    int best = -1;
    double bestScore = 0;
    int bestChannel = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].colors.size() < 2) continue;
      for (int ch = 0; ch < 3; ++ch) {
        // The root keeps large areas from taking all the splits: a spread of 40 over 100 pixels
        // scores 400, a spread of 100 over 9 pixels only 300.
        const double score = boxes[i].Range(ch) * std::sqrt(double(boxes[i].Weight()));
        if (score > bestScore) {
          bestScore = score;
          best = int(i);
          bestChannel = ch;
        }
      }
    }
    // Nothing is left to split, so a picture with few colours ends with fewer boxes.
    if (best < 0) break;
    std::vector<ColorCount> colors = std::move(boxes[best].colors);
    std::sort(colors.begin(), colors.end(),
              [bestChannel](const ColorCount& a, const ColorCount& b) {
                return bestChannel == 0 ? a.r < b.r : bestChannel == 1 ? a.g < b.g : a.b < b.b;
              });
    long half = 0, total = 0;
    for (const ColorCount& c : colors) total += c.count;
    size_t cut = 0;
    while (cut + 1 < colors.size() && (half += colors[cut].count) < total / 2) ++cut;
    // The colour that reaches half the weight goes to the low side unless it is the last. Counts
    // of 5, 1, 1, 1 split after the first, 1, 1, 1, 5 after the third. Neither side is ever empty,
    // so each split makes progress.
    cut = std::max<size_t>(1, cut + 1 < colors.size() ? cut + 1 : cut);
    Box low, high;
    low.colors.assign(colors.begin(), colors.begin() + cut);
    high.colors.assign(colors.begin() + cut, colors.end());
    boxes[best] = std::move(low);
    boxes.push_back(std::move(high));
  }
  std::vector<QRgb> palette;
  for (const Box& box : boxes) {
    double r = 0, g = 0, b = 0, w = 0;
    for (const ColorCount& c : box.colors) {
      r += double(c.r) * c.count;
      g += double(c.g) * c.count;
      b += double(c.b) * c.count;
      w += c.count;
    }
    if (w > 0) palette.push_back(qRgb(int(r / w + 0.5), int(g / w + 0.5), int(b / w + 0.5)));
  }
  while (palette.size() < 256) palette.push_back(qRgb(0, 0, 0));
  // The result has 256 entries however few colours were found, because the GIF header announces
  // that many.
  return palette;
}

// Finds the nearest palette colour and remembers the answer for each colour seen. It keeps only a
// reference, so the palette must outlive it, and the palette may have at most 256 entries for the
// index to fit a byte.
class Indexer {
 public:
  explicit Indexer(const std::vector<QRgb>& palette) : FPalette(palette) {}
  uint8_t operator()(QRgb color) {
    const uint32_t key = color & RGB_MASK;
    auto it = FCache.find(key);
    if (it != FCache.end()) return it->second;
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < FPalette.size(); ++i) {
      const long dr = qRed(color) - qRed(FPalette[i]);
      const long dg = qGreen(color) - qGreen(FPalette[i]);
      const long db = qBlue(color) - qBlue(FPalette[i]);
      // Differences weigh most in green: 10 steps cost 400 there, 300 in red and 200 in blue. On a
      // tie the lower index wins.
      const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = int(i);
      }
    }
    FCache.emplace(key, uint8_t(best));
    return uint8_t(best);
  }

 private:
  const std::vector<QRgb>& FPalette;
  std::unordered_map<uint32_t, uint8_t> FCache;
};

// Variable-width LZW codes packed least significant bit first, in
// sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  // At most 7 bits wait from earlier calls, so with a 12-bit code 19 of the 32 are in use. Code
  // 256 at width 9 sends a zero byte and leaves a single 1 waiting.
  void Put(int code, int width) {
    FBits |= uint32_t(code) << FBitCount;
    FBitCount += width;
    while (FBitCount >= 8) {
      FBytes.push_back(char(FBits & 0xff));
      FBits >>= 8;
      FBitCount -= 8;
    }
  }
  QByteArray Finish() {
    if (FBitCount > 0) FBytes.push_back(char(FBits & 0xff));
    QByteArray blocks;
    // 600 bytes become blocks of 255, 255 and 90, each after its length; the zero length that
    // follows ends the data.
    for (qsizetype at = 0; at < FBytes.size(); at += 255) {
      const qsizetype n = std::min<qsizetype>(255, FBytes.size() - at);
      blocks.append(char(n));
      blocks.append(FBytes.mid(at, n));
    }
    blocks.append(char(0));
    return blocks;
  }

 private:
  QByteArray FBytes;
  uint32_t FBits = 0;
  int FBitCount = 0;
};

QByteArray Lzw(const std::vector<uint8_t>& pixels) {
  constexpr int kClear = 256, kEnd = 257, kMaxCode = 4096;
  // The entry at prefix * 256 + pixel holds the code for that longer string, or -1 if there is
  // none yet.
  std::vector<int16_t> table(kMaxCode * 256, -1);
  CodeWriter out;
  int width = 9, next = kEnd + 1;
  out.Put(kClear, width);
  int prefix = pixels.empty() ? -1 : pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const uint8_t k = pixels[i];
    const int16_t found = table[size_t(prefix) * 256 + k];
    if (found >= 0) {
      prefix = found;
      continue;
    }
    out.Put(prefix, width);
    // Codes up to 4094 are handed out. At the next unknown string the clear code goes out at the
    // old width, and only then do table and width start afresh.
    if (next < kMaxCode - 1) {
      table[size_t(prefix) * 256 + k] = int16_t(next++);
      // A decoder adds each entry one code later than this loop does. The width therefore grows
      // when next reaches 513, not 512.
      if (next > (1 << width) && width < 12) ++width;
    } else {
      out.Put(kClear, width);
      std::fill(table.begin(), table.end(), int16_t(-1));
      width = 9;
      next = kEnd + 1;
    }
    // The pixel that broke the match has not been written yet, so it starts the next string.
    prefix = k;
  }
  if (prefix >= 0) out.Put(prefix, width);
  out.Put(kEnd, width);
  return out.Finish();
}

// Low byte first: 300 is stored as 2C 01. Higher bits are dropped, so values must stay below
// 65536.
void PutWord(QByteArray& out, int value) {
  out.append(char(value & 0xff));
  out.append(char((value >> 8) & 0xff));
}

}  // namespace

// Returns empty bytes when there are no frames or their sizes differ.
QByteArray EncodeGif(const QVector<QImage>& framesIn, int delayMs, bool transparent) {
  if (framesIn.isEmpty()) return QByteArray();
  QVector<QImage> frames;
  for (const QImage& f : framesIn) {
    if (f.size() != framesIn.front().size()) return QByteArray();
    // Both formats use 32 bits a pixel, which the reading of scan lines as QRgb relies on.
    frames.append(f.convertToFormat(transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32));
  }
  const int w = frames.front().width(), h = frames.front().height();
  const std::vector<QRgb> palette = ChoosePalette(frames, transparent);
  // The transparent index is never chosen for a drawn pixel.
  const std::vector<QRgb> drawn(palette.begin(), palette.begin() + (transparent ? 255 : 256));
  Indexer index(drawn);

  QByteArray gif("GIF89a");
  PutWord(gif, w);
  PutWord(gif, h);
  gif.append(char(0xF7));  // global table of 256 colours, 8 bits a channel
  gif.append(char(0));
  gif.append(char(0));
  for (QRgb c : palette) {
    gif.append(char(qRed(c)));
    gif.append(char(qGreen(c)));
    gif.append(char(qBlue(c)));
  }
  if (frames.size() > 1) {
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    PutWord(gif, 0);  // loop for ever
    gif.append(char(0));
  }
  for (const QImage& frame : frames) {
    gif.append("\x21\xF9\x04", 3);
    // An opaque frame covers the whole picture and is kept; a frame with
    // clear pixels is taken away before the next, so frames never pile up.
    gif.append(char(transparent ? 0x09 : 0x04));
    // Rounds to hundredths of a second: 114 ms becomes 11, 115 ms becomes 12.
    PutWord(gif, (delayMs + 5) / 10);
    gif.append(char(transparent ? kTransparentIndex : 0));
    gif.append(char(0));
    gif.append(char(0x2C));
    PutWord(gif, 0);
    PutWord(gif, 0);
    PutWord(gif, w);
    PutWord(gif, h);
    gif.append(char(0));
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
      const QRgb* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
      for (int x = 0; x < w; ++x)
        pixels.push_back(transparent && IsClear(line[x]) ? kTransparentIndex : index(line[x]));
    }
    // Eight bits fix the clear code at 256 and the first code width at 9, the values Lzw starts
    // with.
    gif.append(char(8));  // minimum code size
    gif.append(Lzw(pixels));
  }
  gif.append(char(0x3B));
  return gif;
}
