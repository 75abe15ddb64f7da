/*
 * Checks the room note page through what it reports about itself and through pixels of a grabbed
 * picture of it. The fixture shows a 310x40 note and points the application path at a temporary
 * folder, where a test picture can be written. InitNote sets up the starting page from a picture
 * path and a colour, and SetNote then puts a note in its place. The pixel positions in the tests
 * hold only for that window size.
 */
#include "chat/htmlroomnote.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include "common/apppath.h"
#include "support/testpaths.h"

namespace {

class RoomNoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFolder.isValid());
    SetAppPath(FFolder.path());
    FNote.resize(310, 40);
    FNote.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&FNote));
  }
  // Runs before the members are destroyed, so the application path is reset while the temporary
  // folder still exists.
  void TearDown() override { SetAppPath(QString()); }

  // A 20x20 picture, red on the left half and blue on the right.
  QString HalfPicture() {
    QImage image(20, 20, QImage::Format_RGB32);
    for (int x = 0; x < 20; ++x)
      for (int y = 0; y < 20; ++y) image.setPixelColor(x, y, x < 10 ? Qt::red : Qt::blue);
    // BMP keeps the pixel values exactly, so the tests can compare colours for equality.
    const QString file = FFolder.path() + "/NoteBK.bmp";
    EXPECT_TRUE(image.save(file, "BMP"));
    return file;
  }
  QImage Shot() { return FNote.grab().toImage(); }

  QTemporaryDir FFolder;
  THTMLRoomNote FNote;
};

TEST_F(RoomNoteTest, WithoutAPictureThePlainColourWithItsMargin) {
  FNote.InitNote(QString(), "#FEE9BC");
  EXPECT_FALSE(FNote.HasPicture());
  EXPECT_EQ(FNote.PageMargin(), 2);
  EXPECT_EQ(FNote.FontPointSize(), 10);
  EXPECT_EQ(Shot().pixelColor(300, 35), QColor("#FEE9BC"));
}

TEST_F(RoomNoteTest, APictureIsTiledCentredWithoutMargin) {
  FNote.InitNote(HalfPicture(), "#FEE9BC");
  EXPECT_TRUE(FNote.HasPicture());
  EXPECT_EQ(FNote.PageMargin(), 0);
  EXPECT_EQ(FNote.FontPointSize(), 11);
  const QImage shot = Shot();
  // One tile sits in the middle of the 310-pixel strip (145 to 164), the
  // others repeat it on both sides.
  EXPECT_EQ(shot.pixelColor(154, 30), QColor(Qt::red));
  // The middle tile starts at (310 - 20) / 2 = 145, so its red half ends at 154 and its blue half
  // begins here. The tile before it covers 125 to 144 and changes colour between 134 and 135.
  EXPECT_EQ(shot.pixelColor(155, 30), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(134, 30), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(135, 30), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(5, 30), QColor(Qt::red));  // 5 = 145 - 140: a tile's left edge
  EXPECT_EQ(shot.pixelColor(4, 30), QColor(Qt::blue));
  FNote.SetNote("<b>房间公告：</b>欢迎光临 <font color=\"#FFFFFF\">Welcome</font>");
  EXPECT_TRUE(testpaths::KeepPicture(Shot(), "roomnote.png"));
}

TEST_F(RoomNoteTest, AnUnreadablePictureFallsBackToTheColour) {
  FNote.InitNote(FFolder.path() + "/missing.bmp", "#FEE9BC");
  EXPECT_FALSE(FNote.HasPicture());
  EXPECT_EQ(Shot().pixelColor(300, 35), QColor("#FEE9BC"));
}

// A note is a whole page: neither the starting page's picture or colour nor
// its margin and text size stay under it.
TEST_F(RoomNoteTest, ANoteReplacesTheStartingPageAndTheLastNote) {
  // Never given a starting page, so its margin and text size serve as the expected values without
  // fixed numbers here.
  const THTMLRoomNote plain;  // a page without any style of its own
  const QString pictures[] = {QString(), HalfPicture()};
  for (const QString& picture : pictures) {
    FNote.InitNote(picture, "#FEE9BC");
    FNote.SetNote("<b>第一条</b>");
    // Sent without another InitNote, so the text read back shows that the second note replaced the
    // first and that the script's content was dropped.
    FNote.SetNote("<html><body>第二条<script>alert(1)</script></body></html>");
    EXPECT_EQ(FNote.NoteText(), "第二条") << picture.toStdString();
    EXPECT_FALSE(FNote.HasPicture()) << picture.toStdString();
    EXPECT_EQ(FNote.PageMargin(), plain.PageMargin()) << picture.toStdString();
    EXPECT_EQ(FNote.FontPointSize(), plain.FontPointSize()) << picture.toStdString();
    const QImage shot = Shot();
    // The points where the tests above found the plain colour and the red and blue of the tiles.
    for (const QPoint at : {QPoint(300, 35), QPoint(154, 30), QPoint(155, 30), QPoint(5, 30)})
      EXPECT_EQ(shot.pixelColor(at), QColor(Qt::white)) << picture.toStdString();
  }
}

TEST_F(RoomNoteTest, LinksLeadNowhereAndThereIsNoContextMenu) {
  FNote.InitNote(QString(), "#FEE9BC");
  FNote.SetNote("<a href=\"http://example.com/\">LINKTEXT</a>");
  QTextBrowser* page = FNote.Browser();
  QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, QPoint(10, 8));
  // A followed link would have set the browser's source.
  EXPECT_TRUE(page->source().isEmpty());
  EXPECT_EQ(FNote.NoteText(), "LINKTEXT");

  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 8),
                         page->viewport()->mapToGlobal(QPoint(10, 8)));
  // sendEvent returns only after the event was handled, so a menu popped up by it would already be
  // among the top-level widgets.
  QApplication::sendEvent(page->viewport(), &menu);
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<QMenu*>(widget) && widget->isVisible());
}

}  // namespace
