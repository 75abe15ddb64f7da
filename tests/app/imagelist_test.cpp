// Cutting picture strips into image list cells, and the masked cells
// themselves.
#include <gtest/gtest.h>

#include <QPainter>

#include "app/imagelist.h"
#include "app/resdll.h"

namespace {

const QRgb kMask = qRgb(255, 0, 255);

// A strip whose cell (column, row) is filled with a colour of its own and
// keeps the mask colour at each cell's bottom-left pixel.
QImage NumberedStrip(int width, int height, int cellW, int cellH) {
  QImage strip(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) strip.setPixel(x, y, qRgb(x / cellW * 10, y / cellH * 10, 99));
  for (int y = cellH - 1; y < height; y += cellH)
    for (int x = 0; x < width; x += cellW) strip.setPixel(x, y, kMask);
  return strip;
}

struct CutCase {
  QSize strip;
  QSize cell;
  int cells;
};

class StripCutting : public ::testing::TestWithParam<CutCase> {};

TEST_P(StripCutting, AddsColumnsTimesRowsWhenEitherSideIsAMultiple) {
  const CutCase c = GetParam();
  TImageList list(c.cell.width(), c.cell.height());
  list.AddMasked(QImage(c.cell, QImage::Format_RGB32), kMask);  // cells are appended behind
  const int added = AppendStripCells(
      list, NumberedStrip(c.strip.width(), c.strip.height(), c.cell.width(), c.cell.height()));
  EXPECT_EQ(added, c.cells);
  EXPECT_EQ(list.Count(), 1 + c.cells);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StripCutting,
                         ::testing::Values(CutCase{{80, 16}, {16, 16}, 5},   // one row
                                           CutCase{{16, 16}, {16, 16}, 0},   // one cell large
                                           CutCase{{80, 20}, {16, 16}, 5},   // height no multiple
                                           CutCase{{16, 80}, {16, 16}, 5},   // one column
                                           CutCase{{48, 32}, {16, 16}, 6},   // a grid
                                           CutCase{{20, 20}, {16, 16}, 0},   // neither side
                                           CutCase{{8, 8}, {16, 16}, 0},     // smaller than a cell
                                           CutCase{{90, 41}, {42, 41}, 0},   // width no multiple
                                           CutCase{{252, 82}, {42, 41}, 12}  // lobby pictures
                                           ));

TEST(StripCutting, CellsGoRowByRowLeftToRight) {
  TImageList list(16, 16);
  ASSERT_EQ(AppendStripCells(list, NumberedStrip(48, 32, 16, 16)), 6);
  for (int i = 0; i < 6; ++i) {
    const int column = i % 3, row = i / 3;
    EXPECT_EQ(list.Image(i).pixel(8, 8), qRgb(column * 10, row * 10, 99)) << "cell " << i;
  }
}

TEST(StripCutting, AHeightThatIsNoMultipleUsesTheTopRows) {
  QImage strip = NumberedStrip(80, 16, 16, 16);
  strip = strip.copy(0, 0, 80, 20);                          // four more rows...
  QPainter(&strip).fillRect(0, 16, 80, 4, QColor(1, 2, 3));  // ...of a colour of their own
  TImageList list(16, 16);
  ASSERT_EQ(AppendStripCells(list, strip), 5);
  for (int i = 0; i < 5; ++i) {
    const QImage cell = list.Image(i);
    EXPECT_EQ(cell.pixel(8, 0), qRgb(i * 10, 0, 99));
    EXPECT_EQ(cell.pixel(8, 15), qRgb(i * 10, 0, 99));
  }
}

TEST(StripCutting, TheBottomLeftPixelIsEachCellsTransparentColour) {
  // Cell 0 keys on red, cell 1 on green; each colour also appears inside
  // the other cell, where it must stay opaque.
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(Qt::white);
  strip.setPixel(0, 15, qRgb(255, 0, 0));
  strip.setPixel(5, 5, qRgb(255, 0, 0));
  strip.setPixel(6, 6, qRgb(0, 255, 0));
  strip.setPixel(16, 15, qRgb(0, 255, 0));
  strip.setPixel(21, 5, qRgb(0, 255, 0));
  strip.setPixel(22, 6, qRgb(255, 0, 0));
  TImageList list(16, 16);
  ASSERT_EQ(AppendStripCells(list, strip), 2);
  const QImage first = list.Image(0), second = list.Image(1);
  EXPECT_EQ(qAlpha(first.pixel(0, 15)), 0);
  EXPECT_EQ(qAlpha(first.pixel(5, 5)), 0);
  EXPECT_EQ(first.pixel(6, 6), qRgb(0, 255, 0));
  EXPECT_EQ(first.pixel(8, 8), qRgb(255, 255, 255));
  EXPECT_EQ(qAlpha(second.pixel(0, 15)), 0);
  EXPECT_EQ(qAlpha(second.pixel(5, 5)), 0);
  EXPECT_EQ(second.pixel(6, 6), qRgb(255, 0, 0));
}

TEST(StripCutting, PartsBeyondATooLowStripAreTransparentAndTheRestIsKept) {
  // 80x10 for 16x16 cells: five columns, each cell cut beyond the strip.
  QImage strip(80, 10, QImage::Format_RGB32);
  strip.fill(Qt::black);
  TImageList list(16, 16);
  ASSERT_EQ(AppendStripCells(list, strip), 5);
  const QImage cell = list.Image(2);
  EXPECT_EQ(cell.pixel(4, 4), qRgb(0, 0, 0));  // black is not taken for the mask
  EXPECT_EQ(qAlpha(cell.pixel(4, 12)), 0);
}

TEST(ImageList, BackgroundShowsThroughTheTransparentParts) {
  QImage cell(4, 4, QImage::Format_RGB32);
  cell.fill(kMask);
  cell.setPixel(1, 1, qRgb(10, 20, 30));
  const QColor cream(255, 255, 225);
  TImageList plain(4, 4), withBackground(4, 4, cream);
  plain.AddMasked(cell, kMask);
  withBackground.AddMasked(cell, kMask);
  EXPECT_EQ(qAlpha(plain.Image(0).pixel(0, 0)), 0);
  EXPECT_EQ(withBackground.Image(0).pixel(0, 0), cream.rgb());
  EXPECT_EQ(withBackground.Image(0).pixel(1, 1), qRgb(10, 20, 30));
  EXPECT_EQ(withBackground.Pixmap(0).size(), QSize(4, 4));
}

TEST(ImageList, IndexesOutsideTheListGiveNothingAndClearEmptiesIt) {
  TImageList list(16, 16);
  list.AddMasked(QImage(16, 16, QImage::Format_RGB32), kMask);
  EXPECT_TRUE(list.Image(-1).isNull());
  EXPECT_TRUE(list.Image(1).isNull());
  EXPECT_TRUE(list.Pixmap(1).isNull());
  EXPECT_FALSE(list.Image(0).isNull());
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.Image(0).isNull());
}

TEST(ImageList, ACellOfAnotherSizeIsFittedToTheList) {
  TImageList list(16, 16);
  QImage big(32, 32, QImage::Format_RGB32);
  big.fill(qRgb(1, 2, 3));
  ASSERT_EQ(list.AddMasked(big, kMask), 0);
  EXPECT_EQ(list.Image(0).size(), QSize(16, 16));
}

}  // namespace
