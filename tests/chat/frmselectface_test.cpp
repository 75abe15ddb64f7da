// The paged picture grid and the head picture picker.
#include "chat/frmselectface.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/imagelist.h"
#include "chat/picturegrid.h"

namespace {

// The page count is rounded up: 90 pictures fill one page, 91 need a second, and no pictures mean
// no page at all.
TEST(PictureGridTest, PagesOfTheCount) {
  struct Case {
    const char* name;
    int count;
    int pages;
  };
  for (const Case& c : {Case{"none", 0, 0}, Case{"one", 1, 1}, Case{"a full page", 90, 1},
                        Case{"one more", 91, 2}, Case{"two full pages", 180, 2}}) {
    // Cell size, rows and columns, which makes 6 * 15 = 90 cells a page.
    TPictureGrid grid(30, 6, 15);
    grid.SetCount(c.count);
    EXPECT_EQ(grid.Pages(), c.pages) << c.name;
    EXPECT_FALSE(grid.CanGoBack()) << c.name;
  }
}

// Prior and Next do nothing at the ends, so callers need not ask CanGoBack or CanGoOn first.
TEST(PictureGridTest, PagingStopsAtBothEnds) {
  TPictureGrid grid(30, 6, 15);
  grid.SetCount(91);
  EXPECT_TRUE(grid.CanGoOn());
  grid.Prior();
  EXPECT_EQ(grid.Page(), 0);
  grid.Next();
  EXPECT_EQ(grid.Page(), 1);
  EXPECT_FALSE(grid.CanGoOn());
  EXPECT_TRUE(grid.CanGoBack());
  grid.Next();
  EXPECT_EQ(grid.Page(), 1);
  // Ten pictures need one page only, so page 1 no longer exists and the grid goes back to page 0.
  grid.SetCount(10);
  EXPECT_EQ(grid.Page(), 0);
}

// The index is column + row * 15 + page * 90. The point (65, 95) is column 2, row 3, index 47; on
// the second page (30, 30) is 16 + 90 = 106. Points outside the grid give -1.
TEST(PictureGridTest, IndexOfAPointCountsThePage) {
  TPictureGrid grid(30, 6, 15);
  grid.SetCount(200);
  EXPECT_EQ(grid.IndexAt({0, 0}), 0);
  EXPECT_EQ(grid.IndexAt({29, 29}), 0);
  EXPECT_EQ(grid.IndexAt({30, 0}), 1);
  EXPECT_EQ(grid.IndexAt({2 * 30 + 5, 3 * 30 + 5}), 2 + 3 * 15);
  EXPECT_EQ(grid.IndexAt({15 * 30, 0}), -1);  // beyond the last column
  EXPECT_EQ(grid.IndexAt({0, 6 * 30}), -1);   // below the last row
  EXPECT_EQ(grid.IndexAt({-1, 4}), -1);
  grid.Next();
  EXPECT_EQ(grid.IndexAt({30, 30}), 90 + 16);
  EXPECT_EQ(grid.ColumnOf(90 + 16), 1);
  // The rectangle is one pixel larger than the cell pitch, so neighbouring cells share their
  // border line.
  EXPECT_EQ(grid.CellRect(90 + 16), QRect(30, 30, 31, 31));
}

// A list of `count` head pictures, each of its own colour.
void FillFaces(TImageList& faces, int count) {
  for (int i = 0; i < count; ++i) {
    QImage cell(40, 40, QImage::Format_RGB32);
    // 37 and 360 have no common factor, so a hue comes back only after 360 pictures. With a
    // brightness of 230 no fill can equal the mask colour 255, 0, 255, and no pixel is masked out.
    cell.fill(QColor::fromHsv((i * 37) % 360, 200, 230));
    faces.AddMasked(cell, qRgb(255, 0, 255));
  }
}

// Here a page has 10 columns and 5 rows with a pitch of 41: a 40-pixel picture and one line. Index
// 13 is column 3, row 1, at (143, 61).
QPoint CellCentre(int index) {
  return QPoint((index % 10) * 41 + 20, ((index % 50) / 10) * 41 + 20);
}

class SelectFaceTest : public ::testing::Test {
 protected:
  // 39 pictures stay below the 50 of a page, so the paging buttons are disabled in the tests of
  // this fixture.
  void SetUp() override { FillFaces(FFaces, 39); }
  TImageList FFaces{40, 40, QColor(255, 255, 225)};
};

TEST_F(SelectFaceTest, OnePageOfThirtyNinePictures) {
  TfrmSelectFace picker(FFaces);
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择头像"));
  EXPECT_EQ(picker.size(), QSize(422, 249));
  EXPECT_EQ(picker.lblPages->text(), "1/1");
  EXPECT_FALSE(picker.btnPrior->isEnabled());
  EXPECT_FALSE(picker.btnNext->isEnabled());
  EXPECT_TRUE(picker.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(picker.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(SelectFaceTest, AClickChoosesTheHoveredPictureAndCloses) {
  TfrmSelectFace picker(FFaces);
  QSignalSpy chosen(&picker, &TfrmSelectFace::OnFaceChosen);
  picker.ShowAt(40, 50);
  EXPECT_EQ(picker.pos(), QPoint(40, 50));
  QTest::mouseMove(picker.pbImgs, CellCentre(13));
  EXPECT_EQ(picker.HoveredFace(), 13);
  QTest::mouseClick(picker.pbImgs, Qt::LeftButton, {}, CellCentre(13));
  EXPECT_EQ(chosen.count(), 1);
  EXPECT_EQ(picker.SelectedFace(), 13);
  EXPECT_FALSE(picker.isVisible());

  // Opened again, it works again.
  picker.ShowAt(10, 10);
  EXPECT_TRUE(picker.isVisible());
  // No mouse move comes before this click, yet picture 38 is chosen and not 13, the last one
  // hovered.
  QTest::mouseClick(picker.pbImgs, Qt::LeftButton, {}, CellCentre(38));
  EXPECT_EQ(chosen.count(), 2);
  EXPECT_EQ(picker.SelectedFace(), 38);
}

// Cell 45 is on the page but past the last picture, 38. SelectedFace stays -1 until a picture has
// been chosen, and closing by the button reports nothing.
TEST_F(SelectFaceTest, AnEmptyCellChoosesNothing) {
  TfrmSelectFace picker(FFaces);
  QSignalSpy chosen(&picker, &TfrmSelectFace::OnFaceChosen);
  picker.ShowAt(0, 0);
  QTest::mouseClick(picker.pbImgs, Qt::LeftButton, {}, CellCentre(45));
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_EQ(picker.SelectedFace(), -1);
  EXPECT_TRUE(picker.isVisible());
  picker.btnClose->click();
  EXPECT_FALSE(picker.isVisible());
  EXPECT_EQ(chosen.count(), 0);
}

TEST(SelectFacePagesTest, MorePicturesThanAPageArePaged) {
  TImageList faces(40, 40);
  FillFaces(faces, 51);
  TfrmSelectFace picker(faces);
  EXPECT_EQ(picker.lblPages->text(), "1/2");
  EXPECT_TRUE(picker.btnNext->isEnabled());
  picker.btnNext->click();
  EXPECT_EQ(picker.lblPages->text(), "2/2");
  EXPECT_FALSE(picker.btnNext->isEnabled());
  EXPECT_TRUE(picker.btnPrior->isEnabled());
  QSignalSpy chosen(&picker, &TfrmSelectFace::OnFaceChosen);
  picker.ShowAt(0, 0);
  QTest::mouseClick(picker.pbImgs, Qt::LeftButton, {}, CellCentre(0));
  // The first cell of the second page is picture 50, the last of the 51. The cell after it is
  // empty and leaves the signal count at 1.
  EXPECT_EQ(picker.SelectedFace(), 50);
  QTest::mouseClick(picker.pbImgs, Qt::LeftButton, {}, CellCentre(1));  // no picture 51
  EXPECT_EQ(chosen.count(), 1);
}

TEST_F(SelectFaceTest, Look) {
  TfrmSelectFace picker(FFaces);
  picker.ShowAt(0, 0);
  QTest::mouseMove(picker.pbImgs, CellCentre(12));
  const QImage shot = picker.grab().toImage();
  if (const QByteArray folder = qgetenv("VELORA_SCREENSHOTS"); !folder.isEmpty())
    shot.save(QString::fromLocal8Bit(folder) + "/selectface.png");
  // The first picture sits in the first cell, and the hovered cell is framed.
  const QPoint grid = picker.pbImgs->pos();
  // The first pixel row and column of a cell belong to the line, so grid pixel (20, 20) is picture
  // pixel (19, 19).
  EXPECT_EQ(shot.pixelColor(grid + QPoint(20, 20)), FFaces.Image(0).pixelColor(19, 19));
  // Cell 12 is column 2, row 1: its left edge is at x 82, checked at half height, y 61. The line
  // at column 5 in the top row borders no hovered cell and stays red.
  EXPECT_EQ(shot.pixelColor(grid + QPoint(2 * 41, 41 + 20)), QColor(0, 128, 255));
  EXPECT_EQ(shot.pixelColor(grid + QPoint(5 * 41, 20)), QColor(Qt::red));
}

}  // namespace
