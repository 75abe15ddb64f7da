/*
 * Checks that THtmlSanitizer lets the chat's own markup through unchanged and strips what could
 * run code or load from elsewhere. Most tests are tables of input and expected output; others feed
 * random markup and test properties of the result, above all that cleaning a second time changes
 * nothing. The picture checks depend on the one folder given to the constructor.
 * ReleaseHtmlElement and HtmlPlainText, which work on finished fragments, are tested here as well.
 */
#include "common/htmlsanitizer.h"

#include "common/gbk.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <random>

namespace {

// The closing slash matters: one case below uses a folder whose name merely begins with the same
// letters, and its picture must be refused.
const QString kFolder = QStringLiteral("/opt/velora/bin/");

// Lets the tables write F/ for the picture folder. The replacement takes each capital F followed
// by a slash, wherever it stands, so a case must not contain that pair with another meaning.
QString InFolder(const QString& text) {
  QString out = text;
  return out.replace(QStringLiteral("F/"), kFolder);
}

// The lines the program composes itself and the links the service sends
// must reach the view exactly as written.
TEST(HtmlSanitizer, ChatLineFormatsPassUnchanged) {
  const THtmlSanitizer sanitizer(kFolder);
  // The comparison is exact, so these lines also fix what Clean must not tidy up: letter case,
  // attribute order, unquoted values such as height=100%, a bare '>' in text, entities and
  // comments. They also list the link kinds that pass: id, rm, mic, mic1, zb and http.
  const QString lines[] = {
      "<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT><FONT STYLE=\"color: "
      "black\">请选择聊天对象！</FONT><BR>",
      "<FONT class=\"nickrgb\">您 对 大家 说:</FONT> <FONT STYLE=\"font:10pt 宋体; "
      "color:#000000\">hi<img src=\"F/emotions/1.gif\"></FONT><BR>",
      "<FONT class=\"red\">您 对 </FONT><a href=\"id:5:Ann\" class=\"red\">Ann(5)</a><FONT "
      "class=\"red\"> 悄悄说: </FONT><FONT STYLE=\"font:10pt 宋体; color:#000000\">x</FONT><BR>",
      "<FONT class=\"nickrgb\">您 对 </FONT><a href=\"id:9:B&quot;b\" "
      "class=\"nickrgb\">B&quot;b(9)</a>"
      "<FONT class=\"nickrgb\"> 说:</FONT> t<BR>",
      "<img src=\"F/Seal/3.png\"><img src=\"F/Dat/50.gif\"><a href=\"id:1:Bob\" "
      "class=\"nickrgb\">Bob(1)</a><FONT class=\"nickrgb\"> 对 大家 </FONT><FONT "
      "class=\"nickrgb\"> "
      "说: </FONT><img src=\"F/VIPEmotions/12.gif\"><BR>",
      "a<BR><!--  -->b<BR>",
      "<span id=\"action_7\"><a href=\"rm:agree_7\">同意</a> <a "
      "href=\"rm:refuse_7\">拒绝</a></span>",
      "<span id=\"need_arrow_3\"><a href=\"mic1:5_3\">接受</a></span><a href=\"mic:5_3\">m</a>",
      "<a href=\"zb:enterroom_5\">进入</a><a href=\"http://example.com/a?b=1\">web</a><br/>",
      "&lt;b&gt; &amp; &nbsp;a > b",
      "<TABLE height=100%> <TR valign=Center><TD id=\"rollingtip\" nowrap>t</TD></TR></TABLE>",
      "<img src=\"file://F/emotions/2.gif\">",
  };
  for (const QString& line : lines) {
    const QString html = InFolder(line);
    EXPECT_EQ(sanitizer.Clean(html), html);
  }
}

TEST(HtmlSanitizer, RemovesWhatCouldRunOrReachOutAndClosesWhatIsLeftOpen) {
  const THtmlSanitizer sanitizer(kFolder);
  // Some elements vanish with their content, such as script and style, while others, such as
  // marquee, lose just their tags. A removed element ends only at an end tag of exactly its name,
  // so "scripts" does not close a script, and an unclosed one swallows the rest. Link values are
  // judged after decoding: &#106; is the letter j, so the link it begins is a javascript one and
  // loses its href. In picture paths %2e counts as a dot. Elements left open are closed in the
  // output, innermost first.
  const struct {
    const char* html;
    const char* clean;
  } cases[] = {
      // scripts and other elements whose content is not text
      {"<script>alert(1)</script>hi", "hi"},
      {"<SCRIPT type=x>a</script >b", "b"},
      {"hi<script>never closed", "hi"},
      {"<script>a</scripts>b</script>c", "c"},
      {"<style>body{}</style>t", "t"},
      {"<iframe src=\"http://x\">in</iframe>after", "after"},
      {"<object data=\"x\"><param></object>o", "o"},
      {"<textarea><b>x</b></textarea>y", "y"},
      // event attributes and attributes outside the list
      {"<font color=red onmouseover=alert(1)>x</font>", "<font color=red>x</font>"},
      {"<b ONCLICK=\"x\" >b</b>", "<b>b</b>"},
      {"<img src=\"F/emotions/1.gif\" onerror=\"alert(1)\">", "<img src=\"F/emotions/1.gif\">"},
      {"<table background=\"http://x/y.png\"><tr><td>c</td></tr></table>",
       "<table><tr><td>c</td></tr></table>"},
      // links of other kinds
      {"<a href=\"javascript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"&#106;avascript:alert(1)\">x</a>", "<a>x</a>"},
      {"<a href=\"&#x6A;avascript&colon;x\">x</a>", "<a>x</a>"},
      {"<a href=\" java\tscript:x\">x</a>", "<a>x</a>"},
      {"<a href=\"vbscript:x\" class=\"red\">x</a>", "<a class=\"red\">x</a>"},
      {"<a href=\"data:text/html,x\">x</a>", "<a>x</a>"},
      {"<a href=\"page.html\">x</a>", "<a>x</a>"},
      // pictures: local files below the program folder only
      {"<img src=\"http://evil.example/x.gif\">", ""},
      {"<img src=\"x.gif\">", ""},
      {"<img>", ""},
      {"<img src=\"F/../etc/x.png\">", ""},
      {"<img src=\"F/emotions/%2e%2e/%2e%2e/x.png\">", ""},
      {"<img src=\"file:///etc/x.png\">", ""},
      {"<img src=\"data:image/png;base64,AAAA\">", ""},
      {"<img src=\"/opt/velora/binary/x.png\">", ""},
      // styles that load or compute
      {"<div style=\"background:url(http://x)\">t</div>", "<div>t</div>"},
      {"<span style=\"width: expression(alert(1))\">s</span>", "<span>s</span>"},
      {"<span style=\"color:red\">s</span>", "<span style=\"color:red\">s</span>"},
      // forms, frames and page structure
      {"<form action=x><input name=p></form>f", "f"},
      {"<meta http-equiv=refresh content=0><base href=x>m", "m"},
      {"<html><body onload=x>b</body></html>", "b"},
      {"<marquee>m</marquee>", "m"},
      {"<!DOCTYPE html><?xml x?>d", "d"},
      // broken markup
      {"<b>unclosed <i>tags", "<b>unclosed <i>tags</i></b>"},
      {"</font>stray", "stray"},
      {"<b><i>x</b>y", "<b><i>x</i></b>y"},
      {"a < b <3 <", "a &lt; b &lt;3 &lt;"},
      {"ok<font color=\"red", "ok"},
      {"ok<font color=red", "ok"},
      {"x<!-- open", "x"},
      {"x<!-- c -->y", "x<!-- c -->y"},
      {"</>x", "&lt;/>x"},
      // an end tag is written from its name: what else stands before its '>' goes
      {"<a>T</a\u4e03<img src=\"F/emotions/<script>alert(1)</script>", "<a>T</a>alert(1)"},
      {"<b>x</b junk=\"<i>\">y", "<b>x</b>\">y"},
  };
  for (const auto& c : cases) {
    // Both sides go through InFolder, since a picture that is kept shows the real folder in the
    // output too.
    EXPECT_EQ(sanitizer.Clean(InFolder(c.html)), InFolder(c.clean)) << c.html;
  }
}

TEST(HtmlSanitizer, DropsZeroCharactersAndKeepsOtherText) {
  const THtmlSanitizer sanitizer(kFolder);
  const QString text = QString("a") + QChar(0) + "b" + QChar(0xFFFD) + "c";
  // Only the zero character goes; the replacement character U+FFFD is ordinary text and stays.
  EXPECT_EQ(sanitizer.Clean(text), QString("ab") + QChar(0xFFFD) + "c");
}

TEST(HtmlSanitizer, WithoutAFolderNoPictureIsAllowed) {
  const THtmlSanitizer sanitizer{QString()};
  // With an empty folder no path lies below it, so the picture is dropped and the text after it
  // stays.
  EXPECT_EQ(sanitizer.Clean("<img src=\"/x/y.gif\">t"), "t");
}

TEST(HtmlSanitizer, LocalPictureFileReadsThePathTheViewWillShow) {
  const THtmlSanitizer sanitizer(kFolder);
  EXPECT_EQ(sanitizer.LocalPictureFile(kFolder + "Seal\\3.png"), kFolder + "Seal/3.png");
  EXPECT_EQ(sanitizer.LocalPictureFile(kFolder + "/emotions//5.gif"), kFolder + "emotions/5.gif");
  EXPECT_EQ(sanitizer.LocalPictureFile("file://" + kFolder + "Dat/50.gif"), kFolder + "Dat/50.gif");
  // An empty result means no permitted picture: here the path climbs out of the folder, next it is
  // the folder itself, and last it carries a query.
  EXPECT_EQ(sanitizer.LocalPictureFile(kFolder + "a/../../x.gif"), QString());
  EXPECT_EQ(sanitizer.LocalPictureFile(kFolder), QString());
  EXPECT_EQ(sanitizer.LocalPictureFile(kFolder + "x.gif?y"), QString());
}

TEST(HtmlSanitizer, PictureFilesListsEachShownFileOnce) {
  const THtmlSanitizer sanitizer(kFolder);
  const QString html = InFolder(
      "<img src=\"F/emotions/1.gif\">a<IMG SRC='F/emotions/2.gif'><img src=\"F/emotions/1.gif\">");
  // The files come in the order of first appearance and without repeats. Tag and attribute names
  // match in any letter case, and single quotes work like double ones.
  EXPECT_EQ(sanitizer.PictureFiles(html),
            QStringList({kFolder + "emotions/1.gif", kFolder + "emotions/2.gif"}));
}

// Random mixtures of markup pieces: cleaning never fails, its output is
// clean already (cleaning it again changes nothing) and nothing that could
// run survives.
TEST(HtmlSanitizer, ArbitraryMarkupComesOutStableAndHarmless) {
  const THtmlSanitizer sanitizer(kFolder);
  // Many pieces are deliberately incomplete, such as an open quote, an end tag without its '>' or
  // a lone "=", so that joining them makes tags that run into each other.
  const QStringList pieces = {"<",
                              ">",
                              "</",
                              "<b>",
                              "</b>",
                              "<font color=\"",
                              "\"",
                              "'",
                              "=",
                              " onload=x",
                              "<script>",
                              "</script>",
                              "<!--",
                              "-->",
                              "<a href=",
                              "javascript:",
                              "id:5:A",
                              "<img src=",
                              kFolder + "emotions/1.gif",
                              "&#106;",
                              "&",
                              "text",
                              "文字",
                              "<BR>",
                              "<style>",
                              "</style",
                              "<span id=a>",
                              "</span>",
                              " ",
                              "\r\n",
                              "<td",
                              "/>",
                              "<!",
                              "<?",
                              "<xmp>",
                              "&lt;"};
  // The fixed seed makes a failing round come back on the next run. The distributions are not the
  // same in all standard libraries, so another platform may see other mixtures.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 40);
  // The second alternative finds event attributes: white space, a name beginning with "on", then
  // an equals sign.
  const QRegularExpression unsafe(QStringLiteral("<script|<style|<xmp|\\son\\w+\\s*=|javascript:"),
                                  QRegularExpression::CaseInsensitiveOption);
  for (int round = 0; round < 3000; ++round) {
    QString html;
    for (int n = length(random); n > 0; --n) html += pieces[pick(random)];
    const QString clean = sanitizer.Clean(html);
    // Cleaned text may be cleaned again later, so the output has to be a fixed point. The check
    // ends the test at the first failure and prints the mixture that caused it.
    ASSERT_EQ(sanitizer.Clean(clean), clean) << html.toStdString();
    // Only markup outside quoted values is checked: text may well say
    // "javascript:", and so may a colour value.
    QString markup;
    // A tag is matched with its quoted values as units, so a '>' inside quotes does not end it
    // early.
    const QRegularExpression tags(QStringLiteral("<(?:[^>\"']|\"[^\"]*\"|'[^']*')*>"));
    const QRegularExpression quoted(QStringLiteral("=\\s*(\"[^\"]*\"|'[^']*')"));
    const QString withoutComments = QString(clean).remove(QRegularExpression("<!--.*?-->"));
    // Quoted values are replaced by a plain v before the search, so the unsafe pattern sees tag
    // names, attribute names and unquoted values.
    for (const QRegularExpressionMatch& tag : tags.globalMatch(withoutComments))
      markup += QString(tag.captured(0)).replace(quoted, QStringLiteral("=v"));
    ASSERT_FALSE(unsafe.match(markup).hasMatch())
        << html.toStdString() << " -> " << clean.toStdString();
  }
}

// The table covers how the element is found and what becomes of it. The id must match whole, so
// action_1 passes over action_10, and of two elements with one id only the first changes. Inner
// elements of the same name are counted, so the outer span ends at its own end tag and not at the
// inner one. PlainText drops the tags inside but keeps the text, its entities and line breaks,
// written as BR; Empty drops everything inside.
TEST(ReleaseHtmlElement, TheElementLosesItsIdAndItsContentIsChangedAsAsked) {
  const struct {
    const char* html;
    const char* id;
    TElementContent content;
    const char* expected;
  } cases[] = {
      {"<span id=\"action_7\"><a href=\"rm:agree_7\">同意</a> <a href=\"rm:refuse_7\">拒绝</a>"
       "</span>tail",
       "action_7", TElementContent::PlainText, "<span>同意 拒绝</span>tail"},
      {"<span id=\"need_arrow_3\"><img src=\"/p/x.gif\">↓</span>t", "need_arrow_3",
       TElementContent::Empty, "<span></span>t"},
      {"<span class=\"x\" id=\"a\" title=\"t\">t</span>", "a", TElementContent::PlainText,
       "<span class=\"x\" title=\"t\">t</span>"},
      {"<span id=\"a\"><span>x</span>y</span>z", "a", TElementContent::PlainText,
       "<span>xy</span>z"},
      {"<span id=\"a\">&lt;b&gt;<br>c</span>", "a", TElementContent::PlainText,
       "<span>&lt;b&gt;<BR>c</span>"},
      {"<div id=\"action_10\">ten</div><div id=\"action_1\">one</div>", "action_1",
       TElementContent::Empty, "<div id=\"action_10\">ten</div><div></div>"},
      {"<b id=x>1</b><b id=x>2</b>", "x", TElementContent::Empty, "<b></b><b id=x>2</b>"},
  };
  for (const auto& c : cases) {
    // The function changes its argument in place, so each case works on its own copy.
    QString html = c.html;
    EXPECT_TRUE(ReleaseHtmlElement(html, c.id, c.content)) << c.html;
    EXPECT_EQ(html, c.expected) << c.html;
  }
}

TEST(ReleaseHtmlElement, WithoutSuchAnElementNothingChanges) {
  // Two near misses: an id that is merely longer, and one that differs in letter case. The
  // attribute name may be in capitals, but the value is compared exactly.
  QString html = "<span id=\"action_10\">x</span><span ID=\"Action_1\">y</span>";
  const QString before = html;
  EXPECT_FALSE(ReleaseHtmlElement(html, "action_1", TElementContent::Empty));
  EXPECT_EQ(html, before);
}

TEST(HtmlPlainText, DecodesEntitiesAndTurnsLineBreaksIntoLineFeeds) {
  // Entities are decoded after the tags are taken out, so the decoded <c> stays as text. The
  // number 20013 is 0x4E2D, and the picture leaves nothing behind.
  EXPECT_EQ(HtmlPlainText("<b>a&amp;b</b><BR>&lt;c&gt;&#20013;<img src=x>"),
            QString("a&b\n<c>") + QChar(0x4E2D));
}

}  // namespace

namespace {

// Every '<' of a cleaned fragment begins a tag of the allow-list, an end
// tag of one, or a comment: a raw '<' anywhere else is markup a reader
// might take for a tag.
bool EveryAngleOpensAllowedMarkup(const QString& clean) {
  // The name must be followed by white space, a slash or '>', or a short name would let a longer
  // one in: "script" begins with the permitted s, but the c after it fails the match.
  static const QRegularExpression allowed(
      QStringLiteral(
          "^<(!--|/?(font|a|img|br|hr|table|tr|td|th|b|i|u|s|strike|strong|em|small|big|sub|sup|"
          "span|div|p|center|blockquote|pre|code|tt|nobr|ul|ol|li|thead|tbody|tfoot|h[1-6]|wbr|"
          "cite|"
          "q)[\\s/>])"),
      QRegularExpression::CaseInsensitiveOption);
  // Looks at each '<' in turn, even one inside a quoted value, so the check is stricter than a
  // real tag reader.
  for (qsizetype at = clean.indexOf('<'); at >= 0; at = clean.indexOf('<', at + 1)) {
    // Sixteen characters are enough for the longest permitted name: '<', a slash, the ten letters
    // of blockquote and the character after it make 13.
    if (!allowed.match(QStringView(clean).mid(at, 16)).hasMatch()) return false;
  }
  return true;
}

TEST(HtmlSanitizer, NoRawAngleSurvivesOutsideAnAllowedTag) {
  const THtmlSanitizer sanitizer(kFolder);
  // Found by the cleaner's fuzz target: an end tag without its '>' runs
  // into a script-like tag and a split "<s/cript".
  const QByteArray found = QByteArray::fromHex(
      "3c6120687265663de76b643a313a32546f6d223e546f6d3c2f613c73637269707472653e6c30293c732f6372"
      "69707467");
  // fromHex skips characters that are not hex digits, so a damaged literal would just give fewer
  // bytes; the size check notices that.
  ASSERT_EQ(found.size(), 48);
  const struct {
    const char* name;
    QString html;
  } cases[] = {
      {"the fuzzer's 48 bytes", gbk::decode(found)},
      {"an end tag running into a tag", "<b>x</b<i>y</i>"},
      {"an end tag running into a script", "<a>T</a<script>alert(1)</script>"},
      {"an unknown tag after an end tag", "<u>x</u<foo>bar"},
  };
  for (const auto& c : cases) {
    // Two properties are tested instead of an exact output: no '<' outside permitted markup, and
    // no change on a second cleaning.
    const QString clean = sanitizer.Clean(c.html);
    EXPECT_TRUE(EveryAngleOpensAllowedMarkup(clean)) << c.name << ": " << clean.toStdString();
    EXPECT_EQ(sanitizer.Clean(clean), clean) << c.name;
  }
}

TEST(HtmlSanitizer, AStyleWithAnEscapeIsDropped) {
  const THtmlSanitizer sanitizer(kFolder);
  // CSS reads "\65" as 'e': the escape spells a forbidden word.
  EXPECT_EQ(sanitizer.Clean("<span style=\"width:expr\\65ssion(alert(1))\">x</span>"),
            "<span>x</span>");
  // The counterpart: a style without an escape passes unchanged, so it is not the attribute itself
  // that is refused.
  EXPECT_EQ(sanitizer.Clean("<font style=\"color:red\">x</font>"),
            "<font style=\"color:red\">x</font>");
}

}  // namespace
