// The emotion picker: its tabs and pages, the preview and hint of the
// hovered face, the pick, and where it opens.
#include "chat/frmemotion.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "chat/emotionmanager.h"
#include "chat/frameemotion.h"
#include "common/gbk.h"
#include "support/testpaths.h"

namespace {

// The grid has 15 columns and 6 rows of 30-pixel cells, so 90 faces fill a page. Index 16 is
// column 1, row 1, centre (45, 45). Index 91 gives the same point as index 1, so the caller must
// have turned to the right page first.
QPoint CellCentre(int index) {
  return QPoint((index % 15) * 30 + 15, ((index % 90) / 15) * 30 + 15);
}

// An emotions folder: tab 1 with 91 faces (one whose group is no number),
// tab 2 with three; a face without a picture and one of a tab that does
// not exist.
class EmotionPickerTest : public ::testing::Test {
 protected:
  // Writes real picture files as well as the catalogue, since a face whose picture is missing gets
  // no cell. Faces 1 to 91 go to tab 1 and 92 to 94 to tab 2. The file is flushed and closed when
  // this method returns, before a picker reads it.
  void SetUp() override {
    FFolder = FDir.path() + "/";
    const QString picture = testpaths::SourceDir() + "/data/emotions/1.gif";
    QString xml = QStringLiteral(
        "<faces><FaceTab><nType>1</nType><TabName>默认</TabName></FaceTab>"
        "<FaceTab><nType>2</nType><TabName>会员</TabName></FaceTab>");
    for (int n = 1; n <= 94; ++n) {
      ASSERT_TRUE(QFile::copy(picture, FFolder + QStringLiteral("%1.gif").arg(n)));
      // Face 5 gets a group that is no number. Tab 1 is still expected to hold 91 faces, so such a
      // face lands in the first tab.
      const QString group = n == 5 ? QStringLiteral("x") : QString::number(n <= 91 ? 1 : 2);
      xml += QStringLiteral("<FC><FP>%1.gif</FP><nType>%2</nType><FN>脸%1</FN></FC>")
                 .arg(n)
                 .arg(group);
    }
    xml += QStringLiteral(
        "<FC><FP>missing.gif</FP><nType>1</nType><FN>无</FN></FC>"
        "<FC><FP>1.gif</FP><nType>9</nType><FN>无处</FN></FC></faces>");
    QFile file(FFolder + "faceconfig.xml");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gbk::encode(xml));
  }

  QTemporaryDir FDir;
  QString FFolder;
  // Starts out empty; the picker built in a test fills it from FFolder. As a fixture member it
  // outlives the picker, which is local to the test.
  TEmotionManager FCatalogue;
};

// 91 faces at 90 a page make two pages, and the paging buttons are enabled only towards a page
// that exists. Building the picker is enough to load the catalogue.
TEST_F(EmotionPickerTest, TabsAndPagesOfTheCatalogue) {
  TfrmEmotion picker(FCatalogue, FFolder);
  EXPECT_TRUE(FCatalogue.Loaded());
  EXPECT_TRUE(picker.Built());
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择表情"));
  ASSERT_EQ(picker.pgTab->count(), 2);
  EXPECT_EQ(picker.pgTab->tabText(1), QStringLiteral("会员"));
  TframeEmotion* first = picker.Frames()[0];
  EXPECT_EQ(first->objectName(), "FframeEmotion0");
  EXPECT_EQ(first->FaceCount(), 91);  // the face without a picture has no cell
  EXPECT_EQ(picker.Frames()[1]->FaceCount(), 3);
  EXPECT_EQ(first->lblPages->text(), "1/2");
  EXPECT_FALSE(first->btnPrior->isEnabled());
  first->btnNext->click();
  EXPECT_EQ(first->lblPages->text(), "2/2");
  EXPECT_FALSE(first->btnNext->isEnabled());
  // A click on a disabled button does nothing, so the page must stay at 2/2.
  first->btnNext->click();
  EXPECT_EQ(first->lblPages->text(), "2/2");
  first->btnPrior->click();
  EXPECT_EQ(first->lblPages->text(), "1/2");
  EXPECT_EQ(picker.Frames()[1]->lblPages->text(), "1/1");
}

TEST_F(EmotionPickerTest, ThePreviewKeepsAwayFromTheMouse) {
  TfrmEmotion picker(FCatalogue, FFolder);
  picker.ShowAt({0, 0});
  TframeEmotion* frame = picker.Frames()[0];
  // At the right end the preview's right edge lines up with that of the grid; at the left end the
  // two left edges meet.
  const int rightEnd = frame->pbImgs->x() + frame->pbImgs->width() - frame->pnlPreview->width();
  const int leftEnd = frame->pbImgs->x();
  // Column 2 is on the left, so the preview goes to the right end; column 12 sends it to the left.
  // Column 7 is in the middle and moves nothing, which spares the preview from jumping.
  QTest::mouseMove(frame->pbImgs, CellCentre(2));
  EXPECT_TRUE(frame->pnlPreview->isVisible());
  EXPECT_EQ(frame->PreviewedFace(), 2);
  EXPECT_EQ(frame->pnlPreview->x(), rightEnd);
  EXPECT_EQ(frame->HintText(), QStringLiteral("脸3"));
  QTest::mouseMove(frame->pbImgs, CellCentre(12));
  EXPECT_EQ(frame->pnlPreview->x(), leftEnd);
  QTest::mouseMove(frame->pbImgs, CellCentre(7));
  EXPECT_EQ(frame->pnlPreview->x(), leftEnd);  // the middle columns leave it
  EXPECT_EQ(frame->PreviewedFace(), 7);
  // Moving inside the same cell keeps the preview.
  QTest::mouseMove(frame->pbImgs, CellCentre(7) + QPoint(3, 3));
  EXPECT_TRUE(frame->pnlPreview->isVisible());
  // Outside the faces there is no preview.
  frame->btnNext->click();
  QTest::mouseMove(frame->pbImgs, CellCentre(1));  // face 91: none
  // The hovered index is counted from the page alone: page two starts at 90, so its second cell is
  // 91, although the faces end at 90. The preview and the hint check the number of faces as well.
  EXPECT_EQ(frame->HoveredFace(), 91);
  EXPECT_FALSE(frame->pnlPreview->isVisible());
  EXPECT_EQ(frame->PreviewedFace(), -1);
  EXPECT_TRUE(frame->HintText().isEmpty());
}

// Tab 2 begins with face 92, so its second cell is 93.gif. A pick hands over the file name and the
// group, then hides both the preview and the window.
TEST_F(EmotionPickerTest, APickReportsTheFaceAndCloses) {
  TfrmEmotion picker(FCatalogue, FFolder);
  QString fp, group;
  int picks = 0;
  picker.SetOnPick([&](const QString& f, const QString& g) {
    fp = f;
    group = g;
    ++picks;
  });
  picker.ShowAt({10, 10});
  TframeEmotion* vip = picker.Frames()[1];
  // The second tab's frame has to be the shown one before mouse events are sent to its grid.
  picker.pgTab->setCurrentIndex(1);
  QTest::mouseMove(vip->pbImgs, CellCentre(1));
  QTest::mouseClick(vip->pbImgs, Qt::LeftButton, {}, CellCentre(1));
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(fp, "93.gif");
  EXPECT_EQ(group, "2");
  EXPECT_FALSE(picker.isVisible());
  EXPECT_FALSE(vip->pnlPreview->isVisible());
  // A click on no face picks nothing; "关闭" closes.
  picker.ShowAt({10, 10});
  QTest::mouseMove(vip->pbImgs, CellCentre(40));
  QTest::mouseClick(vip->pbImgs, Qt::LeftButton, {}, CellCentre(40));
  EXPECT_EQ(picks, 1);
  EXPECT_TRUE(picker.isVisible());
  vip->btnClose->click();
  EXPECT_FALSE(picker.isVisible());
}

TEST_F(EmotionPickerTest, OpensInsideTheScreen) {
  TfrmEmotion picker(FCatalogue, FFolder);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  picker.ShowAt({100, 100});
  EXPECT_EQ(picker.pos(), QPoint(100, 100));
  // Ten pixels from the corner leave no room for the window, so it opens up and to the left, its
  // far corner at the wanted point.
  const QPoint corner = screen.bottomRight() - QPoint(10, 10);
  picker.ShowAt(corner);
  EXPECT_EQ(picker.pos(), corner - QPoint(picker.width(), picker.height()));
}

// Shared builds the picker on the first call and hands out the same one after that. Deleting it
// also resets Existing, so a later call would not get a dangling pointer. The first check needs
// earlier tests in the same program to have deleted theirs.
TEST_F(EmotionPickerTest, OneSharedPickerForTheProgram) {
  EXPECT_EQ(TfrmEmotion::Existing(), nullptr);
  TfrmEmotion* shared = TfrmEmotion::Shared(FCatalogue, FFolder);
  EXPECT_EQ(TfrmEmotion::Shared(FCatalogue, FFolder), shared);
  EXPECT_EQ(TfrmEmotion::Existing(), shared);
  delete shared;
  EXPECT_EQ(TfrmEmotion::Existing(), nullptr);
}

// Loaded is true even though the folder has no catalogue file: it says that loading was done, not
// that faces were found.
TEST(EmotionPickerEmptyTest, NoCatalogueNoTabs) {
  QTemporaryDir dir;
  TEmotionManager catalogue;
  TfrmEmotion picker(catalogue, dir.path() + "/");
  EXPECT_TRUE(catalogue.Loaded());
  EXPECT_EQ(picker.pgTab->count(), 0);
}

TEST(EmotionPickerLookTest, TheProgramsFaces) {
  TEmotionManager catalogue;
  TfrmEmotion picker(catalogue, testpaths::SourceDir() + "/data/emotions/");
  picker.ShowAt({0, 0});
  TframeEmotion* frame = picker.Frames()[0];
  QTest::mouseMove(frame->pbImgs, CellCentre(16));
  const QImage shot = picker.grab().toImage();
  EXPECT_TRUE(testpaths::KeepPicture(shot, "emotionpicker.png"));
  // The hovered cell is framed, the others lined in grey.
  const QPoint grid = frame->pbImgs->mapTo(&picker, QPoint(0, 0));
  // Cell 16 is column 1, row 1, so its left edge is at x 30 and its middle at y 45. The next check
  // takes the left edge of column 5 in row 4, far from the hovered cell.
  EXPECT_EQ(shot.pixelColor(grid + QPoint(30, 30 + 15)), QColor(0, 128, 255));
  EXPECT_EQ(shot.pixelColor(grid + QPoint(5 * 30, 4 * 30 + 15)), QColor(0xD2, 0xD2, 0xD2));
}

}  // namespace
