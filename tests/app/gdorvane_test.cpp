// The data module: its creation order and what a missing file does to it.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/errorhandler.h"
#include "app/gdorvane.h"
#include "app/modulepictures.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "programfolder.h"

namespace {

// The library's file name differs by platform, so it is built rather than written out.
const QString kDorvane = LibraryFileName("Dorvane");

// The head pictures, microphone kinds and rank marks the windows index.
constexpr int kHeadPictures = 39;
constexpr int kMicrophoneKinds = 4;
constexpr int kRankCells = 167;

// Gives each test a program folder with the resource library and the skins but without Filter.txt;
// a test that wants the module completely filled calls WriteFilter first.
class DataModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    program.LinkFromProgramDir(kDorvane);
    program.CopyFromProgramDir("SkinRes");
  }
  // The style sheet belongs to the application, which outlives the test, so a leftover would reach
  // the next one.
  void TearDown() override { qApp->setStyleSheet(QString()); }

  // Three words among an empty line and one of blanks, in GBK and with both kinds of line end; the
  // reader should give just the three.
  void WriteFilter() {
    program.WriteFile("Filter.txt",
                      gbk::encode(QString::fromUtf8("法轮\r\n\r\n  \r\nspam\r\n代开发票\n")));
  }

  TTestProgramFolder program;
  int catalogueCalls = 0;
  // Stands in for the real catalogue step and counts its runs, so tests can tell whether creation
  // got that far.
  TgDorvane::TCatalogueStep countCatalogues = [this] {
    ++catalogueCalls;
    return std::make_unique<TDataModuleCatalogues>();
  };
};

// Covers the lists that are filled after the word list is read; they stay empty when creation
// stops earlier or the library is absent.
void ExpectNoResourceImageList(const TgDorvane& m) {
  EXPECT_EQ(m.imgLstUserOrder.Count(), 0);
  EXPECT_EQ(m.imgLstNavigation.Count(), 0);
  EXPECT_EQ(m.imgLstMicro.Count(), 0);
  EXPECT_EQ(m.FaceList.Count(), 0);
}

TEST_F(DataModuleTest, WithEveryFileTheModuleIsFilledAndNothingIsLogged) {
  WriteFilter();
  TgDorvane module(countCatalogues);

  EXPECT_EQ(catalogueCalls, 1);
  EXPECT_EQ(module.FilterList,
            (QStringList{QString::fromUtf8("法轮"), "spam", QString::fromUtf8("代开发票")}));
  EXPECT_EQ(module.imgLstUserOrder.Count(), kRankCells);
  EXPECT_EQ(module.FaceList.Count(), kHeadPictures);
  EXPECT_EQ(module.imgLstMicro.Count(), kMicrophoneKinds);
  EXPECT_GT(module.imgLstNavigation.Count(), 0);
  EXPECT_FALSE(module.skinData1.IsEmpty());
  EXPECT_FALSE(module.skinData2.IsEmpty());
  // Of the two skins loaded, the first is the one applied to the application.
  EXPECT_EQ(qApp->styleSheet(), module.skinData1.StyleSheet());
  EXPECT_TRUE(program.LogFiles().isEmpty());
}

TEST_F(DataModuleTest, TheCellSizesAndBackgroundAreThoseTheWindowsDrawWith) {
  // Filter.txt is not written here, so creation stops at the word list; the cell sizes, the
  // background and the manager mark have to be there even then.
  TgDorvane module;
  struct {
    const TImageList& List;
    int Width, Height;
  } const lists[] = {
      {module.imgLstUserOrder, 16, 16},  {module.FaceList, 40, 40}, {module.imgLstMicro, 16, 16},
      {module.imgLstNavigation, 42, 41}, {module.PngSeal, 45, 22},  {module.imgSeal, 65, 32},
  };
  for (const auto& l : lists) {
    EXPECT_EQ(l.List.Width(), l.Width);
    EXPECT_EQ(l.List.Height(), l.Height);
  }
  // 14811135 is $00E1FFFF: red FF, green FF, blue E1.
  EXPECT_EQ(module.FaceList.Background(), QColor(0xFF, 0xFF, 0xE1));
  // An invalid colour means that no background was set for this list.
  EXPECT_FALSE(module.imgLstMicro.Background().isValid());
  ASSERT_GE(module.pngUserList.size(), 1);
  EXPECT_FALSE(module.pngUserList[modulepictures::kManagerMark].isNull());
}

TEST_F(DataModuleTest, UserOrderCellsFollowTheLevelCells) {
  WriteFilter();
  TgDorvane module;
  // A second loader reads the same two bitmaps on its own, to compare the module's joined list
  // with its sources cell by cell.
  TResDLL reader(program.Path() + kDorvane);
  TImageList levels(16, 16), orders(16, 16);
  reader.LoadImageList(levels, "UserLevel", "BMP");
  reader.LoadImageList(orders, "UserOrder", "BMP");
  ASSERT_GT(levels.Count(), 0);
  // Two order cells at least, because the last check looks at the second one.
  ASSERT_GT(orders.Count(), 1);
  ASSERT_EQ(module.imgLstUserOrder.Count(), levels.Count() + orders.Count());
  EXPECT_EQ(module.imgLstUserOrder.Image(0), levels.Image(0));
  // Order cell n sits at levels.Count() + n, so changing the number of level cells moves every
  // order cell.
  EXPECT_EQ(module.imgLstUserOrder.Image(levels.Count()), orders.Image(0));
  EXPECT_EQ(module.imgLstUserOrder.Image(levels.Count() + 1), orders.Image(1));
}

TEST_F(DataModuleTest, AMissingFilterFileLeavesOneLogLineAndNoImageLists) {
  // The constructor itself doesn't throw: the error ends the remaining steps, goes to the log, and
  // leaves a module that can still be asked for what was loaded.
  TgDorvane module(countCatalogues);

  // The steps before the word list ran, the image lists after it did not.
  EXPECT_EQ(catalogueCalls, 1);
  EXPECT_FALSE(module.skinData1.IsEmpty());
  ASSERT_NE(module.ResDLL(), nullptr);
  EXPECT_TRUE(module.ResDLL()->IsLoaded());
  EXPECT_TRUE(module.FilterList.isEmpty());
  ExpectNoResourceImageList(module);
  const QList<QByteArray> lines = program.LogLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains("Filter.txt")) << lines[0].toStdString();
}

// Filter.txt is present, so an empty word list can only mean that the step reading it was never
// reached.
TEST_F(DataModuleTest, AFailingCatalogueStepStopsTheCreationBeforeTheWordList) {
  WriteFilter();
  TgDorvane module(
      []() -> std::unique_ptr<TDataModuleCatalogues> { throw EAppError("catalogue failed"); });
  EXPECT_FALSE(module.skinData1.IsEmpty());  // the skins come before the catalogues
  EXPECT_TRUE(module.FilterList.isEmpty());
  ExpectNoResourceImageList(module);
  ASSERT_EQ(program.LogLines().size(), 1);
  EXPECT_TRUE(program.LogLines()[0].endsWith("] catalogue failed"));
}

// Uses no fixture, so the folder holds neither library nor skins. Unlike a missing Filter.txt,
// their absence doesn't stop the creation: the word list is still read and no log file appears.
TEST(DataModule, WithoutSkinsOrLibraryWindowsAreUnskinnedAndListsEmptyWithoutAnyReport) {
  TTestProgramFolder program;
  program.WriteFile("Filter.txt", "word\r\n");
  // Set beforehand to show that the module clears the sheet when it has no skin, rather than
  // leaving it untouched.
  qApp->setStyleSheet("QWidget { color: red; }");
  {
    TgDorvane module;
    EXPECT_TRUE(module.skinData1.IsEmpty());
    EXPECT_TRUE(module.skinData2.IsEmpty());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_FALSE(module.ResDLL()->IsLoaded());
    ExpectNoResourceImageList(module);
    EXPECT_EQ(module.FilterList, QStringList{"word"});
  }
  EXPECT_TRUE(program.LogFiles().isEmpty());
}

TEST_F(DataModuleTest, TheModuleHoldsTheCataloguesAndFreesThemAfterTheResourceLibrary) {
  WriteFilter();
  struct TWatchedCatalogues : TDataModuleCatalogues {
    explicit TWatchedCatalogues(QStringList& freed) : Freed(freed) {}
    ~TWatchedCatalogues() override {
      // gResDLL is null once the resource library is gone, so the text recorded tells which of the
      // two was freed first.
      Freed << (gResDLL ? "catalogues" : "catalogues after library");
    }
    QStringList& Freed;
  };
  QStringList freed;
  // A plain pointer for the comparison only; ownership passes to the module with the returned
  // unique_ptr.
  TDataModuleCatalogues* made = nullptr;
  {
    TgDorvane module([&] {
      auto catalogues = std::make_unique<TWatchedCatalogues>(freed);
      made = catalogues.get();
      return catalogues;
    });
    EXPECT_EQ(module.Catalogues(), made);
    EXPECT_TRUE(freed.isEmpty());
  }
  // One entry also shows that the catalogues were freed exactly once.
  EXPECT_EQ(freed, QStringList{"catalogues after library"});
}

TEST_F(DataModuleTest, TheResourceLoaderIsTheProgramsWhileTheModuleLives) {
  WriteFilter();
  {
    TgDorvane module;
    EXPECT_EQ(gResDLL, module.ResDLL());
    EXPECT_EQ(module.ResDLL()->FileName(), program.Path() + kDorvane);
  }
  // The global must not outlive the module, or later code would reach a freed loader.
  EXPECT_EQ(gResDLL, nullptr);
}

TEST_F(DataModuleTest, TheSkinGoesWithTheModule) {
  WriteFilter();
  {
    TgDorvane module;
    ASSERT_FALSE(module.skinData1.IsEmpty());
    EXPECT_EQ(qApp->styleSheet(), module.skinData1.StyleSheet());
  }
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST(WordList, LinesOfAnyLineEndAreWordsAndBlankLinesAreNot) {
  TTestProgramFolder program;
  // Mixes both line ends, an empty line, a line of blank and tab, a word with a blank inside, and
  // a last GBK word with no line end after it.
  program.WriteFile("w.txt", "a\r\nb\n\nc d\r\n \t\r\n\xb7\xa8");
  EXPECT_EQ(ReadWordList(program.Path() + "w.txt"),
            (QStringList{"a", "b", "c d", QString::fromUtf8("法")}));
  // This is the error that ends the module's creation when Filter.txt is missing.
  EXPECT_THROW(ReadWordList(program.Path() + "missing.txt"), EAppError);
}

}  // namespace
