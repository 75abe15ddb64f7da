// Chat HTML from other users goes through the cleaner before any view shows
// it. Whatever arrives, cleaning must not crash, must be stable (cleaning
// its own output changes nothing) and must leave no script behind: every
// '<' it lets through opens a tag of the allow-list, an end tag of one or
// a comment.
#include <cstdint>
#include <cstdlib>

#include <QRegularExpression>

#include "common/gbk.h"
#include "common/htmlsanitizer.h"

namespace {

bool EveryAngleOpensAllowedMarkup(const QString& clean) {
  static const QRegularExpression allowed(
      QStringLiteral(
          "^<(!--|/?(font|a|img|br|hr|table|tr|td|th|b|i|u|s|strike|strong|em|small|big|sub|sup|"
          "span|div|p|center|blockquote|pre|code|tt|nobr|ul|ol|li|thead|tbody|tfoot|h[1-6]|wbr|"
          "cite|"
          "q)[\\s/>])"),
      QRegularExpression::CaseInsensitiveOption);
  for (qsizetype at = clean.indexOf('<'); at >= 0; at = clean.indexOf('<', at + 1)) {
    if (!allowed.match(QStringView(clean).mid(at, 16)).hasMatch()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const THtmlSanitizer cleaner(QStringLiteral("/program/"));
  const QString html = gbk::decode(bytes);
  const QString clean = cleaner.Clean(html);
  if (cleaner.Clean(clean) != clean) std::abort();
  if (clean.contains(QLatin1String("<script"), Qt::CaseInsensitive)) std::abort();
  if (!EveryAngleOpensAllowedMarkup(clean)) std::abort();
  cleaner.PictureFiles(clean);
  QString copy = clean;
  ReleaseHtmlElement(copy, QStringLiteral("action_1"), TElementContent::PlainText);
  HtmlPlainText(clean);
  return 0;
}
