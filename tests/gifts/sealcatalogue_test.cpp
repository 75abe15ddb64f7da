/*
 * Checks how seal.ini becomes a list of seals and how their pictures are found. ReadSealCatalogue
 * turns the ini text into entries with defaults, and SealPictureName gives the file for an id.
 * TSealList builds on both: LoadSeals must come first and puts the window bitmaps into one image
 * list, then SealImageOf adds a PNG to another list when a seal's key is first asked for.
 * TSealFolder supplies a temporary program folder, so a test decides which pictures are missing.
 */
#include "gifts/sealcatalogue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <set>

#include "app/imagelist.h"
#include "common/gbk.h"
#include "common/inifile.h"
#include "gifts/seallist.h"
#include "support/testpaths.h"

namespace {

// The text goes through GBK bytes, like the seal.ini that TSealFolder writes, so names are decoded
// on the same path.
IniFile Ini(const QString& text) { return IniFile::FromBytes(gbk::encode(text)); }

// A program folder with a seal.ini and the pictures asked for.
class TSealFolder {
 public:
  explicit TSealFolder(const QString& ini) {
    // Opening a file for writing does not create its folder, so Seal has to exist first.
    QDir().mkpath(Path() + "Seal");
    QFile file(Path() + "Seal/seal.ini");
    if (file.open(QIODevice::WriteOnly)) file.write(gbk::encode(ini));
  }
  QString Path() const { return FDir.path() + "/"; }
  void Picture(int sealId, const char* extension, QColor colour) const {
    // The QByteArray makes this a comparison of text; two plain char pointers would compare
    // addresses. The sizes match the image lists of the tests, 45 by 22 for a PNG and 65 by 32 for
    // a window bitmap.
    QImage picture(extension == QByteArray("png") ? QSize(45, 22) : QSize(65, 32),
                   QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(Path() + SealPictureName(sealId, extension));
  }

 private:
  QTemporaryDir FDir;
};

TEST(SealCatalogueTest, ReadsTheSectionsUpToCountWithTheirDefaults) {
  struct Case {
    const char* name;
    QString ini;
    size_t count;
  };
  const Case cases[] = {
      {"no Count section", "[1]\nID=5\nType=2\n", 0},
      {"Count 0", "[Count]\nCount=0\n[1]\nID=5\n", 0},
      {"only the counted sections", "[Count]\nCount=1\n[1]\nID=5\n[2]\nID=6\n", 1},
      {"a counted section that is missing reads as defaults", "[Count]\nCount=2\n[1]\nID=5\n", 2},
  };
  // Count decides the size, not the sections present: Count=2 with [1] alone gives two entries,
  // Count=1 with two sections gives one.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadSealCatalogue(Ini(c.ini)).size(), c.count) << c.name;
  }
}

TEST(SealCatalogueTest, ASectionWithOnlyTheIdSevenGetsTheDefaults) {
  const std::vector<TSealInfo> seals = ReadSealCatalogue(Ini("[Count]\nCount=1\n[1]\nID=7\n"));
  ASSERT_EQ(seals.size(), 1u);
  EXPECT_EQ(seals[0].SealID, 7);
  EXPECT_EQ(seals[0].SealType, 1);
  // The key is the type times 1000 plus the id: 1 * 1000 + 7 = 1007, and type 3 with id 101 gives
  // 3101 in the next test.
  EXPECT_EQ(seals[0].SealKey, 1007);
  EXPECT_EQ(seals[0].SealPrice, 500);
  EXPECT_EQ(seals[0].SealMinutes, 50);
  EXPECT_EQ(seals[0].SealName, QString());
  EXPECT_EQ(seals[0].PngIndex, -1);
  // Ids are padded with zeros to three digits, and longer ones such as 1234 stay whole.
  EXPECT_EQ(SealPictureName(7, "bmp"), "Seal/007.bmp");
  EXPECT_EQ(SealPictureName(7, "png"), "Seal/007.png");
  EXPECT_EQ(SealPictureName(1234, "png"), "Seal/1234.png");
}

TEST(SealCatalogueTest, NamesAreCutToTwentyBytes) {
  const QString ini = QStringLiteral(
      "[Count]\nCount=1\n[1]\nID=101\nType=3\nName=一二三四五六七八九十十一\nValue=800\nTime=30\n");
  const std::vector<TSealInfo> seals = ReadSealCatalogue(Ini(ini));
  ASSERT_EQ(seals.size(), 1u);
  // The name in the file has twelve characters, 24 bytes in GBK; ten of them fit.
  EXPECT_EQ(seals[0].SealName, QStringLiteral("一二三四五六七八九十"));
  EXPECT_EQ(seals[0].SealKey, 3101);
  EXPECT_EQ(seals[0].SealPrice, 800);
  EXPECT_EQ(seals[0].SealMinutes, 30);
}

// The shipped list offers seals of every type, each with both pictures.
TEST(SealCatalogueTest, TheProgramFolderHasSealsOfAllFiveTypesWithPictures) {
  const QString folder = testpaths::ProgramDir() + "/";
  const std::vector<TSealInfo> seals = ReadSealCatalogue(folder + "Seal/seal.ini");
  std::set<int> types;
  for (const TSealInfo& seal : seals) {
    types.insert(seal.SealType);
    EXPECT_FALSE(seal.SealName.isEmpty()) << seal.SealID;
    EXPECT_GT(seal.SealPrice, 0) << seal.SealID;
    EXPECT_FALSE(QImage(folder + SealPictureName(seal.SealID, "bmp")).isNull()) << seal.SealID;
    // A picture that cannot be read has size 0 by 0, so this also catches a missing PNG.
    EXPECT_EQ(QImage(folder + SealPictureName(seal.SealID, "png")).size(), QSize(45, 22))
        << seal.SealID;
  }
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST(SealListTest, LoadsOnceAndKeepsEachSealsWindowPictureWithIt) {
  TSealFolder folder("[Count]\nCount=3\n[1]\nID=1\n[2]\nID=2\n[3]\nID=3\n");
  folder.Picture(1, "bmp", Qt::red);
  folder.Picture(3, "bmp", Qt::blue);
  TImageList window(65, 32);
  TSealList seals;
  seals.LoadSeals(folder.Path(), window);
  ASSERT_EQ(seals.Count(), 3);
  EXPECT_EQ(window.Count(), 2);
  EXPECT_EQ(window.Image(seals.At(0).BmpIndex).pixelColor(5, 5), QColor(Qt::red));
  EXPECT_EQ(seals.At(1).BmpIndex, -1);
  // Seal 2 has no bitmap, so three seals share two images and a seal's position is not its image
  // index. The blue pixel shows that seal 3 still points to its own picture.
  EXPECT_EQ(window.Image(seals.At(2).BmpIndex).pixelColor(5, 5), QColor(Qt::blue));
  // A second room window reads nothing again.
  seals.LoadSeals(folder.Path(), window);
  EXPECT_EQ(seals.Count(), 3);
  EXPECT_EQ(window.Count(), 2);
}

TEST(SealListTest, SealImageOfLoadsEachPngOnceAndGivesNoneForUnknownSeals) {
  TSealFolder folder("[Count]\nCount=2\n[1]\nID=7\n[2]\nID=8\nType=2\n");
  folder.Picture(7, "png", Qt::green);
  TImageList window(65, 32);
  TImageList list(45, 22);
  TSealList seals;
  seals.LoadSeals(folder.Path(), window);
  const int first = seals.SealImageOf(1007, list);
  ASSERT_GE(first, 0);
  // Twenty users wearing the same seal must share one image, so the index stays the same and the
  // list does not grow.
  for (int user = 0; user < 20; ++user) EXPECT_EQ(seals.SealImageOf(1007, list), first);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Image(first).pixelColor(3, 3), QColor(Qt::green));
  EXPECT_EQ(seals.SealImageOf(2008, list), -1) << "its PNG is missing";
  // Seal 8 has type 2, so its key is 2008; 1008 joins its id with the wrong type.
  EXPECT_EQ(seals.SealImageOf(1008, list), -1) << "not a key of the list";
  EXPECT_EQ(seals.SealImageOf(0, list), -1);
  EXPECT_EQ(seals.SealImageOf(-1, list), -1);
  // The failed lookups must not leave entries behind in the image list.
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
