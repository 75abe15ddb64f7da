// Reading an input back: the serialised body and the grammar over it.
#include "chat/chatreadback.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

// The folder name in front of the file decides which kind of code a picture becomes. Neither
// folder has to exist, since the document keeps only the picture's name.
const QString kFaces = QStringLiteral("/opt/velora/emotions/");
const QString kVipFaces = QStringLiteral("/opt/velora/VIPEmotions/");

// A document built the way the input's operations build it.
class TInputDocument {
 public:
  // Returns the document itself so that calls can be chained, each inserting at the cursor where
  // the last one ended.
  TInputDocument& Text(const QString& text) {
    FCursor.insertText(text);
    return *this;
  }
  TInputDocument& Picture(const QString& source) {
    QTextImageFormat picture;
    picture.setName(source);
    FCursor.insertImage(picture);
    return *this;
  }
  TInputDocument& Html(const QString& html) {
    FCursor.insertHtml(html);
    return *this;
  }
  // Runs both halves of the reading: the document is serialised to a body, then the grammar turns
  // that body into the text to send.
  QString Read() const { return ChatTextFromBody(ChatBodyOuterHtml(FDocument)); }
  QString Body() const { return ChatBodyOuterHtml(FDocument); }

 private:
  QTextDocument FDocument;
  // Must stay below FDocument, because members are built in the order of their declaration and the
  // cursor needs a live document.
  QTextCursor FCursor{&FDocument};
};

TEST(ChatReadBackTest, TypedAngleBracketsAndAmpersandsAreSentEscaped) {
  EXPECT_EQ(TInputDocument().Text("a<b>").Read(), "a&lt;b&gt;");
  EXPECT_EQ(TInputDocument().Text("x & y").Read(), "x &amp; y");
}

TEST(ChatReadBackTest, EmotionPicturesBecomeCodesInPlace) {
  TInputDocument input;
  input.Text("hi ")
      .Picture(kFaces + "5.gif")
      .Picture(kFaces + "12.gif")
      .Picture(kVipFaces + "3.gif")
      .Text(" there");
  // The number in the file name plus 100 follows the letter, so 12.gif gives 112. This is the form
  // that ExpandEmotionCodes turns back into pictures.
  EXPECT_EQ(input.Read(), "hi \\e105\\e112\\E103 there");
}

TEST(ChatReadBackTest, PicturesOfOneSourceInARowAreEachCounted) {
  TInputDocument input;
  // Qt joins neighbouring characters of equal format into one fragment, so these three pictures
  // are one fragment with three placeholder characters. Counting fragments would send a single
  // code.
  input.Picture(kFaces + "7.gif").Picture(kFaces + "7.gif").Picture(kFaces + "7.gif");
  EXPECT_EQ(input.Read(), "\\e107\\e107\\e107");
}

TEST(ChatReadBackTest, PicturesThatAreNoEmotionsAreLeftOut) {
  EXPECT_EQ(TInputDocument().Text("a").Picture(kFaces + "smile.gif").Text("b").Read(), "ab");
  EXPECT_EQ(TInputDocument().Text("a").Picture("/tmp/photo.png").Text("b").Read(), "ab");
  // Leaving out one picture must not swallow the emotion right behind it.
  EXPECT_EQ(TInputDocument().Text("a").Picture("/tmp/photo.png").Picture(kFaces + "4.gif").Read(),
            "a\\e104");
}

TEST(ChatReadBackTest, SourcesAreWrittenAsFileUrlsSoQuotesCannotEndThePicture) {
  TInputDocument input;
  input.Picture("/tmp/a\"b/emotions/9.gif");
  // The quote becomes %22 in the URL. Left as it is, it would close the src attribute and cut off
  // the folder and number that the grammar looks for.
  EXPECT_EQ(input.Body(), "<BODY><IMG src=\"file:///tmp/a%22b/emotions/9.gif\"></BODY>");
  EXPECT_EQ(input.Read(), "\\e109");
  EXPECT_EQ(TInputDocument().Picture("file:///c/VIPEmotions/15.gif").Read(), "\\E115");
}

TEST(ChatReadBackTest, OnlyTheFirstParagraphIsSent) {
  // The <p> starts a second text block, and the reading stops at the end of the first.
  EXPECT_EQ(TInputDocument().Html("first<p>second</p>").Read(), "first");
}

TEST(ChatReadBackTest, LineBreaksInsideAParagraphBecomeBlanks) {
  const QString lineBreak(QChar(0x2028));
  TInputDocument input;
  input.Text("one" + lineBreak + lineBreak + lineBreak + "two");
  // Each U+2028 becomes a <BR> and a comment, and each such pair reads back as one blank, so three
  // breaks give three blanks.
  EXPECT_EQ(input.Body(), "<BODY>one<BR><!--  --><BR><!--  --><BR><!--  -->two</BODY>");
  EXPECT_EQ(input.Read(), "one   two");
}

TEST(ChatReadBackTest, BlanksAndNoBreakSpacesAloneAreNoMessage) {
  EXPECT_EQ(TInputDocument().Text(QString("  ") + QChar(0xA0) + "  " + QChar(0xA0)).Read(),
            QString());
  EXPECT_EQ(TInputDocument().Read(), QString());
  // The no-break space between the letters is removed, not turned into a blank, while the ordinary
  // blanks go only because they stand at the ends.
  EXPECT_EQ(TInputDocument().Text(QString("  a") + QChar(0xA0) + "b  ").Read(), "ab");
}

// The grammar over bodies as a browser writes them.
TEST(ChatReadBackTest, GrammarOverBrowserBodies) {
  // The entity is removed in either letter case, and the blank between two pictures is kept.
  // Numbers have no upper limit here: 1000.gif gives 1000 + 100, while x1.gif is no number and
  // gives nothing.
  const std::pair<QString, QString> cases[] = {
      {"<BODY style=\"font:10pt\"><P>one</P><P>two</P></BODY>", "one"},
      {"<BODY>a&NBSP;b&nbsp;c</BODY>", "abc"},
      {"<BODY><IMG src=\"file:///C:/p/emotions/5.gif\"> <IMG "
       "src=\"file:///C:/p/VIPEmotions/123.gif\"></BODY>",
       "\\e105 \\E223"},
      {"<BODY><IMG src=\"file:///p/emotions/1000.gif\"></BODY>", "\\e1100"},
      {"<BODY><IMG src=\"file:///p/emotions/x1.gif\"></BODY>", ""},
      {"<BODY>  word  </BODY>", "word"},
  };
  for (const auto& [body, expected] : cases) {
    EXPECT_EQ(ChatTextFromBody(body), expected) << body.toStdString();
  }
}

TEST(ChatReadBackTest, LengthIsCountedBeforeTheFinalTrim) {
  // A lone line break is one blank long, yet sends nothing.
  EXPECT_EQ(NormaliseChatBody("<BODY><BR><!--  --></BODY>"), " ");
  EXPECT_EQ(ChatTextFromBody("<BODY><BR><!--  --></BODY>"), QString());
}

}  // namespace
