#include "app/cursormargin.h"

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <algorithm>

#include "app/currentcursor.h"

namespace {

// Bytes from the first one that is not `blank` to the end of the block,
// minus one; 0 when every byte is blank.
qsizetype BytesAfterBlank(const char* block, qsizetype size, unsigned char blank) {
  for (qsizetype i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(block[i]) != blank) return size - i - 1;
  }
  return 0;
}

}  // namespace

int CursorHeightMargin(const CursorMask& mask, int defaultHeight) {
  if (mask.width <= 0 || mask.height <= 0 || mask.width > kLargestCursor ||
      mask.height > 2 * kLargestCursor) {
    return defaultHeight;
  }
  const qsizetype rowBytes = CursorMaskRowBytes(mask.width);
  // The AND mask is taken as square, as the system's cursors are.
  const qsizetype andBytes = rowBytes * mask.width;
  if (mask.bits.size() < andBytes) return defaultHeight;
  const char* andMask = mask.bits.constData() + mask.bits.size() - andBytes;
  qsizetype visible = BytesAfterBlank(andMask, andBytes, 0xFF);
  if (visible == 0 && mask.height >= 2 * mask.width && mask.bits.size() >= 2 * andBytes) {
    // A monochrome cursor drawn only by inverting (the text beam): its
    // picture is in the XOR mask.
    visible = BytesAfterBlank(andMask - andBytes, andBytes, 0x00);
  }
  return static_cast<int>(visible / rowBytes) - mask.hotSpotY;
}

namespace {

// Lays a picture out as the system hands out cursor masks: rows from the
// bottom up, most significant bit first. bitAt(x, y) tells a set bit; the
// bits that pad a row to 32 are `padding` (set in an AND mask, where they
// are transparent, else the scan would take them for drawn pixels).
template <typename BitAt>
QByteArray BottomUpBlock(int width, int height, bool padding, BitAt bitAt) {
  const int rowBytes = CursorMaskRowBytes(width);
  QByteArray block(rowBytes * height, padding ? '\xFF' : '\0');
  for (int y = 0; y < height; ++y) {
    char* row = block.data() + (height - 1 - y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      const char bit = static_cast<char>(0x80 >> (x % 8));
      row[x / 8] = static_cast<char>(bitAt(x, y) ? row[x / 8] | bit : row[x / 8] & ~bit);
    }
  }
  return block;
}

// In a bitmap cursor's pictures color1 (black) is a set bit.
bool IsSet(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// A bitmap cursor: the shape marks the drawn pixels, the bitmap the black
// ones among them; undrawn pixels with a set bitmap bit invert the screen.
CursorMask FromBitmaps(const QImage& bitmap, const QImage& shape, int hotSpotY) {
  const int w = shape.width();
  const int h = shape.height();
  const QByteArray xorMask = BottomUpBlock(w, h, false, [&](int x, int y) {
    const bool black = IsSet(bitmap, x, y);
    return IsSet(shape, x, y) ? !black : black;
  });
  const QByteArray andMask =
      BottomUpBlock(w, h, true, [&](int x, int y) { return !IsSet(shape, x, y); });
  return CursorMask{xorMask + andMask, w, 2 * h, hotSpotY};
}

}  // namespace

CursorMask PictureMask(const QImage& picture, int hotSpotY) {
  if (picture.isNull() || picture.width() > kLargestCursor || picture.height() > kLargestCursor) {
    return CursorMask{};
  }
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  // The mask is measured as a square; a picture of another shape is made
  // square with transparent pixels to its right or below it, which moves
  // no visible row.
  const int side = std::max(image.width(), image.height());
  const QByteArray andMask = BottomUpBlock(side, side, true, [&](int x, int y) {
    return !image.valid(x, y) || qAlpha(image.pixel(x, y)) == 0;
  });
  return CursorMask{andMask, side, side, hotSpotY};
}

int CursorHeightMargin(const QCursor& cursor) {
  const int hotSpotY = cursor.hotSpot().y();
  const QBitmap bitmap = cursor.bitmap();
  const QBitmap shape = cursor.mask();
  if (!bitmap.isNull() && !shape.isNull() && bitmap.size() == shape.size()) {
    return CursorHeightMargin(FromBitmaps(bitmap.toImage(), shape.toImage(), hotSpotY),
                              kStandardCursorHeight);
  }
  const QPixmap picture = cursor.pixmap();
  if (!picture.isNull()) {
    return CursorHeightMargin(PictureMask(picture.toImage(), hotSpotY), kStandardCursorHeight);
  }
  return kStandardCursorHeight;
}

int CursorHeightMargin() {
  const std::optional<CursorMask> mask = CurrentCursorMask();
  return mask ? CursorHeightMargin(*mask, kStandardCursorHeight) : kStandardCursorHeight;
}
