#pragma once
// Small text functions of the chat HTML: colours as HTML colour texts, the
// input's line-break marks, escaping of typed text, and the nickname links
// ("id:" + ID + ":" + nickname) the chat lines carry.

#include <QString>
#include <QStringList>

// "#RRGGBB" (upper-case hexadecimal digits) of a TColor ($00BBGGRR); only
// the low 24 bits count, system colour values are not resolved.
QString ColorToHtml(quint32 color);

// Trims blanks and control characters at both ends, then turns every
// line-break mark "<BR><!--  -->" into one blank.
QString RemoveLineBreakMarks(const QString& text);

// "<" and ">" escaped; everything from the first CR LF on is cut off.
QString EscapeChatText(const QString& text);

// Splits a text at the delimiter the way delimited lists are read: blanks
// and control characters also separate items and are skipped around them,
// an item that starts with a double quote is read up to its closing quote
// (a doubled quote inside stands for one), and a delimiter at the very end
// adds an empty last item.
QStringList SplitDelimitedText(const QString& text, QChar delimiter);

// What a right click on a link reads from its target.
struct TNickLink {
  bool IsNickLink = false;  // the target begins with "id:"
  bool HasNick = false;     // the target has a third item (the nickname)
  int ID = 0;               // item 1 as a decimal number, 0 when it is none
  QString Nick;             // item 2 (the first word of the nickname)
};
TNickLink ReadNickLink(const QString& href);
