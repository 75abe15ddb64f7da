/*
 * Checks the bitmap reader against files that Qt writes itself, so no sample files are needed.
 * Each test makes a four-coloured picture, turns it into BMP bytes in memory and, where needed,
 * patches header fields at fixed offsets. Good files must come back equal to the picture, broken
 * ones as a null image.
 */
#include "gifts/bitmapreader.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// A picture of four colours, so flipped rows or swapped channels show.
QImage Quarters(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  // Red tells left from right and green tells top from bottom. A width of 1 halves to 0, so a 1x1
  // picture is all "right" and "bottom": (0, 10, 77).
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, qRgb(x < width / 2 ? 255 : 0, y < height / 2 ? 200 : 10, 77));
  return picture;
}

QByteArray AsBitmap(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "BMP");
  return bytes;
}

void PutU32(QByteArray& bytes, int at, uint32_t value) {
  // BMP numbers are little-endian: -4 is stored as FC FF FF FF. The four bytes must already exist.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(BitmapReaderTest, ReadsWhatQtWritesPixelForPixel) {
  // Rows are padded to four bytes. Width 7 takes 21 bytes and pads to 24, width 1 pads 3 to 4, so
  // a reader that ignores padding fails here.
  for (const QSize size : {QSize(30, 30), QSize(7, 3), QSize(1, 1)}) {
    const QImage picture = Quarters(size.width(), size.height());
    EXPECT_EQ(ReadPlainBitmap(AsBitmap(picture)), picture) << size.width() << "x" << size.height();
  }
}

TEST(BitmapReaderTest, ReadsTopDownRowsInTheirOrder) {
  const QImage picture = Quarters(4, 4);
  QByteArray bytes = AsBitmap(picture);
  // The same rows stored top down: negative height, rows reversed.
  const int stride = 4 * 3;
  // The file header takes 14 bytes and the info header 40. Four pixels of three bytes make 12, so
  // these rows need no padding.
  const int pixelsAt = 54;
  QByteArray flipped = bytes.left(pixelsAt);
  // Qt stores the bottom row first, so taking the rows from last to first puts the top one in
  // front. Offset 22 holds the height, whose minus sign announces this order.
  for (int row = 3; row >= 0; --row) flipped += bytes.mid(pixelsAt + row * stride, stride);
  PutU32(flipped, 22, static_cast<uint32_t>(-4));
  EXPECT_EQ(ReadPlainBitmap(flipped), picture);
}

struct TBrokenCase {
  const char* name;
  int at;          // where the fault is written; -1: the file is cut instead
  uint32_t value;  // the fault, or the bytes kept
};

class BrokenBitmapTest : public ::testing::TestWithParam<TBrokenCase> {};

TEST_P(BrokenBitmapTest, IsNoPlainBitmap) {
  QByteArray bytes = AsBitmap(Quarters(30, 30));
  const TBrokenCase& c = GetParam();
  if (c.at < 0) {
    bytes.truncate(static_cast<int>(c.value));
  } else {
    PutU32(bytes, c.at, c.value);
  }
  EXPECT_TRUE(ReadPlainBitmap(bytes).isNull());
}

// The whole file is 54 + 30 * 92 = 2814 bytes, so 2000 cuts into the pixels and 40 into the
// headers. The other rows overwrite the signature at 0, the pixel offset at 10, the width at 18 or
// the compression at 30.
INSTANTIATE_TEST_SUITE_P(Faults, BrokenBitmapTest,
                         ::testing::Values(TBrokenCase{"PixelsCutShort", -1, 2000},
                                           TBrokenCase{"HeaderCutShort", -1, 40},
                                           TBrokenCase{"NotABitmap", 0, 0x00004D42 ^ 0x0101},
                                           TBrokenCase{"Compressed", 30, 1},
                                           TBrokenCase{"HugeWidth", 18, 100000},
                                           TBrokenCase{"ZeroWidth", 18, 0},
                                           TBrokenCase{"PixelsBeyondTheFile", 10, 0x7FFFFFF0},
                                           TBrokenCase{"PixelsInsideTheHeader", 10, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
