#include "app/cursormargin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

// One bottom-up 1-bit block of `rows` rows, `width` pixels a row; the rows
// listed in `setRows` (counted from the top) get the bit of column `column`
// flipped from `background`.
QByteArray Block(int width, int rows, const std::vector<int>& setRows, int column,
                 bool background) {
  const int rowBytes = (width + 31) / 32 * 4;
  QByteArray block(rowBytes * rows, background ? '\xFF' : '\0');
  for (int top : setRows) {
    char& byte = block[(rows - 1 - top) * rowBytes + column / 8];
    byte = static_cast<char>(byte ^ (0x80 >> (column % 8)));
  }
  return block;
}

std::vector<int> Rows(int from, int to) {
  std::vector<int> rows;
  for (int r = from; r <= to; ++r) rows.push_back(r);
  return rows;
}

constexpr int kDefault = 77;

TEST(CursorHeightMargin, CountsFromTheLowestVisibleRowOfTheAndMask) {
  struct Case {
    int width;
    std::vector<int> visibleRows;
    int column;
    int hotSpotY;
    int expected;
  };
  const Case cases[] = {
      // Rows 0..9 drawn: the scan starts 22 rows from the bottom, 39 bytes
      // remain after the first drawn one, 39 / 4 = 9.
      {32, Rows(0, 9), 0, 0, 9},
      {32, Rows(0, 9), 31, 0, 9},  // the pixel in the last byte of its row
      {32, Rows(0, 9), 0, 2, 7},   // less the hot spot
      {32, {20}, 5, 0, 20},        // only the lowest row counts
      {32, {31}, 0, 0, 31},
      {32, {0}, 0, 0, 0},
      {16, Rows(0, 11), 3, 1, 10},  // rows padded to 32 bits: still 4 bytes each
      {48, Rows(0, 23), 40, 4, 19},
  };
  for (const Case& c : cases) {
    CursorMask mask;
    mask.width = c.width;
    mask.height = c.width;
    mask.hotSpotY = c.hotSpotY;
    mask.bits = Block(c.width, c.width, c.visibleRows, c.column, true);
    EXPECT_EQ(CursorHeightMargin(mask, kDefault), c.expected)
        << c.width << " " << c.visibleRows.size() << " " << c.hotSpotY;
  }
}

TEST(CursorHeightMargin, AnInvertingCursorIsMeasuredOnItsXorMask) {
  CursorMask mask;
  mask.width = 32;
  mask.height = 64;
  mask.hotSpotY = 1;
  const QByteArray clearAnd = Block(32, 32, {}, 0, true);
  mask.bits = Block(32, 32, Rows(0, 4), 7, false) + clearAnd;
  EXPECT_EQ(CursorHeightMargin(mask, kDefault), 4 - 1);

  // A drawn AND mask is taken as it is, whatever the XOR mask holds.
  mask.bits = Block(32, 32, Rows(0, 30), 7, false) + Block(32, 32, Rows(0, 2), 0, true);
  EXPECT_EQ(CursorHeightMargin(mask, kDefault), 2 - 1);

  // Nothing drawn anywhere.
  mask.bits = Block(32, 32, {}, 0, false) + clearAnd;
  EXPECT_EQ(CursorHeightMargin(mask, kDefault), -1);

  // A square mask has no XOR part to look at.
  mask.height = 32;
  mask.bits = clearAnd;
  EXPECT_EQ(CursorHeightMargin(mask, kDefault), -1);
}

TEST(CursorHeightMargin, UnreadableMasksGiveTheDefault) {
  CursorMask mask;
  EXPECT_EQ(CursorHeightMargin(mask, kDefault), kDefault);
  mask.width = 32;
  mask.height = 32;
  mask.bits = QByteArray(127, '\xFF');  // one byte short of 32 rows
  EXPECT_EQ(CursorHeightMargin(mask, kDefault), kDefault);
  mask.width = -4;
  mask.bits = QByteArray(128, '\0');
  EXPECT_EQ(CursorHeightMargin(mask, kDefault), kDefault);
  // A size no cursor has: a broken mask, whatever its bytes say.
  mask.width = 1 << 30;
  mask.height = 1 << 30;
  EXPECT_EQ(CursorHeightMargin(mask, kDefault), kDefault);
}

// A cursor picture `width` x `height`, transparent but for one pixel of
// the given alpha in each of the rows `from`..`to`.
QImage Picture(int width, int height, int from, int to, int alpha = 255) {
  QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  for (int y = from; y <= to; ++y)
    picture.setPixel(width / 2, y, qPremultiply(qRgba(0, 0, 0, alpha)));
  return picture;
}

TEST(CursorHeightMargin, MeasuresTheTransparencyOfACursorPicture) {
  struct Case {
    const char* what;
    QImage picture;
    int hotSpotY;
    int expected;
  };
  const Case cases[] = {
      {"no picture", QImage(), 0, kDefault},
      {"drawn from the top", Picture(32, 32, 0, 19), 5, 19 - 5},
      {"drawn to the last row", Picture(32, 32, 31, 31), 0, 31},
      {"nothing drawn", Picture(32, 32, 1, 0), 2, -2},
      {"narrower than a padded row", Picture(24, 24, 3, 15), 1, 15 - 1},
      {"taller than wide", Picture(16, 40, 0, 29), 3, 29 - 3},
      {"wider than tall", Picture(40, 16, 0, 9), 0, 9},
      {"a faint pixel is visible", Picture(32, 32, 25, 25, 1), 0, 25},
      {"larger than any cursor", Picture(2000, 2000, 0, 9), 0, kDefault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorHeightMargin(PictureMask(c.picture, c.hotSpotY), kDefault), c.expected)
        << c.what;
  }
}

// Where the platform shows no cursor, not even the application's own
// cursor is measured: the standard height is all there is.
TEST(CursorHeightMargin, WithoutASystemCursorTheCurrentCursorHasTheStandardHeight) {
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_EQ(CursorHeightMargin(), kStandardCursorHeight);
  QApplication::setOverrideCursor(QCursor(QPixmap::fromImage(Picture(32, 32, 0, 9)), 0, 0));
  EXPECT_EQ(CursorHeightMargin(), kStandardCursorHeight);
  QApplication::restoreOverrideCursor();
}

QBitmap TopRows(int size, int rows) {
  QBitmap bitmap(size, size);
  bitmap.fill(Qt::color0);
  QPainter painter(&bitmap);
  painter.fillRect(0, 0, size, rows, Qt::color1);
  painter.end();
  return bitmap;
}

TEST(CursorHeightMargin, ReadsTheMaskOfABitmapCursor) {
  const QCursor cursor(TopRows(32, 12), TopRows(32, 12), 3, 2);
  EXPECT_EQ(CursorHeightMargin(cursor), 11 - 2);
}

TEST(CursorHeightMargin, ReadsTheTransparencyOfAPictureCursor) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.fillRect(4, 0, 8, 20, Qt::red);
  painter.end();
  EXPECT_EQ(CursorHeightMargin(QCursor(picture, 0, 5)), 19 - 5);
}

TEST(CursorHeightMargin, StandardShapesGiveTheStandardHeight) {
  EXPECT_EQ(CursorHeightMargin(QCursor(Qt::ArrowCursor)), kStandardCursorHeight);
  EXPECT_EQ(CursorHeightMargin(QCursor(Qt::IBeamCursor)), kStandardCursorHeight);
}

}  // namespace
