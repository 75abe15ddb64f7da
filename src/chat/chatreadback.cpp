/*
 * Writes a chat input's document out as body HTML and strips such HTML back to the text that is
 * sent. Writing goes from document to block to fragment; reading cuts out the body, then its first
 * paragraph, then turns pictures into codes and ends with the helpers of chathtml.h. The two
 * halves share nothing but the string, so the tags, the escapes and the picture ending that one
 * writes must stay exactly what the other searches for. Nothing is kept between calls.
 */
#include "chat/chatreadback.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include "chat/chathtml.h"

namespace {

const QString kLineBreakMark = QStringLiteral("<BR><!--  -->");
const QString kPictureEnd = QStringLiteral(".gif\">");

// A source that is already a file URL is just re-encoded; any other source is taken as a local
// path. Full encoding turns a blank in a path into "%20".
QString PictureUrl(const QString& source) {
  const QUrl url(source);
  if (url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0)
    return url.toString(QUrl::FullyEncoded);
  return QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded);
}

// Goes through the text once, character by character, so an entity just written is not escaped
// again: "<" gives "&lt;" and not "&amp;lt;".
QString EscapeText(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
      case '&':
        escaped += QStringLiteral("&amp;");
        break;
      case '<':
        escaped += QStringLiteral("&lt;");
        break;
      case '>':
        escaped += QStringLiteral("&gt;");
        break;
      case 0x00A0:
        escaped += QStringLiteral("&nbsp;");
        break;
      case 0x2028:  // a line break inside the paragraph
        escaped += kLineBreakMark;
        break;
      case 0xFFFC:  // an object that is no picture
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

QString FragmentHtml(const QTextFragment& fragment) {
  const QTextCharFormat format = fragment.charFormat();
  if (!format.isImageFormat()) return EscapeText(fragment.text());
  const QString url = PictureUrl(format.toImageFormat().name());
  // The test is case-sensitive, as is the search for kPictureEnd when the body is read back.
  if (!url.endsWith(QStringLiteral(".gif"))) return QString();
  // One fragment may hold several pictures of the same source.
  return QStringLiteral("<IMG src=\"%1\">").arg(url).repeated(fragment.length());
}

QString BlockHtml(const QTextBlock& block) {
  QString html;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    if (it.fragment().isValid()) html += FragmentHtml(it.fragment());
  }
  return html;
}

// Text from `from` to the first `close` after it; to the end
// when `close` is missing.
QString Between(const QString& text, qsizetype from, const QString& close) {
  const qsizetype end = text.indexOf(close, from);
  return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

// Skips to the ">" that ends the body tag, so attributes in the tag do no harm. Without "<BODY"
// the text up to the first ">" is cut all the same, and a text without ">" gives an empty result.
QString BodyContent(const QString& outerHtml) {
  QString t = outerHtml;
  const qsizetype body = t.indexOf(QStringLiteral("<BODY"));
  if (body >= 0) t = t.mid(body + 5);
  const qsizetype tagEnd = t.indexOf('>');
  if (tagEnd < 0) return QString();
  return Between(t, tagEnd + 1, QStringLiteral("</BODY>"));
}

// "<P>a</P><P>b</P>" gives "a". A document of one block is written without "<P>" and comes back
// whole.
QString FirstParagraph(const QString& content) {
  const qsizetype p = content.indexOf(QStringLiteral("<P>"));
  if (p < 0) return content;
  return Between(content, p + 3, QStringLiteral("</P>"));
}

// The picture number of a file name's last characters: the (at most) four
// characters before ".gif", after their first "/"; nothing when that is no
// decimal number.
int PictureNumber(const QString& beforeEnd) {
  // For a path ending in "emotions/7" the last four characters are "ns/7", which leaves "7";
  // "emotions/123" gives "/123" and so 123.
  QString digits = beforeEnd.right(4);
  const qsizetype slash = digits.indexOf('/');
  if (slash >= 0) digits = digits.mid(slash + 1);
  if (digits.isEmpty()) return -1;
  // Checked digit by digit because toInt would also take a sign. Four digits at most cannot
  // overflow.
  for (QChar c : digits) {
    if (c.unicode() < '0' || c.unicode() > '9') return -1;
  }
  return digits.toInt();
}

QString PicturesToCodes(QString t) {
  QString out;
  while (true) {
    const qsizetype img = t.indexOf(QStringLiteral("<IMG"));
    if (img < 0) break;
    out += t.left(img);
    t = t.mid(img + 4);
    const qsizetype end = t.indexOf(kPictureEnd);
    // An "<IMG" without the expected ending loses those four characters; what follows them stays
    // as text.
    if (end < 0) break;
    const QString picture = t.left(end);
    const int n = PictureNumber(picture);
    if (n >= 0) {
      out += picture.contains(QStringLiteral("VIPEmotions")) ? QStringLiteral("\\E")
                                                             : QStringLiteral("\\e");
      // Picture 7 becomes "\e107". Adding 100 keeps the number at three digits for pictures 0 to
      // 899, the width ExpandEmotionCodes reads.
      out += QString::number(n + 100);
    }
    t = t.mid(end + kPictureEnd.size());
  }
  return out + t;
}

// Everything up to U+0020 counts as blank, and so does an empty text; an ideographic space
// (U+3000) counts as text.
bool IsBlankText(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() > ' ') return false;
  }
  return true;
}

}  // namespace

QString ChatBodyOuterHtml(const QTextDocument& document) {
  QString content;
  const bool paragraphs = document.blockCount() > 1;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    content += paragraphs ? QStringLiteral("<P>") + BlockHtml(block) + QStringLiteral("</P>")
                          : BlockHtml(block);
  }
  return QStringLiteral("<BODY>") + content + QStringLiteral("</BODY>");
}

QString NormaliseChatBody(const QString& outerHtml) {
  QString t = FirstParagraph(BodyContent(outerHtml));
  t.remove(QStringLiteral("&nbsp;"), Qt::CaseInsensitive);
  t = PicturesToCodes(t);
  // Escaping has to come last: the earlier steps search for literal tags and marks, which escaped
  // brackets would hide.
  return EscapeChatText(RemoveLineBreakMarks(t));
}

QString ChatTextFromBody(const QString& outerHtml) {
  const QString text = NormaliseChatBody(outerHtml);
  return IsBlankText(text) ? QString() : text;
}
