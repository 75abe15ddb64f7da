#pragma once
// The wire form of the lobby and bank messages: packed little-endian fields
// at fixed offsets and length-prefixed texts. Every read and write is
// checked against the end of its buffer: a field that does not fit is
// never touched, and the reader or writer remembers the failure so that a
// whole message can be judged once at the end.
//
// Texts of type str[n] take n + 1 bytes: a length byte L (0..n), L bytes of
// GBK text, then unused bytes up to n. A text longer than n is cut to n
// bytes (never inside a double-byte character) when written; a length byte
// above n can only come from a garbled packet and fails the read.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace wire {

// The first field of every lobby and bank message. Written, never checked
// in replies.
inline constexpr int32_t kLobbyServiceTag = 8240;
// Offset of the message identifier the receivers dispatch on.
inline constexpr size_t kIdentifierOffset = 4;
// Bytes of the tag and the identifier.
inline constexpr size_t kHeaderSize = 8;

// Bytes a str[n] field takes.
constexpr size_t TextFieldSize(size_t n) { return n + 1; }

// The identifier of a message, or nothing when the packet is too short to
// hold one.
std::optional<int32_t> MessageIdentifier(const void* data, size_t size);

class TWireReader {
 public:
  // Data is not copied: it must outlive the reader.
  TWireReader(const void* data, size_t size);

  size_t Size() const { return FSize; }
  // False once any read did not fit or found a garbled text.
  bool Ok() const { return FOk; }

  // Each gives 0 (or the empty text) and fails the reader when the field
  // does not fit inside the buffer.
  int32_t Int32(size_t offset);
  uint32_t UInt32(size_t offset);
  int16_t Int16(size_t offset);
  uint16_t UInt16(size_t offset);
  // Four address bytes in network byte order, given as the value HostToIp
  // returns (the address bytes in memory order).
  uint32_t Ipv4(size_t offset);
  // A str[n] field at offset.
  QString Text(size_t offset, size_t n);

 private:
  const unsigned char* Field(size_t offset, size_t length);

  const unsigned char* FData;
  size_t FSize;
  bool FOk = true;
};

class TWireWriter {
 public:
  // A zeroed message of Size bytes.
  explicit TWireWriter(size_t size);
  // A zeroed message of Size bytes that starts with the service tag and
  // the identifier.
  static TWireWriter Message(size_t size, int32_t identifier);

  // False once any write did not fit; such a write changes nothing.
  bool Ok() const { return FOk; }
  const QByteArray& Bytes() const { return FBytes; }

  void PutInt32(size_t offset, int32_t value);
  void PutUInt32(size_t offset, uint32_t value);
  void PutInt16(size_t offset, int16_t value);
  void PutUInt16(size_t offset, uint16_t value);
  // The counterpart of TWireReader::Ipv4.
  void PutIpv4(size_t offset, uint32_t ipNetworkOrder);
  // A str[n] field at offset; the unused bytes are zero.
  void PutText(size_t offset, size_t n, const QString& text);

 private:
  unsigned char* Field(size_t offset, size_t length);

  QByteArray FBytes;
  bool FOk = true;
};

}  // namespace wire
