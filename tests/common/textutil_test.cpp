/*
 * Checks the text helpers: escaping for HTML, shortening to a limit counted in GBK bytes, and
 * strict reading of hexadecimal and decimal numbers. The two number readers report bad input
 * differently: HexToInt throws NotHexError, while ReadDecimal returns an empty optional.
 */
#include "common/textutil.h"

#include <gtest/gtest.h>

#include "common/gbk.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(HtmlEscape, EscapesEveryAngleBracketAndKeepsTheFirstLine) {
  EXPECT_EQ(HtmlEscape("a<b>c"), "a&lt;b&gt;c");
  EXPECT_EQ(HtmlEscape("<<x>>"), "&lt;&lt;x&gt;&gt;");
  EXPECT_EQ(HtmlEscape("x\r\ny"), "x");
  EXPECT_EQ(HtmlEscape("<b>\r\n<i>\r\n"), "&lt;b&gt;");
  // Only the pair ends the line.
  EXPECT_EQ(HtmlEscape("a\nb\rc"), "a\nb\rc");
  // The text ends at the first \r\n, so one that starts with the pair has an empty first line.
  EXPECT_EQ(HtmlEscape("\r\nrest"), "");
  EXPECT_EQ(HtmlEscape("&amp;"), "&amp;");
}

TEST(ShortenText, KeepsTextsShorterThanTheLimit) {
  const QString ascii23(23, 'a');
  EXPECT_EQ(ShortenText(ascii23, 24), ascii23);
  const QString chinese = U("你好世界你好世界你好世");  // 22 bytes
  EXPECT_EQ(ShortenText(chinese, 24), chinese);
}

TEST(ShortenText, CutsToWholeCharactersBeforeTheDots) {
  // The limit of 24 is exclusive: a text of exactly 24 bytes is already shortened. The dots take 3
  // bytes, which leaves 21 for the text.
  struct Case {
    QString text;
    QString kept;
  };
  const Case cases[] = {
      {QString(24, 'a'), QString(21, 'a')},
      {QString(40, 'b'), QString(21, 'b')},
      // A double-byte character starting at byte 20 is kept whole: 22 bytes.
      {QString(20, 'c') + U("中文字"), QString(20, 'c') + U("中")},
      // One starting at byte 21 would reach past 21 bytes: it goes.
      {QString(21, 'd') + U("中文"), QString(21, 'd')},
      {U("一二三四五六七八九十一二"), U("一二三四五六七八九十一")},  // 24 bytes -> 22
  };
  for (const Case& c : cases) {
    const QString shortened = ShortenText(c.text, 24);
    EXPECT_EQ(shortened, c.kept + "...") << c.text.toStdString();
    // A double-byte character begun at byte 20 ends at 22, and the dots make it 25, one above the
    // limit passed in.
    EXPECT_LE(gbk::byteLength(shortened), 25);
  }
}

TEST(HexToInt, ReadsBothCasesAndRejectsOtherCharacters) {
  EXPECT_EQ(HexToInt(""), 0);
  EXPECT_EQ(HexToInt("0"), 0);
  EXPECT_EQ(HexToInt("ff"), 255);
  EXPECT_EQ(HexToInt("FF"), 255);
  EXPECT_EQ(HexToInt("1aB2"), 0x1AB2);
  EXPECT_EQ(HexToInt("7FFFFFFF"), 0x7FFFFFFF);
  for (const char* bad : {"g", "12 ", "-1", "0x10", "1.5"}) {
    try {
      HexToInt(bad);
      // Reached only when HexToInt returns instead of throwing.
      ADD_FAILURE() << bad << " was taken for a number";
    } catch (const NotHexError& e) {
      EXPECT_STREQ(e.what(), "Error: not a Hex String");
    }
  }
}

}  // namespace

TEST(TextUtil, ReadDecimalTakesASignAndDigitsOnly) {
  struct Case {
    const char* name;
    const char* text;
    std::optional<int> value;
  } cases[] = {{"digits", "07", 7},  {"signed", "-12", -12},           {"plus", "+3", 3},
               {"empty", "", {}},    {"sign only", "-", {}},           {"blank", " 1", {}},
               {"letter", "1a", {}}, {"beyond int", "99999999999", {}}};
  // An empty optional differs from 0, so a text that is no number cannot pass for a zero.
  for (const Case& c : cases)
    EXPECT_EQ(ReadDecimal(QString::fromLatin1(c.text)), c.value) << c.name;
}
