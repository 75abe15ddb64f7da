/*
 * Feeds XML texts to TXMLTagParser and ParseXmlText and compares the trees they build, flattened
 * to one line by Describe, with expected strings. Tables drive the parameterized tests for whole
 * texts, for the content of text nodes and for text files; separate tests cover parent links,
 * fault positions, the limits and the child queries. A parser is used in two steps: Parse queues
 * the completed top-level elements, then TakeFirst removes them from the front. The last test goes
 * the whole way from GBK bytes on disk through LoadTextFile and gbk::decode to the parser.
 */
#include "chat/xmltagreader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <string_view>

#include "common/gbk.h"

namespace {

// A tree as one line: name[attr=value;...](children), text as 'content',
// CDATA as <content>.
QString Describe(const TXMLNode& node) {
  // The type has to be tested before the casts below: they are static, so a wrong one would go
  // unnoticed and read the node as the wrong class.
  if (node.NodeType() == TXMLNodeType::Text) {
    const auto& text = static_cast<const TXMLCData&>(node);
    // A CDATA section has the same node type as plain text, so the node's name is what tells them
    // apart.
    return text.Name() == QLatin1String("#CDATA") ? "<" + text.Content() + ">"
                                                  : "'" + text.Content() + "'";
  }
  const auto& tag = static_cast<const TXMLTag&>(node);
  QString out = tag.Name();
  QStringList attributes;
  for (const TXMLAttribute& a : tag.Attributes()) attributes << a.first + "=" + a.second;
  // Brackets and parentheses are left out when empty, so a bare element b gives just b, while a
  // with z=1 and b=2 gives a[z=1;b=2].
  if (!attributes.isEmpty()) out += "[" + attributes.join(';') + "]";
  QStringList children;
  for (const auto& child : tag.Children()) children << Describe(*child);
  if (!children.isEmpty()) out += "(" + children.join(',') + ")";
  return out;
}

struct TreeCase {
  const char* name;
  std::string_view text;
  bool ok;            // Parse reports no fault
  const char* trees;  // every completed top-level element, in order
  const char* first;  // what ParseXmlText gives; "" for null
};

// The two expected columns differ on purpose. With "a" followed by stray text, the parser reports
// a fault but still hands over the completed a, so trees is "a"; ParseXmlText gives null for the
// same text, so first is "". An element still open at the fault is in neither. Empty or blank text
// is no fault, yet gives no element either.
const TreeCase kTreeCases[] = {
    {"two_top_level_elements", "<a><b>x</b></a><c/>", true, "a(b('x'))|c", "a(b('x'))"},
    {"text_on_both_sides_of_a_child", "<a> one <b>x</b> two </a>", true,
     "a(' one ',b('x'),' two ')", "a(' one ',b('x'),' two ')"},
    {"mismatched_end_tag_leaves_nothing", "<a><b>x</a>", false, "", ""},
    {"unclosed_element_dropped_earlier_kept", "<a/><b><c>t</c>", false, "a", ""},
    {"tag_cut_off_at_the_end", "<a></a><b x=\"1\"", false, "a", ""},
    {"junk_after_an_element", "<a/>xyz", false, "a", ""},
    {"blank_text_dropped", "<a>\n\t <b/>\r\n</a>", true, "a(b)", "a(b)"},
    {"text_kept_as_delivered", "<a>  x  y\n</a>", true, "a('  x  y\n')", "a('  x  y\n')"},
    {"cdata_section", "<a>x<![CDATA[<b>&]]>y</a>", true, "a('x',<<b>&>,'y')", "a('x',<<b>&>,'y')"},
    {"empty_cdata_section_kept", "<a><![CDATA[]]></a>", true, "a(<>)", "a(<>)"},
    {"entities_resolved", "<a t=\"&lt;&amp;\">&#20320;&gt;</a>", true, "a[t=<&]('你>')",
     "a[t=<&]('你>')"},
    {"comment_splits_text", "<a>x<!--c-->y</a>", true, "a('x','y')", "a('x','y')"},
    {"prolog_doctype_comments_instructions_ignored",
     "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<!DOCTYPE r>\r\n<!-- c --><r><?pi x?>"
     "<i>v</i></r>\r\n",
     true, "r(i('v'))", "r(i('v'))"},
    {"attributes_in_document_order", "<a z=\"1\" b=\"2\"/>", true, "a[z=1;b=2]", "a[z=1;b=2]"},
    {"duplicate_attribute_is_a_fault", "<a k=\"1\" k=\"2\"/>", false, "", ""},
    {"undefined_entity_is_a_fault", "<a>&nbsp;</a>", false, "", ""},
    {"entity_declaration_refused", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", false, "", ""},
    {"chinese_text_and_names", "<表 名=\"红\">中文</表>", true, "表[名=红]('中文')",
     "表[名=红]('中文')"},
    {"empty_text", "", true, "", ""},
    {"blank_text", " \r\n ", true, "", ""},
    {"zero_character_is_a_fault", std::string_view("<a>x\0y</a>", 9), false, "", ""},
};

class XmlTree : public testing::TestWithParam<TreeCase> {};

TEST_P(XmlTree, BuildsTheCompletedElements) {
  const TreeCase& c = GetParam();
  // The length is passed along because a text may hold a zero character; converting from the
  // pointer alone would stop there.
  const QString text = QString::fromUtf8(c.text.data(), static_cast<qsizetype>(c.text.size()));
  TXMLTagParser parser;
  // A failed check here does not end the test, and a refused text is expected in many cases: the
  // elements completed before the fault still have to be taken out and compared below.
  EXPECT_EQ(parser.Parse(text), c.ok) << parser.Error().message.toStdString();
  EXPECT_EQ(parser.Error().message.isEmpty(), c.ok);
  QStringList trees;
  // TakeFirst gives null once the queue is empty, which ends the loop.
  while (const auto tree = parser.TakeFirst()) {
    EXPECT_EQ(tree->Parent(), nullptr);
    trees << Describe(*tree);
  }
  EXPECT_EQ(trees.join('|'), QString::fromUtf8(c.trees));
  EXPECT_EQ(parser.Count(), 0);

  // Parses the same text again by the one-call way. A null result becomes QString(), which
  // compares equal to the empty string of the table.
  const auto first = ParseXmlText(text);
  EXPECT_EQ(first ? Describe(*first) : QString(), QString::fromUtf8(c.first));
}

// The case names become test names, so they must be unique within the table and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, XmlTree, testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmlTagParser, HandsOverTopLevelElementsInOrderWithParentLinks) {
  TXMLTagParser parser;
  ASSERT_TRUE(parser.Parse("<a><b><c/></b></a><d/><e/>"));
  // Five elements are in the text, but only the three top-level ones count; b and c travel inside
  // a.
  ASSERT_EQ(parser.Count(), 3);
  const auto a = parser.TakeFirst();
  EXPECT_EQ(parser.Count(), 2);
  ASSERT_EQ(a->Name(), "a");
  TXMLTag* b = a->FindChildTag("b");
  ASSERT_NE(b, nullptr);
  // The child points back at the very object held by a, so b and its parent link are valid only
  // while a lives.
  EXPECT_EQ(b->Parent(), a.get());
  EXPECT_EQ(b->FindChildTag("c")->Parent(), b);
  EXPECT_EQ(parser.TakeFirst()->Name(), "d");
  EXPECT_EQ(parser.TakeFirst()->Name(), "e");
  EXPECT_EQ(parser.TakeFirst(), nullptr);
  EXPECT_EQ(parser.Count(), 0);
}

TEST(XmlTagParser, FaultTellsWhere) {
  TXMLTagParser parser;
  EXPECT_FALSE(parser.Parse("<a>\n  <b></c>\n</a>"));
  EXPECT_FALSE(parser.Error().message.isEmpty());
  // Line and column both count from 1. The second line starts with two blanks, the start tag fills
  // columns 3 to 5, the end tag opens at 6 and 7, and its name c stands at 8.
  EXPECT_EQ(parser.Error().line, 2);
  EXPECT_EQ(parser.Error().column, 8);  // at the end tag's name
  // A later clean text clears the fault.
  EXPECT_TRUE(parser.Parse("<a/>"));
  EXPECT_TRUE(parser.Error().message.isEmpty());
}

QString Nested(int depth) {
  // Nested(2) is two start tags followed by two end tags, so the depth argument equals the number
  // of open elements at the deepest point.
  return QString("<n>").repeated(depth) + QString("</n>").repeated(depth);
}

TEST(XmlTagParser, NestingIsBounded) {
  TXMLTagParser parser;
  EXPECT_TRUE(parser.Parse(Nested(kMaxXmlDepth)));
  EXPECT_EQ(parser.Count(), 1);
  // Takes the deep tree out, so that the count checked after the second Parse concerns the second
  // text alone.
  parser.TakeFirst();
  // One level more than the limit is refused, yet the ok element completed before it stays in the
  // queue.
  EXPECT_FALSE(parser.Parse("<ok/>" + Nested(kMaxXmlDepth + 1)));
  EXPECT_TRUE(parser.Error().message.contains(QString::number(kMaxXmlDepth)));
  ASSERT_EQ(parser.Count(), 1);
  EXPECT_EQ(parser.TakeFirst()->Name(), "ok");
}

TEST(XmlTagParser, SizeIsBounded) {
  // The filler alone has exactly the permitted number of bytes; the seven bytes of the surrounding
  // tags push the text over the limit.
  const QString filler(kMaxXmlTextBytes, QChar('x'));
  TXMLTagParser parser;
  EXPECT_FALSE(parser.Parse("<a>" + filler + "</a>"));
  EXPECT_FALSE(parser.Error().message.isEmpty());
  EXPECT_EQ(parser.Count(), 0);
  // Counted in UTF-8 bytes: a text short in characters can still be too large.
  const QString wide(kMaxXmlTextBytes / 3 + 1, QChar(0x4E2D));
  // This character takes three bytes in UTF-8, so a third of the limit plus one character is
  // always more than the limit in bytes.
  EXPECT_FALSE(parser.Parse("<a>" + wide + "</a>"));
  // The counterpart that must pass: 3000 bytes of text plus seven of tags. The result is used
  // without a null check, so the limit has to stay above 3007.
  EXPECT_EQ(ParseXmlText("<a>" + QString(1000, QChar(0x4E2D)) + "</a>")->ElementText().size(),
            1000);
}

TEST(XmlTag, QueriesFindChildrenByExactTrimmedName) {
  const auto root =
      ParseXmlText("<r><item>1</item><Item>2</Item><other/><item> 3 <x/>4</item></r>");
  ASSERT_NE(root, nullptr);
  // The x inside the last item is a grandchild and is not counted.
  EXPECT_EQ(root->ChildTags().size(), 4);
  QStringList texts;
  // The padded name is trimmed before it is compared, but letter case counts, so "Item" is left
  // out. The last item gives "3", not "34": its text is cut in two by x and only the first piece
  // is read.
  for (const TXMLTag* tag : root->ChildTagsNamed(" item ")) texts << tag->ElementText();
  EXPECT_EQ(texts, QStringList({"1", "3"}));
  EXPECT_EQ(root->FindChildTag("\tItem")->ElementText(), "2");
  EXPECT_EQ(root->ChildText("item"), "1");
  // ChildText gives "" both for a child without text and for a missing child; FindChildTag, which
  // gives null, is the way to tell them apart.
  EXPECT_EQ(root->ChildText("other"), "");
  EXPECT_EQ(root->ChildText("missing"), "");
  EXPECT_EQ(root->FindChildTag("missing"), nullptr);
  EXPECT_TRUE(root->ChildTagsNamed("ITEM").isEmpty());
}

TEST(XmlTag, ElementTextIsTheFirstTextPieceTrimmed) {
  TXMLTag tag("t");
  EXPECT_EQ(tag.ElementText(), "");
  tag.AddChild("child")->AddText("inner");
  // The text "inner" belongs to the child, so the parent still has no text of its own.
  EXPECT_EQ(tag.ElementText(), "");
  // Control characters at the ends go together with the blanks, while the line break and blank
  // inside the piece stay.
  tag.AddText(QString(" \x01\t first\r\n piece\x1f "));
  tag.AddText("second");
  EXPECT_EQ(tag.ElementText(), "first\r\n piece");
}

TEST(XmlTag, AttributeSetTwiceKeepsLaterValueInEarlierPlace) {
  TXMLTag tag("t");
  tag.SetAttribute("a", "1");
  tag.SetAttribute("b", "2");
  tag.SetAttribute("a", "3");
  // The second setting of a replaced the value but did not move the attribute behind b.
  EXPECT_EQ(Describe(tag), "t[a=3;b=2]");
  EXPECT_EQ(tag.GetAttribute("a"), "3");
  EXPECT_EQ(tag.GetAttribute("A"), "");
}

TEST(XmlTag, AddChildLinksTheParent) {
  TXMLTag root("r");
  TXMLTag* child = root.AddChild("c");
  EXPECT_EQ(child->Parent(), &root);
  EXPECT_EQ(child->NodeType(), TXMLNodeType::Element);
  EXPECT_EQ(root.AddText("x")->NodeType(), TXMLNodeType::Text);
  EXPECT_EQ(Describe(root), "r(c,'x')");
}

struct ContentCase {
  const char* name;
  const char* text;
  const char* content;
  const char* nodeName;
};

// The start marker, found in any letter case, decides the node name. Without one the text stays
// whole, even a lone end marker. With one, the first end marker is removed too, wherever it
// stands: a section holding a, then b and a second end marker, gives "ab]]>".
const ContentCase kContentCases[] = {
    {"plain", "plain ]]> text", "plain ]]> text", "#TEXT"},
    {"markers_removed", "x<![CDATA[y]]>z", "xyz", "#CDATA"},
    {"any_letter_case", "<![cdata[a]]>", "a", "#CDATA"},
    {"only_first_end_removed", "<![CDATA[a]]>b]]>", "ab]]>", "#CDATA"},
    {"end_before_start_removed", "]]><![CDATA[a", "a", "#CDATA"},
    {"no_end", "<![CDATA[no end", "no end", "#CDATA"},
};

class XmlContent : public testing::TestWithParam<ContentCase> {};

TEST_P(XmlContent, SetContent) {
  const ContentCase& c = GetParam();
  TXMLCData node;
  node.SetContent(QString::fromUtf8(c.text));
  EXPECT_EQ(node.Content(), QString::fromUtf8(c.content));
  EXPECT_EQ(node.Name(), QString::fromUtf8(c.nodeName));
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlContent, testing::ValuesIn(kContentCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FileCase {
  const char* name;
  QByteArray bytes;
  QByteArray text;
};

// Line feeds, carriage returns and pairs of them each count as one line end. A last line without
// an end gets one, so "a\nb" gives two ended lines, while an empty file has no line and stays
// empty.
const FileCase kFileCases[] = {
    {"lf_lines", "a\nb", "a\r\nb\r\n"},
    {"crlf_lines", "a\r\nb\r\n", "a\r\nb\r\n"},
    {"cr_lines", "a\rb\r", "a\r\nb\r\n"},
    {"empty_lines_kept", "\n\r\n", "\r\n\r\n"},
    {"empty_file", "", ""},
};

class XmlFile : public testing::TestWithParam<FileCase> {};

TEST_P(XmlFile, LoadTextFileEndsEveryLineWithCrLf) {
  QTemporaryDir dir;
  const QString path = dir.filePath("f.xml");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(GetParam().bytes);
  // Closing writes out what QFile still buffers; LoadTextFile opens the file by its path and would
  // otherwise miss it.
  file.close();
  EXPECT_EQ(LoadTextFile(path), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlFile, testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmlFile, MissingFileGivesNoElement) {
  QTemporaryDir dir;
  // A missing file looks the same as an empty one to the caller: no bytes, then no element, and no
  // exception on the way.
  const QByteArray text = LoadTextFile(dir.filePath("missing.xml"));
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(ParseXmlText(gbk::decode(text)), nullptr);
}

// The colour words and emotions are GBK files that name their encoding;
// their Chinese text must come through whole.
TEST(XmlFile, GbkFileReadsIntact) {
  const QString xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<words>\n"
      "  <word name=\"红色\"><text>欢迎光临【聊天室】</text></word>\n"
      "  <word name=\"蓝\"><text><![CDATA[<b>表情]]></text></word>\n</words>\n");
  QTemporaryDir dir;
  const QString path = dir.filePath("word.xml");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(gbk::encode(xml));
  file.close();

  // The bytes are turned into Unicode before the parser sees them, so the encoding named in the
  // prolog must not cause a second conversion.
  const auto root = ParseXmlText(gbk::decode(LoadTextFile(path)));
  ASSERT_NE(root, nullptr);
  const TXMLTagList words = root->ChildTagsNamed("word");
  ASSERT_EQ(words.size(), 2);
  EXPECT_EQ(words[0]->GetAttribute("name"), QStringLiteral("红色"));
  EXPECT_EQ(words[0]->ChildText("text"), QStringLiteral("欢迎光临【聊天室】"));
  EXPECT_EQ(words[1]->GetAttribute("name"), QStringLiteral("蓝"));
  // The markup inside the CDATA section comes out as plain characters and not as a child element.
  EXPECT_EQ(words[1]->ChildText("text"), QStringLiteral("<b>表情"));
}

}  // namespace
