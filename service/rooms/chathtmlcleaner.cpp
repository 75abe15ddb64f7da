/*
 * Decodes chat HTML from GBK, runs it through one shared cleaner built on first use, and encodes
 * the result back.
 */
#include "service/rooms/chathtmlcleaner.h"

#include "common/gbk.h"
#include "common/htmlsanitizer.h"

namespace rooms {

std::string CleanChatHtml(const std::string& gbkHtml) {
  static const THtmlSanitizer cleaner{QString()};
  const QString html =
      gbk::decode(QByteArray(gbkHtml.data(), static_cast<qsizetype>(gbkHtml.size())));
  return gbk::encode(cleaner.Clean(html)).toStdString();
}

}  // namespace rooms
