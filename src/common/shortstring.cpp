/*
 * Converts between QString and length-prefixed GBK fields. Both directions limit the length to the
 * field's capacity and keep double-byte characters whole.
 */
#include "common/shortstring.h"

#include <algorithm>
#include <cstring>

#include "common/gbk.h"

namespace shortstring {

namespace {
// Length of the longest prefix of data[0..length) that ends on a whole
// character.
int WholeCharacters(const unsigned char* data, int length) {
  int pos = 0;
  while (pos < length) {
    const int step = gbk::isLeadByte(data[pos]) ? 2 : 1;
    if (pos + step > length) break;
    pos += step;
  }
  return pos;
}
}  // namespace

QString Read(const unsigned char* field, int width) {
  if (!field || width < 2) return {};
  const int stored = std::min<int>(field[0], Capacity(width));
  // Only an oversized length byte needs the walk. With width 4 and a length byte of 5, 3 bytes are
  // available; two double-byte characters would end in half of one, so 2 are read.
  const int length = stored < field[0] ? WholeCharacters(field + 1, stored) : stored;
  return gbk::decode(QByteArray(reinterpret_cast<const char*>(field + 1), length));
}

void Write(unsigned char* field, int width, const QString& text) {
  if (!field || width < 1) return;
  // Zeroing first leaves a valid empty field when there is no text to store.
  std::memset(field, 0, static_cast<size_t>(width));
  const QByteArray bytes = gbk::cutBytes(gbk::encode(text), Capacity(width));
  if (bytes.isEmpty()) return;
  field[0] = static_cast<unsigned char>(bytes.size());
  std::memcpy(field + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace shortstring
