/*
 * Checks the text helpers behind the chat with tables of inputs and expected results. They cover
 * both directions: colours and typed text on their way into HTML, and line break marks and
 * nickname links on their way back. ReadNickLink gives the results that splitting at colons and
 * blanks would, so the splitting table helps to explain the link table. Each check prints its
 * input, which tells the rows apart when one fails.
 */
#include "chat/chathtml.h"

#include <gtest/gtest.h>

namespace {

// The lowest byte is red and the third is blue: 0x00ABCDEF has EF, CD, AB from the bottom up and
// gives #EFCDAB.
TEST(ColorToHtml, SwapsTheBytesOfAColourIntoRedGreenBlue) {
  const struct {
    quint32 color;
    const char* html;
  } cases[] = {
      {0x000000FF, "#FF0000"},  // red
      {0x00FF8000, "#0080FF"}, {0x00000000, "#000000"},
      {0x00ABCDEF, "#EFCDAB"},  // upper-case digits
      {0xFF123456, "#563412"},  // only the low 24 bits count
      {0x80000005, "#050000"},  // a system colour value is not resolved
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToHtml(c.color), c.html) << std::hex << c.color;
}

// Trimming comes before the replacement, so a text that is only a mark still gives one blank.
TEST(RemoveLineBreakMarks, TrimsAndTurnsEachMarkIntoOneBlank) {
  const struct {
    QString text;
    QString expected;
  } cases[] = {
      {" a<BR><!--  -->b ", "a b"},
      {"", ""},
      {"\t\r\n a\x01", "a"},
      {"a<BR><!--  --><BR><!--  -->b", "a  b"},
      {"a<BR><!-- -->b", "a<BR><!-- -->b"},    // one blank in the comment: no mark
      {"a<br><!--  -->b", "a<br><!--  -->b"},  // the mark is matched as written
      {"<BR><!--  -->", " "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RemoveLineBreakMarks(c.text), c.expected) << c.text.toStdString();
}

// The text is cut at the first carriage return with line feed. Ampersands pass unchanged.
TEST(EscapeChatText, EscapesAngleBracketsAndKeepsTheFirstLineOnly) {
  const struct {
    QString text;
    QString expected;
  } cases[] = {
      {"a<b>c", "a&lt;b&gt;c"}, {"x\r\ny", "x"},
      {"x\ny", "x\ny"},  // a line feed alone is no line end
      {"<\r\n>", "&lt;"},       {"", ""},
      {"a&b", "a&b"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeChatText(c.text), c.expected) << c.text.toStdString();
}

// A doubled quote inside quotes stands for one, an unclosed quote runs to the end, and a null
// character ends the text.
TEST(SplitDelimitedText, BlanksSeparateQuotesGroupAndATrailingDelimiterAddsAnItem) {
  const struct {
    QString text;
    QStringList items;
  } cases[] = {
      {"id:12ab:Tom", {"id", "12ab", "Tom"}},
      {"id:7:Tom Lee", {"id", "7", "Tom", "Lee"}},
      {"  id:5", {"id", "5"}},
      {"id:5:", {"id", "5", ""}},
      {"a::b", {"a", "", "b"}},
      {"id:\"Tom Lee\":x", {"id", "Tom Lee", "x"}},
      {"id:\"say \"\"hi\"\"\"", {"id", "say \"hi\""}},
      {"id:\"open", {"id", "open"}},
      {"", {}},
      {QString("id:1") + QChar(0) + ":x", {"id", "1"}},
      {"id:5:张三", {"id", "5", "张三"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitDelimitedText(c.text, ':'), c.items) << c.text.toStdString();
}

// An id that is not wholly a number, such as 12ab, becomes 0, but the link still counts as a
// nickname link.
TEST(ReadNickLink, ReadsTheIdAndTheFirstWordOfTheNickname) {
  const struct {
    QString href;
    bool isNick;
    bool hasNick;
    int id;
    QString nick;
  } cases[] = {
      {"id:12ab:Tom", true, true, 0, "Tom"},
      {"id:7:Tom Lee", true, true, 7, "Tom"},
      {"id:5", true, false, 5, ""},
      {"id:42:小明", true, true, 42, "小明"},
      {"id:-3:Neg", true, true, -3, "Neg"},
      {"ID:5:Ann", false, false, 0, ""},  // the kind is matched as written
      {"rm:agree_5", false, false, 0, ""},
      {"", false, false, 0, ""},
  };
  for (const auto& c : cases) {
    const TNickLink link = ReadNickLink(c.href);
    EXPECT_EQ(link.IsNickLink, c.isNick) << c.href.toStdString();
    EXPECT_EQ(link.HasNick, c.hasNick) << c.href.toStdString();
    EXPECT_EQ(link.ID, c.id) << c.href.toStdString();
    EXPECT_EQ(link.Nick, c.nick) << c.href.toStdString();
  }
}

}  // namespace
