// The resource library as the program uses it: loaded from the program
// folder, every picture and page present with the geometry its users index,
// and nothing at all without the library.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMovie>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/resdll.h"
#include "common/apppath.h"
#include "support/testpaths.h"

namespace {

QString LibraryPath() { return testpaths::ProgramDir() + LibraryFileName("Dorvane"); }

// One picture strip of the library with the cell size its list uses and the number of cells that
// cutting must give.
struct StripCase {
  const char* name;
  int cellWidth;
  int cellHeight;
  int cells;
};

class LibraryStrips : public ::testing::TestWithParam<StripCase> {};

TEST_P(LibraryStrips, CutIntoTheCellsTheirUsersIndex) {
  const StripCase c = GetParam();
  TResDLL res(LibraryPath());
  ASSERT_TRUE(res.IsLoaded()) << qPrintable(LibraryPath());
  TImageList list(c.cellWidth, c.cellHeight);
  EXPECT_TRUE(res.LoadImageList(list, c.name, "BMP"));
  EXPECT_EQ(list.Count(), c.cells);
  // Every cell has its corner transparent and a picture drawn in it.
  for (int i = 0; i < list.Count(); ++i) {
    // The bottom-left pixel of a cell supplies its transparent colour, so that pixel itself must
    // come out transparent.
    const QImage cell = list.Image(i);
    EXPECT_EQ(qAlpha(cell.pixel(0, c.cellHeight - 1)), 0) << c.name << " " << i;
    // Counts the fully opaque pixels. More than a fifth of the cell must be drawn: for 16x16 that
    // is 256 / 5 = 51, so at least 52 pixels. An empty or wrongly cut cell fails here.
    int opaque = 0;
    for (int y = 0; y < cell.height(); ++y)
      for (int x = 0; x < cell.width(); ++x) opaque += qAlpha(cell.pixel(x, y)) == 255;
    EXPECT_GT(opaque, cell.width() * cell.height() / 5) << c.name << " " << i;
  }
}

// 47 level cells and 120 order cells make the 167 rank/head pictures; the
// head list holds the 39 faces; four microphone kinds; twelve lobby pictures.
INSTANTIATE_TEST_SUITE_P(Strips, LibraryStrips,
                         ::testing::Values(StripCase{"UserLevel", 16, 16, 47},
                                           StripCase{"UserOrder", 16, 16, 120},
                                           StripCase{"UserHead", 40, 40, 39},
                                           StripCase{"MicroType", 16, 16, 4},
                                           StripCase{"HallNavigation", 42, 41, 12}));

TEST(ResourceLibrary, OrderPicturesFollowTheLevelPicturesInOneList) {
  TResDLL res(LibraryPath());
  TImageList levels(16, 16), orders(16, 16), both(16, 16);
  ASSERT_TRUE(res.LoadImageList(levels, "UserLevel", "BMP"));
  ASSERT_TRUE(res.LoadImageList(orders, "UserOrder", "BMP"));
  ASSERT_TRUE(res.LoadImageList(both, "UserLevel", "BMP"));
  ASSERT_TRUE(res.LoadImageList(both, "UserOrder", "BMP"));
  // Loading appends to the list, so 47 level cells and 120 order cells give 167. Order picture n
  // is found at 47 + n: the first at 47, the last at 166. Swapping the two loads would shift every
  // index.
  ASSERT_EQ(both.Count(), 167);
  EXPECT_EQ(both.Image(38), levels.Image(38));
  EXPECT_EQ(both.Image(levels.Count()), orders.Image(0));
  EXPECT_EQ(both.Image(levels.Count() + 119), orders.Image(119));
  // The cells on both sides of the seam must differ, which rules out a last level picture that was
  // simply repeated.
  EXPECT_NE(both.Image(levels.Count()), both.Image(levels.Count() - 1));
}

TEST(ResourceLibrary, TheHeadListPaintsItsBackgroundBehindTheFaces) {
  TResDLL res(LibraryPath());
  // The number has blue in the highest byte: 225 * 65536 + 255 * 256 + 255 = 14811135, which is
  // red 255, green 255, blue 225.
  const QColor cream(255, 255, 225);  // the head list's background colour 14811135
  TImageList faces(40, 40, cream);
  ASSERT_TRUE(res.LoadImageList(faces, "UserHead", "BMP"));
  // This is the bottom-left pixel, the one that keys the cell. In a list without a background it
  // would be transparent, here it must show the cream.
  EXPECT_EQ(faces.Image(0).pixel(0, 39), cream.rgb());
  EXPECT_EQ(faces.Image(38).pixel(39, 0), cream.rgb());
  // 39 distinct faces.
  for (int i = 1; i < faces.Count(); ++i) EXPECT_NE(faces.Image(i), faces.Image(i - 1)) << i;
}

// A GIF of the library, the size of its picture and whether it has to play.
struct GifCase {
  const char* name;
  QSize size;
  bool animated;
};

class LibraryGifs : public ::testing::TestWithParam<GifCase> {};

TEST_P(LibraryGifs, LoadWithTheirSizeAndPlayWhenAnimated) {
  const GifCase c = GetParam();
  TResDLL res(LibraryPath());
  TGifImage gif;
  ASSERT_TRUE(res.LoadGif(gif, c.name, "GIF"));
  EXPECT_EQ(gif.Frame().size(), c.size);
  EXPECT_EQ(gif.IsAnimated(), c.animated);
  // With no parent given nobody else frees the movie, so the test deletes it at the end.
  QMovie* movie = gif.CreateMovie(nullptr);
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->isValid());
  // A movie has no current picture until a frame was read, so the first frame is fetched
  // explicitly.
  ASSERT_TRUE(movie->jumpToFrame(0));
  const QImage first = movie->currentImage();
  EXPECT_EQ(first.size(), c.size);
  if (c.animated) {
    ASSERT_TRUE(movie->jumpToNextFrame());
    // Both frames are brought to one pixel format, so that the comparison sees a change in the
    // picture and not merely a change of format.
    EXPECT_NE(movie->currentImage().convertToFormat(QImage::Format_RGB32),
              first.convertToFormat(QImage::Format_RGB32));
  }
  delete movie;
}

INSTANTIATE_TEST_SUITE_P(Gifs, LibraryGifs,
                         ::testing::Values(GifCase{"imageLoginBar", {412, 65}, true},
                                           GifCase{"gifDownLoad", {418, 150}, true},
                                           GifCase{"gifVideoBack", {240, 180}, true},
                                           GifCase{"gifVideoWait", {240, 180}, true},
                                           GifCase{"icoinfos", {509, 420}, false}));

TEST(ResourceLibrary, TheRoomCreatingBackgroundIsAJpegOfItsWindowsSize) {
  TResDLL res(LibraryPath());
  QImage image;
  ASSERT_TRUE(res.LoadJpeg(image, "loginhint", "JPG"));
  EXPECT_EQ(image.size(), QSize(266, 87));
  // The same resource goes through the overload for labels, which must set the picture on the
  // label at its full size.
  QLabel label;
  ASSERT_TRUE(res.LoadJpeg(label, "loginhint", "JPG"));
  EXPECT_EQ(label.pixmap().size(), QSize(266, 87));
}

// Reads an HTML page as text. Without a loaded library there is no stream and the result is empty,
// so the callers' checks for page contents fail; a missing page raises instead.
QString Page(TResDLL& res, const char* name) {
  const std::unique_ptr<QIODevice> stream = res.GetResStream(name, "html");
  if (!stream) return QString();
  EXPECT_FALSE(stream->isWritable());
  const QByteArray bytes = stream->readAll();
  // Plain ASCII reads the same whatever code page the reader assumes.
  for (char ch : bytes) EXPECT_GE(static_cast<signed char>(ch), 0) << name;
  return QString::fromLatin1(bytes);
}

TEST(ResourceLibrary, TheChatPageGivesNamesAndWhispersColoursOfTheirOwn) {
  TResDLL res(LibraryPath());
  const QString page = Page(res, "template");
  ASSERT_TRUE(page.contains("<body></body>"));
  QTextDocument document;
  // The test words are put into the page's own empty body, so the colours they get come from the
  // style sheet the page carries. The class names must be those the page defines.
  document.setHtml(QString(page).replace(
      "<body></body>",
      "<body>plain<FONT class=\"nickrgb\">nick</FONT><FONT class=\"red\">whisper</FONT></body>"));
  // find() leaves the cursor at the end of the word it selected, and charFormat() reports the
  // character before that position. The colour is thus that of the word's last letter.
  auto colourOf = [&document](const QString& word) {
    QTextCursor cursor = document.find(word);
    return cursor.charFormat().foreground().color();
  };
  const QColor plain = colourOf("plain"), nick = colourOf("nick"), whisper = colourOf("whisper");
  EXPECT_NE(nick, plain);
  EXPECT_NE(whisper, plain);
  EXPECT_NE(nick, whisper);
  // The exact shades are left open: whispers only have to lean to red and names to blue.
  EXPECT_GT(whisper.red(), whisper.blue());
  EXPECT_GT(nick.blue(), nick.red());
}

TEST(ResourceLibrary, TheInputPageIsAnEmptyEditableBody) {
  TResDLL res(LibraryPath());
  const QString page = Page(res, "editor");
  QTextDocument document;
  document.setHtml(page);
  EXPECT_TRUE(document.toPlainText().isEmpty());
  EXPECT_TRUE(page.contains("<body", Qt::CaseInsensitive));
  // This text is compared with case, unlike the body tag above, so the page must keep this
  // spelling of the colour.
  EXPECT_TRUE(page.contains("background-color: #FBEFF7"));
}

TEST(ResourceLibrary, NamesAndTypesAreMatchedWithoutRegardToCase) {
  TResDLL res(LibraryPath());
  QImage strip;
  // The other tests ask for "UserLevel" and "BMP", so both the name and the type differ in case
  // here.
  EXPECT_TRUE(res.LoadBitmap(strip, "userlevel", "bmp"));
  EXPECT_EQ(strip.height(), 16);
}

TEST(ResourceLibrary, AMissingResourceRaisesAndTheLoadersReturnFalse) {
  TResDLL res(LibraryPath());
  ASSERT_TRUE(res.IsLoaded());
  EXPECT_THROW(res.GetResStream("NoSuchPicture", "BMP"), EResNotFound);
  // The name exists, but under another type. Name and type together identify a resource.
  EXPECT_THROW(res.GetResStream("UserLevel", "GIF"), EResNotFound);
  // Joined into a path this would lead back to an existing picture, so it must be refused as a
  // name and not resolved.
  EXPECT_THROW(res.GetResStream("../BMP/UserLevel", "BMP"), EResNotFound);
  EXPECT_THROW(res.GetResStream("", ""), EResNotFound);
  // A small red picture stands in the target, to show that a failed load leaves the caller's image
  // as it was.
  QImage kept(3, 3, QImage::Format_RGB32);
  kept.fill(Qt::red);
  EXPECT_FALSE(res.LoadBitmap(kept, "NoSuchPicture", "BMP"));
  EXPECT_EQ(kept.size(), QSize(3, 3));
  EXPECT_FALSE(res.LoadJpeg(kept, "UserLevel", "BMP"));  // there, but no JPEG
  TGifImage gif;
  // The data exists but is a JPEG, so the loader has to refuse it by its contents and leave the
  // GIF empty.
  EXPECT_FALSE(res.LoadGif(gif, "loginhint", "JPG"));
  EXPECT_TRUE(gif.IsEmpty());
  TImageList list(16, 16);
  EXPECT_FALSE(res.LoadImageList(list, "NoSuchPicture", "BMP"));
  EXPECT_EQ(list.Count(), 0);
}

TEST(ResourceLibrary, ResourcesExistExactlyWhileTheLibraryIsLoaded) {
  const QString resource = ":/dorvane/BMP/UserLevel";
  // This needs every loader of the earlier tests to be gone, since the resources stay registered
  // for the whole process while the library is loaded.
  ASSERT_FALSE(QFile::exists(resource));
  // Declared outside the block so that the stream outlives the loader it came from.
  std::unique_ptr<QIODevice> stream;
  {
    TResDLL res(LibraryPath());
    EXPECT_TRUE(QFile::exists(resource));
    stream = res.GetResStream("UserLevel", "BMP");
  }
  EXPECT_FALSE(QFile::exists(resource));
  // A stream taken before the unload still reads its picture.
  ASSERT_NE(stream, nullptr);
  // Once the library is unloaded its memory is gone, so the stream must not depend on it. The size
  // proves a whole strip: 47 cells of 16 pixels are 752 wide.
  QImage strip;
  EXPECT_TRUE(strip.loadFromData(stream->readAll(), "BMP"));
  EXPECT_EQ(strip.size(), QSize(47 * 16, 16));
}

TEST(ResourceLibrary, ASecondLoaderSharesTheModuleAndLeavesItLoadedForTheFirst) {
  // Destroying the inner loader must not take the resources from the outer one. If each loader
  // unloaded for itself, the load at the end would fail.
  TResDLL first(LibraryPath());
  {
    TResDLL second(LibraryPath());  // as a page loads and unloads the library
    EXPECT_TRUE(second.IsLoaded());
    EXPECT_NE(second.GetResStream("template", "html"), nullptr);
  }
  QImage strip;
  EXPECT_TRUE(first.LoadBitmap(strip, "UserOrder", "BMP"));
}

TEST(ResourceLibrary, WithoutTheLibraryEveryLoadIsFalseAndNothingRaises) {
  TResDLL res(QDir::tempPath() + "/no-such-folder/" + LibraryFileName("Dorvane"));
  EXPECT_FALSE(res.IsLoaded());
  // No library gives a null stream, while a loaded library without the resource raises
  // EResNotFound. Callers have to check for null as well as catch.
  EXPECT_EQ(res.GetResStream("UserLevel", "BMP"), nullptr);
  QImage image;
  EXPECT_FALSE(res.LoadBitmap(image, "UserLevel", "BMP"));
  EXPECT_FALSE(res.LoadJpeg(image, "loginhint", "JPG"));
  EXPECT_TRUE(image.isNull());
  QLabel label;
  EXPECT_FALSE(res.LoadJpeg(label, "loginhint", "JPG"));
  TGifImage gif;
  EXPECT_FALSE(res.LoadGif(gif, "gifVideoBack", "GIF"));
  TImageList list(16, 16);
  // The list stays empty after a failed load, with no placeholder cells.
  EXPECT_FALSE(res.LoadImageList(list, "UserLevel", "BMP"));
  EXPECT_EQ(list.Count(), 0);
}

TEST(ResourceLibrary, AFileThatIsNoLibraryLeavesTheLoaderUnloaded) {
  QTemporaryDir dir;
  const QString path = dir.filePath(LibraryFileName("Dorvane"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a shared library");
  // Closing writes the buffered bytes out, so the loader meets the full file and not an empty one.
  file.close();
  TResDLL res(path);
  EXPECT_FALSE(res.IsLoaded());
  EXPECT_EQ(res.GetResStream("UserLevel", "BMP"), nullptr);
}

TEST(ResourceLibrary, ALibraryThatAppearsLaterIsLoadedOnTheNextRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(LibraryFileName("Dorvane"));
  // The loader is created while its file does not exist yet and must remember the path for later.
  TResDLL res(path);
  ASSERT_FALSE(res.IsLoaded());
  ASSERT_TRUE(QFile::copy(LibraryPath(), path));
  // Reading a resource is what tries the load again, so IsLoaded() turns true only after this
  // call.
  EXPECT_NE(res.GetResStream("editor", "html"), nullptr);
  EXPECT_TRUE(res.IsLoaded());
}

TEST(GifImage, BytesThatAreNoGifAreRefusedAndTheOldPictureKept) {
  QImage frame(8, 8, QImage::Format_RGB32);
  frame.fill(Qt::blue);
  // A valid picture in another format: it has to be refused for not being a GIF, not for being
  // damaged.
  QByteArray png;
  {
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "PNG");
  }
  TGifImage gif;
  EXPECT_FALSE(gif.LoadFromData(png));
  // Only the six signature bytes with no frame behind them, so checking the signature alone would
  // not be enough.
  EXPECT_FALSE(gif.LoadFromData(QByteArray("GIF89a")));
  EXPECT_TRUE(gif.IsEmpty());
  // An empty image has nothing to play, so callers must expect a null movie.
  EXPECT_EQ(gif.CreateMovie(nullptr), nullptr);
}

}  // namespace
