/*
 * Converts between QString and GBK bytes with one ICU converter per thread. encode and decode
 * reset that converter, convert, and repeat with a larger buffer when the first was too small; the
 * other functions build on these two. Without a converter both fall back to Latin-1, and a failed
 * conversion gives an empty result.
 */
#include "common/gbk.h"

#include <unicode/ucnv.h>

#include <memory>

namespace gbk {
namespace {

// One converter per thread: ICU converters keep state and are not
// thread-safe, and the directory and catalogue threads decode too.
struct ConverterDeleter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

UConverter* converter() {
  thread_local std::unique_ptr<UConverter, ConverterDeleter> conv = [] {
    UErrorCode err = U_ZERO_ERROR;
    UConverter* c = ucnv_open("GBK", &err);
    if (U_FAILURE(err)) return std::unique_ptr<UConverter, ConverterDeleter>();
    ucnv_setSubstChars(c, "?", 1, &err);
    return std::unique_ptr<UConverter, ConverterDeleter>(c);
  }();
  return conv.get();
}

}  // namespace

QByteArray encode(const QString& text) {
  if (text.isEmpty()) return {};
  UConverter* c = converter();
  if (!c) return text.toLatin1();
  ucnv_reset(c);
  const auto* src = reinterpret_cast<const UChar*>(text.utf16());
  // GBK needs at most two bytes for a UTF-16 unit, so the second attempt below is a reserve.
  QByteArray out(text.size() * 2 + 8, Qt::Uninitialized);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(c, out.data(), out.size(), src, text.size(), &err);
  // On overflow ICU still reports the full length, so n + 1 also has room for the terminator.
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.resize(n + 1);
    // ICU calls return at once when handed a failure code, so it must be cleared before the retry.
    err = U_ZERO_ERROR;
    ucnv_reset(c);
    n = ucnv_fromUChars(c, out.data(), out.size(), src, text.size(), &err);
  }
  if (U_FAILURE(err)) return {};
  out.resize(n);
  return out;
}

QString decode(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  UConverter* c = converter();
  if (!c) return QString::fromLatin1(bytes);
  ucnv_reset(c);
  QString out(bytes.size() + 1, Qt::Uninitialized);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), out.size(), bytes.constData(),
                            bytes.size(), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR || err == U_STRING_NOT_TERMINATED_WARNING) {
    out.resize(n + 1);
    err = U_ZERO_ERROR;
    ucnv_reset(c);
    n = ucnv_toUChars(c, reinterpret_cast<UChar*>(out.data()), out.size(), bytes.constData(),
                      bytes.size(), &err);
  }
  if (U_FAILURE(err)) return {};
  out.resize(n);
  return out;
}

// maxBytes bounds the search, so a field filled to its end needs no zero byte.
QString decodeZeroTerminated(const char* data, int maxBytes) {
  if (!data || maxBytes <= 0) return {};
  int len = 0;
  while (len < maxBytes && data[len] != '\0') ++len;
  return decode(QByteArray(data, len));
}

int byteLength(const QString& text) { return encode(text).size(); }

QByteArray cutBytes(const QByteArray& bytes, int maxBytes) {
  if (maxBytes <= 0) return {};
  if (bytes.size() <= maxBytes) return bytes;
  int pos = 0;
  while (pos < bytes.size()) {
    // Walks from the start because a trail byte can look like a lead byte. With "A" and one
    // double-byte character, maxBytes 2 gives 1 byte: 1 + 2 exceeds the limit.
    const int step = isLeadByte(static_cast<unsigned char>(bytes[pos])) ? 2 : 1;
    if (pos + step > maxBytes) break;
    pos += step;
  }
  return bytes.left(pos);
}

QString cut(const QString& text, int maxBytes) { return decode(cutBytes(encode(text), maxBytes)); }

}  // namespace gbk
