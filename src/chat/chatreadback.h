#pragma once
// Reading a chat input back as the text that is sent: the input's document
// is written out the way a browser serialises a body (upper-case tag names,
// picture sources as file URLs, the line-break mark "<BR><!--  -->" for a
// line break inside a paragraph), and that text is stripped down by one
// grammar: first paragraph only, no "&nbsp;", emotion pictures back to their
// codes "\e"/"\E" + (number + 100), line-break marks to blanks, angle
// brackets escaped.

#include <QString>

class QTextDocument;

// The body of the document: "<BODY>" + content + "</BODY>". More than one
// paragraph is written as "<P>...</P>" each. Text is escaped (&amp; &lt;
// &gt;, a no-break space as "&nbsp;"); pictures whose source is a ".gif"
// file become <IMG src="file:///..."> with the source as a file URL; other
// pictures and objects are left out (they are not emotions and cannot be
// sent).
QString ChatBodyOuterHtml(const QTextDocument& document);

// The grammar over such a body, without the final trim: what the length of
// a message is counted on. A picture whose file name is no number is
// skipped.
QString NormaliseChatBody(const QString& outerHtml);

// NormaliseChatBody, or empty when only blanks and control characters
// remain: the message that is sent.
QString ChatTextFromBody(const QString& outerHtml);
