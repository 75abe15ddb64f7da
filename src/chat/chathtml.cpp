/*
 * Converts and parses short texts without shared state, so the functions can be called in any
 * order. Only ReadNickLink builds on another one, taking its items from SplitDelimitedText.
 */
#include "chat/chathtml.h"

namespace {

// Blanks and control characters (everything up to the blank) separate
// items and are trimmed, as in the lists the links were always read with.
bool IsBlank(QChar c) { return c.unicode() <= ' '; }

const QString kLineBreakMark = QStringLiteral("<BR><!--  -->");

}  // namespace

QString ColorToHtml(quint32 color) {
  // Red sits in the low byte and moves to the top: 0xFFF8F2 splits into F2, F8 and FF and gives
  // "#F2F8FF". Padding to six digits keeps leading zeros.
  const quint32 red = color & 0xFF;
  const quint32 green = (color >> 8) & 0xFF;
  const quint32 blue = (color >> 16) & 0xFF;
  return QStringLiteral("#%1").arg((red << 16) | (green << 8) | blue, 6, 16, QChar('0')).toUpper();
}

QString RemoveLineBreakMarks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  QString result = text.mid(first, last - first);
  result.replace(kLineBreakMark, QStringLiteral(" "));
  return result;
}

QString EscapeChatText(const QString& text) {
  QString result = text;
  result.replace('<', QStringLiteral("&lt;"));
  result.replace('>', QStringLiteral("&gt;"));
  const qsizetype lineEnd = result.indexOf(QStringLiteral("\r\n"));
  if (lineEnd >= 0) result.truncate(lineEnd);
  return result;
}

QStringList SplitDelimitedText(const QString& text, QChar delimiter) {
  QStringList items;
  // A zero character ends the text, as it ends every text of the lines.
  const qsizetype end = text.indexOf(QChar(0)) >= 0 ? text.indexOf(QChar(0)) : text.size();
  qsizetype p = 0;
  auto skipBlanks = [&] {
    while (p < end && IsBlank(text[p])) ++p;
  };
  skipBlanks();
  // Each pass adds one item and then steps over at most one delimiter, so two in a row enclose an
  // empty item: "a::b" gives "a", "" and "b".
  while (p < end) {
    QString item;
    if (text[p] == '"') {
      ++p;
      // A quote without a closing partner runs to the end of the text.
      while (p < end) {
        if (text[p] == '"') {
          if (p + 1 < end && text[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      const qsizetype start = p;
      while (p < end && !IsBlank(text[p]) && text[p] != delimiter) ++p;
      item = text.mid(start, p - start);
    }
    items << item;
    skipBlanks();
    if (p < end && text[p] == delimiter) {
      // The loop ends after this delimiter, so the empty last item must be added here: "a:" gives
      // "a" and "".
      if (p + 1 == end) items << QString();
      ++p;
      skipBlanks();
    }
  }
  return items;
}

TNickLink ReadNickLink(const QString& href) {
  TNickLink link;
  if (!href.startsWith(QStringLiteral("id:"))) return link;
  link.IsNickLink = true;
  // "id:12:Tom" gives "id", "12" and "Tom". A missing or non-numeric second item leaves the ID at
  // 0, yet the link still counts as a nick link.
  const QStringList items = SplitDelimitedText(href, ':');
  bool ok = false;
  const int id = items.size() > 1 ? items[1].toInt(&ok, 10) : 0;
  link.ID = ok ? id : 0;
  if (items.size() > 2) {
    link.HasNick = true;
    link.Nick = items[2];
  }
  return link;
}
