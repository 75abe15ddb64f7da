/*
 * Turns raw request text into checked values. The functions hold no state and report a refusal
 * through an empty optional or false. IsCleanText comes before GbkLength wherever the text is from
 * outside.
 */
#include "service/web/webinput.h"

#include <QString>

#include "common/gbk.h"

namespace web {

std::string Field(const Fields& fields, const std::string& name) {
  const auto found = fields.find(name);
  return found == fields.end() ? std::string() : found->second;
}

std::optional<int64_t> ParseNumber(std::string_view text, int64_t max) {
  // Ten digits reach at most 9999999999, so the int64_t cannot overflow before the comparison with
  // max. Leading zeros count as digits: "007" gives 7.
  if (text.empty() || text.size() > 10) return {};
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return {};
    value = value * 10 + (c - '0');
  }
  if (value > max) return {};
  return value;
}

bool IsCleanText(std::string_view utf8) {
  const QByteArray bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
  const QString text = QString::fromUtf8(bytes);
  // Decoding replaces broken bytes with U+FFFD, so encoding again gives different bytes.
  if (text.toUtf8() != bytes) return false;  // not valid UTF-8
  for (const QChar c : text) {
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
        c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
      return false;
  }
  // A character GBK lacks does not survive the round trip.
  return gbk::decode(gbk::encode(text)) == text;
}

int GbkLength(std::string_view utf8) {
  return gbk::byteLength(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace web
