#pragma once
// The one module through which text crosses a byte boundary: files, wire
// records, engine texts and every length limit count GBK bytes, never
// QString characters.

#include <QByteArray>
#include <QString>

namespace gbk {

// Characters GBK cannot hold become '?'.
QByteArray encode(const QString& text);
// Undecodable bytes become U+FFFD; decoding stops at nothing (embedded
// zeros are kept), callers cut at a terminator themselves.
QString decode(const QByteArray& bytes);
// Decodes up to the first zero byte (zero-terminated record fields).
QString decodeZeroTerminated(const char* data, int maxBytes);

int byteLength(const QString& text);

// A lead byte of a double-byte character.
constexpr bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// The longest prefix of at most maxBytes bytes that splits no character.
QByteArray cutBytes(const QByteArray& bytes, int maxBytes);
QString cut(const QString& text, int maxBytes);

}  // namespace gbk
