// The chat lines the program composes itself, checked byte for byte.
#include "chat/chatlines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/apppath.h"

namespace {

// Each test gets an empty temporary folder as the program folder, so the picture paths in the
// expected text are known and a file exists only if the test made it with MakeFile. The path is
// global, so TearDown clears it for the tests that follow.
class ChatLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFolder.isValid());
    SetAppPath(FFolder.path());
    // Read back through AppPath() because the tests append names such as "Seal/0.png" straight to
    // it and rely on its trailing "/".
    FApp = AppPath();
  }
  void TearDown() override { SetAppPath(QString()); }

  // Makes an empty file together with its parent folders, which is enough where only existence
  // counts. A failed ASSERT here leaves this helper only, not the test that called it.
  void MakeFile(const QString& relative) {
    QDir().mkpath(QFileInfo(FApp + relative).path());
    QFile file(FApp + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QTemporaryDir FFolder;
  QString FApp;
};

TEST_F(ChatLinesTest, SystemMessageIsTheBoldNoticeForm) {
  EXPECT_EQ(SystemMessageHtml(QStringLiteral("请选择聊天对象！")),
            QStringLiteral("<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT>"
                           "<FONT STYLE=\"color: black\">请选择聊天对象！</FONT>"));
}

TEST_F(ChatLinesTest, OwnEchoPrefixesForEveryoneAPersonAndAWhisper) {
  // Receiver 0 is everyone and gets plain text, while a real id gets a link carrying id and
  // nickname.
  EXPECT_EQ(ChatEchoPrefix(0, QStringLiteral("大家"), false),
            QStringLiteral("<FONT class=\"nickrgb\">您 对 大家 说:</FONT> "));
  EXPECT_EQ(ChatEchoPrefix(5, "Ann", false),
            QStringLiteral("<FONT class=\"nickrgb\">您 对 </FONT><a href=\"id:5:Ann\" "
                           "class=\"nickrgb\">Ann(5)</a><FONT class=\"nickrgb\"> 说:</FONT> "));
  EXPECT_EQ(ChatEchoPrefix(5, "Ann", true),
            QStringLiteral("<FONT class=\"red\">您 对 </FONT><a href=\"id:5:Ann\" "
                           "class=\"red\">Ann(5)</a><FONT class=\"red\"> 悄悄说: </FONT>"));
  // The nickname is escaped, so its "<i>" never reaches the line as a tag.
  EXPECT_EQ(ChatEchoPrefix(7, "<i>x", false).count("<i>"), 0);
}

TEST_F(ChatLinesTest, SealPicturesAreNotLookedForAndWrapAtAThousand) {
  EXPECT_EQ(SealImageHtml(-1), QString());
  EXPECT_EQ(SealImageHtml(0), "<img src=\"" + FApp + "Seal/0.png\">");
  // 1234 modulo 1000 is 234. No Seal folder was made, so the path is written without a check that
  // the picture exists.
  EXPECT_EQ(SealImageHtml(1234), "<img src=\"" + FApp + "Seal/234.png\">");
}

TEST_F(ChatLinesTest, RankPictureTakesTheRoleOverTheVipKindAndOnlyExistingFiles) {
  MakeFile("Dat/50.gif");
  MakeFile("Dat/1030.gif");
  MakeFile("Dat/1060.gif");
  MakeFile("Dat/1090.gif");
  MakeFile("Dat/2025.gif");
  MakeFile("Dat/1029.gif");
  MakeFile("Dat/306.gif");
  const auto picture = [this](const char* name) {
    return "<img src=\"" + FApp + "Dat/" + name + ".gif\">";
  };
  struct Case {
    const char* what;
    quint16 role;
    quint16 vip;
    QString expected;
  };
  // The role is judged by its low byte: 306 is 256 + 50 and so ranks like 50, yet the file asked
  // for is 306.gif. Role 80 is ranked too, so its missing file gives an empty string although
  // 1060.gif is there.
  const Case cases[] = {
      {"the role wins over the VIP kind", 50, 1060, picture("50")},
      {"a ranked VIP kind", 1, 1030, picture("1030")},
      {"the highest 1000-series kind", 1, 1090, picture("1090")},
      {"a ranked 2000-series kind", 1, 2025, picture("2025")},
      {"no ranked VIP kind", 1, 1029, QString()},
      {"ranked, but no picture", 1, 2030, QString()},
      {"the role's picture missing: no fallback to the VIP one", 80, 1060, QString()},
      {"the low byte ranks the role, the file is the whole code", 306, 100, picture("306")},
      {"neither ranked", 1, 100, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RankImageHtml(c.role, c.vip), c.expected);
  }
}

TEST_F(ChatLinesTest, ColorWordLineToAPerson) {
  MakeFile("Dat/50.gif");
  // Seal 3 comes first, then the rank picture, then the names. The receiver's link shows no "(9)"
  // after the nickname, and the content goes in unescaped, so "<b>hi</b>" stays markup.
  const QString line = ColorWordLineHtml("Ann", "Bob", "<b>hi</b>", 5, 9, 50, 100, 1, 1040, 3, -1);
  EXPECT_EQ(line, "<img src=\"" + FApp + "Seal/3.png\"><img src=\"" + FApp +
                      "Dat/50.gif\"><a href=\"id:5:Ann\" class=\"nickrgb\">Ann(5)</a>"
                      "<FONT class=\"nickrgb\"> 对 </FONT>"
                      "<a href=\"id:9:Bob\" class=\"nickrgb\">Bob</a>"
                      "<FONT class=\"nickrgb\"> 说: </FONT><b>hi</b>");
}

TEST_F(ChatLinesTest, ColorWordLineToEveryoneHasNoReceiverParts) {
  // With receiver id 0 the nickname "Bob" and the seal 7 are both dropped.
  const QString line = ColorWordLineHtml("Ann", "Bob", "x", 5, 0, 1, 100, 50, 1040, -1, 7);
  EXPECT_EQ(line,
            "<a href=\"id:5:Ann\" class=\"nickrgb\">Ann(5)</a>"
            "<FONT class=\"nickrgb\"> 对 大家 </FONT><FONT class=\"nickrgb\"> 说: </FONT>x");
}

TEST_F(ChatLinesTest, NicknamesCannotCarryMarkupIntoTheLine) {
  // The nickname stands in the href and in the link text. An unescaped quote would end the
  // attribute early, so both places must be escaped.
  const QString line = ColorWordLineHtml("<b>A\"n", "x", "c", 5, 0, 1, 100, 1, 100, -1, -1);
  EXPECT_TRUE(
      line.startsWith("<a href=\"id:5:&lt;b&gt;A&quot;n\" class=\"nickrgb\">"
                      "&lt;b&gt;A&quot;n(5)</a>"))
      << line.toStdString();
}

TEST_F(ChatLinesTest, ColorWordIndexReadsTheTwoCharactersAfterTheCode) {
  // At most two characters are taken and together they must be a number: "123" gives 12, while
  // "7x" gives -1 rather than 7. The code itself is case-sensitive.
  const std::pair<QString, int> cases[] = {
      {"\\ColorWord12", 12}, {"xx\\ColorWord7", 7}, {"\\ColorWord123", 12}, {"\\ColorWordx", -1},
      {"\\ColorWord7x", -1}, {"no code", -1},       {"\\colorword5", -1},   {"\\ColorWord", -1},
  };
  for (const auto& [text, index] : cases)
    EXPECT_EQ(ColorWordIndex(text), index) << text.toStdString();
}

TEST_F(ChatLinesTest, EmotionCodesBecomePicturesOfTheirFolders) {
  const QString face = "<img src=\"" + FApp + "emotions/%1.gif\">";
  const QString vip = "<img src=\"" + FApp + "VIPEmotions/%1.gif\">";
  // Three digits follow the letter and the picture number is that value less 100, so 105 is
  // picture 5 and 999 is 899. Values up to 100 stay as text, and a fourth digit is ordinary text,
  // as in 1234, which gives picture 23 and then "4".
  const std::pair<QString, QString> cases[] = {
      {"a\\e105b", "a" + face.arg(5) + "b"},
      {"\\E112", vip.arg(12)},
      {"\\e101\\E999", face.arg(1) + vip.arg(899)},
      {"\\e099", "\\e099"},
      {"\\e100", "\\e100"},
      {"\\e1x2", "\\e1x2"},
      {"\\e1234", face.arg(23) + "4"},
      {"\\e10", "\\e10"},
      {"\\x105", "\\x105"},
      // The second pass runs over what the first one left: the first code is
      // no number and keeps its five characters, the VIP code after it counts.
      {"\\e1\\E105", "\\e1" + vip.arg(5)},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ExpandEmotionCodes(text), expected) << text.toStdString();
  }
}

TEST_F(ChatLinesTest, PicturePathsAreNotReadAsCodesAgain) {
  // A program folder whose name looks like a VIP code.
  const QString folder = FFolder.path() + "/x\\E150";
  // The face pass puts this folder into the text before the VIP codes are handled. A plain second
  // pass would find the E150 in the path and break the picture's source.
  ASSERT_TRUE(QDir().mkpath(folder));
  SetAppPath(folder);
  EXPECT_EQ(ExpandEmotionCodes("\\e105"), "<img src=\"" + folder + "/emotions/5.gif\">");
}

TEST(FilterWordsTest, ReplacesEveryWordOfTheListInOrder) {
  // "ab" goes first and leaves "***cb", the empty word is skipped, then "b" gives "***c***".
  EXPECT_EQ(FilterWords("abcb", {"ab", "", "b"}), "***c***");
  // With "b" replaced first no "ab" is left to find, so the "a" survives.
  EXPECT_EQ(FilterWords("abcb", {"b", "ab"}), "a***c***");
  EXPECT_EQ(FilterWords("Bad bad", {"bad"}), "Bad ***");
  EXPECT_EQ(FilterWords("text", {}), "text");
}

}  // namespace
