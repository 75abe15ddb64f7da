// The emotion and colour-word catalogues read from their XML files.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "chat/colorwordmanager.h"
#include "chat/emotionmanager.h"
#include "common/gbk.h"
#include "support/testpaths.h"

namespace {

// The folder with its trailing "/", holding `name` written as GBK.
QString FolderWith(const QTemporaryDir& dir, const QString& name, const QString& text) {
  QFile file(dir.path() + "/" + name);
  // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void.
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // GBK takes two bytes for a Chinese character, which is why the byte limits below cut Chinese
  // text at half as many characters.
  file.write(gbk::encode(text));
  return dir.path() + "/";
}

TEST(ColorWordManagerTest, ReadsItemsInFileOrderWithTheirLimits) {
  QTemporaryDir dir;
  const QString folder = FolderWith(dir, "word.xml", QStringLiteral(R"(<?xml version="1.0"?>
<words>
  <item><index>1</index><Name>心心相印</Name>
    <html><![CDATA[<img src="images/a.gif"><IMG SRC="Images/b.gif"><img src="IMAGES/c.gif">]]></html></item>
  <item><index> 123 </index><Name>一二三四五六七八</Name><html>&lt;b&gt;x&lt;/b&gt;</html></item>
  <other><index>9</index></other>
</words>)"));
  TColorWordManager words;
  words.LoadColorWords(folder);
  // An ASSERT, since the lines below index the items and would read past the end of a shorter
  // list.
  ASSERT_EQ(words.Count(), 2);
  const TColorWordItem& first = words.Items()[0];
  EXPECT_EQ(first.index, "1");
  EXPECT_EQ(first.Name, QStringLiteral("心心相印"));
  // "images/" in any letter case becomes the folder.
  EXPECT_EQ(first.html, QStringLiteral("<img src=\"%1a.gif\"><IMG SRC=\"%1b.gif\"><img "
                                       "src=\"%1c.gif\">")
                            .arg(folder));
  const TColorWordItem& second = words.Items()[1];
  // " 123 " is trimmed before it is cut; cutting first would leave a blank and "1".
  EXPECT_EQ(second.index, "12");                         // 2 bytes
  EXPECT_EQ(second.Name, QStringLiteral("一二三四五"));  // 10 bytes
  EXPECT_EQ(second.html, "<b>x</b>");
  // Find compares the stored, already cut index and returns a pointer into the list itself. "2"
  // finds nothing although there is a second item, because positions do not count.
  EXPECT_EQ(words.Find("12"), &second);
  EXPECT_EQ(words.Find("2"), nullptr);
}

TEST(ColorWordManagerTest, TheFileIsReadOnceEvenWhenMissing) {
  QTemporaryDir dir;
  TColorWordManager words;
  words.LoadColorWords(dir.path() + "/");
  // A missing file still counts as loaded, and that is what keeps the second call from reading the
  // file made in between.
  EXPECT_TRUE(words.Loaded());
  EXPECT_EQ(words.Count(), 0);
  // Called only to write the file; the returned folder is not needed.
  FolderWith(dir, "word.xml", "<w><item><index>1</index><Name>a</Name><html>x</html></item></w>");
  words.LoadColorWords(dir.path() + "/");
  EXPECT_EQ(words.Count(), 0);
}

TEST(ColorWordManagerTest, MenuHoldsOneRadioItemAWord) {
  QTemporaryDir dir;
  const QString folder = FolderWith(
      dir, "word.xml",
      QStringLiteral("<w><item><index>1</index><Name>红红火火恭喜发财</Name><html>x</html></item>"
                     "<item><index>2</index><Name>b</Name><html>y</html></item></w>"));
  TColorWordManager words;
  words.LoadColorWords(folder);
  QMenu menu;
  // Filling must replace what the menu held: with this entry left in place the size below would be
  // 3.
  menu.addAction("placeholder");
  words.FillColorWordMenu(&menu);
  ASSERT_EQ(menu.actions().size(), 2);
  // Eight characters were given and five remain, as the name was already cut to 10 bytes on
  // loading.
  EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("红红火火恭"));
  EXPECT_TRUE(menu.actions()[1]->isCheckable());
  EXPECT_NE(menu.actions()[1]->actionGroup(), nullptr);
}

TEST(EmotionManagerTest, TabsAndFacesWithTheirLimits) {
  QTemporaryDir dir;
  const QString folder = FolderWith(dir, "faceconfig.xml", QStringLiteral(R"(<faces>
  <FaceTab><nType>1</nType><TabName>默认表情</TabName></FaceTab>
  <FaceTab><nType>2</nType><TabName>会员表情会员表情</TabName></FaceTab>
  <FC><FP>1.gif</FP><nType>1</nType><FN>微笑</FN></FC>
  <FC><FP>12345678901.gif</FP><nType> 2 </nType><FN>一二三四五六七八九十十一</FN></FC>
  <FC><FP>3.gif</FP><nType>x</nType></FC>
  <FC><FP>4.gif</FP><nType>123</nType></FC>
</faces>)"));
  // The data goes past each limit once: names of tabs keep 10 bytes, FP keeps 10, FN keeps 20 and
  // nType keeps 2.
  TEmotionManager emotions;
  emotions.LoadFaces(folder);
  EXPECT_TRUE(emotions.Loaded());
  ASSERT_EQ(emotions.Tabs().size(), 2);
  EXPECT_EQ(emotions.Tabs()[1].TabName, QStringLiteral("会员表情会"));
  // A face without a name, with a faulty tab number or with one beyond the last tab is still kept.
  ASSERT_EQ(emotions.Count(), 4);
  EXPECT_EQ(emotions.Faces()[0].FN, QStringLiteral("微笑"));
  EXPECT_EQ(emotions.Faces()[1].FP, "1234567890");
  EXPECT_EQ(emotions.Faces()[1].FN, QStringLiteral("一二三四五六七八九十"));
  struct Case {
    int face;
    int tab;
  };
  // A tab number that is no number is the first tab.
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 1}, Case{3, 12}})
    EXPECT_EQ(emotions.Faces()[c.face].TabNumber(), c.tab) << c.face;
}

TEST(EmotionManagerTest, MissingOrFaultyFileLeavesItEmptyAndLoaded) {
  // The empty text stands for no file at all. The second text breaks off after a complete face,
  // which must not be kept: a faulty file yields nothing rather than its readable part.
  for (const char* text : {"", "<faces><FC><FP>1.gif</FP>", "<a></b>"}) {
    QTemporaryDir dir;
    TEmotionManager emotions;
    emotions.LoadFaces(*text ? FolderWith(dir, "faceconfig.xml", text) : dir.path() + "/");
    EXPECT_TRUE(emotions.Loaded()) << text;
    EXPECT_EQ(emotions.Count(), 0) << text;
    EXPECT_TRUE(emotions.Tabs().isEmpty()) << text;
  }
}

TEST(ProgramCataloguesTest, TheProgramFolderListsReadWhole) {
  const QString data = testpaths::SourceDir() + "/data/";
  TEmotionManager emotions;
  emotions.LoadFaces(data + "emotions/");
  EXPECT_GE(emotions.Tabs().size(), 3);
  // Runs on the catalogues that ship with the program, so a new face has to bring its picture, a
  // name and a tab that exists.
  ASSERT_GT(emotions.Count(), 90);
  for (const TFaceItem& face : emotions.Faces()) {
    EXPECT_TRUE(QFile::exists(data + "emotions/" + face.FP)) << face.FP.toStdString();
    EXPECT_FALSE(face.FN.isEmpty()) << face.FP.toStdString();
    // Tab numbers start at 1, so the count itself is still a valid number.
    EXPECT_LE(face.TabNumber(), emotions.Tabs().size());
  }
  TColorWordManager words;
  words.LoadColorWords(data + "ColorWord/");
  ASSERT_GE(words.Count(), 5);
  for (int i = 0; i < words.Count(); ++i) {
    const TColorWordItem& word = words.Items()[i];
    // The menu sends a word's position + 1; receivers look the index up.
    EXPECT_EQ(word.index, QString::number(i + 1));
    // The folder in the HTML shows that "images/" was replaced in this word.
    EXPECT_TRUE(word.html.contains(data + "ColorWord/cw")) << word.html.toStdString();
  }
}

}  // namespace
