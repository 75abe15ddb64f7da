/*
 * Escapes and shortens text for display and reads numbers strictly. The two number readers report
 * bad input differently: HexToInt throws, while ReadDecimal returns nothing.
 */
#include "common/textutil.h"

#include "common/gbk.h"

QString HtmlEscape(const QString& text) {
  QString escaped = text;
  escaped.replace('<', "&lt;").replace('>', "&gt;");
  const qsizetype lineEnd = escaped.indexOf("\r\n");
  if (lineEnd >= 0) escaped.truncate(lineEnd);
  return escaped;
}

QString ShortenText(const QString& text, int maxBytes) {
  const QByteArray bytes = gbk::encode(text);
  if (bytes.size() < maxBytes) return text;
  // A text of maxBytes or more bytes holds every position the walk reaches:
  // the walk stops before maxBytes - 2 + 1.
  qsizetype position = 0;
  // With maxBytes 10 the walk stops at 7 after single bytes, or at 8 after four double-byte
  // characters. With maxBytes of 3 or less it never starts, and only the dots remain.
  while (position < maxBytes - 3) {
    position += gbk::isLeadByte(static_cast<unsigned char>(bytes[position])) ? 2 : 1;
  }
  return gbk::decode(bytes.left(position)) + "...";
}

namespace {
int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  throw NotHexError();
}
}  // namespace

int HexToInt(const QString& text) {
  uint32_t value = 0;
  // Unsigned arithmetic makes the wrap well defined: "1A" is 1 * 16 + 10 = 26, and "FFFFFFFF"
  // comes back as -1.
  for (QChar c : text) value = value * 16 + static_cast<uint32_t>(HexDigit(c));
  return static_cast<int>(value);
}

std::optional<int> ReadDecimal(QStringView text) {
  if (text.isEmpty()) return std::nullopt;
  qsizetype i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  // Checked before toInt, which would accept surrounding blanks; toInt is then left to refuse
  // numbers beyond int.
  for (qsizetype k = i; k < text.size(); ++k) {
    if (text[k].unicode() < '0' || text[k].unicode() > '9') return std::nullopt;
  }
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok ? std::optional<int>(value) : std::nullopt;
}
