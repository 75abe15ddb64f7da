// Chat HTML from other users goes through the cleaner before any view shows
// it. Whatever arrives, cleaning must not crash, must be stable (cleaning
// its own output changes nothing) and must leave no script behind.
#include <cstdint>
#include <cstdlib>

#include "chat/htmlsanitizer.h"
#include "common/gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
  const THtmlSanitizer cleaner(QStringLiteral("/program/"));
  const QString html = gbk::decode(bytes);
  const QString clean = cleaner.Clean(html);
  if (cleaner.Clean(clean) != clean) std::abort();
  if (clean.contains(QLatin1String("<script"), Qt::CaseInsensitive)) std::abort();
  cleaner.PictureFiles(clean);
  QString copy = clean;
  ReleaseHtmlElement(copy, QStringLiteral("action_1"), TElementContent::PlainText);
  HtmlPlainText(clean);
  return 0;
}
