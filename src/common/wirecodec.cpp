/*
 * Reads and writes message fields at fixed offsets in a byte buffer. Every access goes through the
 * Field method of the reader or writer, which checks the range and hands out a pointer, or records
 * the failure and gives null. A failure is never cleared, so callers can handle all fields first
 * and ask Ok() once at the end.
 */
#include "common/wirecodec.h"

#include <QtEndian>
#include <cstring>

#include "common/gbk.h"

namespace wire {

namespace {
// Subtracting instead of adding offset and length keeps huge values from wrapping round. With size
// 8, offset 6 and length 4 the test is 4 <= 2, so the field does not fit.
bool Fits(size_t offset, size_t length, size_t size) {
  return offset <= size && length <= size - offset;
}
}  // namespace

// The identifier takes bytes 4 to 7, so a packet under 8 bytes gives nothing.
std::optional<int32_t> MessageIdentifier(const void* data, size_t size) {
  TWireReader reader(data, size);
  const int32_t identifier = reader.Int32(kIdentifierOffset);
  if (!reader.Ok()) return std::nullopt;
  return identifier;
}

// A null pointer counts as an empty buffer whatever size is passed, so every later read fails.
TWireReader::TWireReader(const void* data, size_t size)
    : FData(static_cast<const unsigned char*>(data)), FSize(data ? size : 0) {}

const unsigned char* TWireReader::Field(size_t offset, size_t length) {
  if (!FData || !Fits(offset, length, FSize)) {
    FOk = false;
    return nullptr;
  }
  return FData + offset;
}

int32_t TWireReader::Int32(size_t offset) {
  const unsigned char* field = Field(offset, 4);
  return field ? qFromLittleEndian<qint32>(field) : 0;
}

uint32_t TWireReader::UInt32(size_t offset) {
  const unsigned char* field = Field(offset, 4);
  return field ? qFromLittleEndian<quint32>(field) : 0;
}

int16_t TWireReader::Int16(size_t offset) {
  const unsigned char* field = Field(offset, 2);
  return field ? qFromLittleEndian<qint16>(field) : 0;
}

uint16_t TWireReader::UInt16(size_t offset) {
  const unsigned char* field = Field(offset, 2);
  return field ? qFromLittleEndian<quint16>(field) : 0;
}

uint32_t TWireReader::Ipv4(size_t offset) {
  const unsigned char* field = Field(offset, 4);
  return field ? qToBigEndian(qFromBigEndian<quint32>(field)) : 0;
}

// All n + 1 bytes must lie inside the buffer, even when the length byte announces a shorter text.
QString TWireReader::Text(size_t offset, size_t n) {
  const unsigned char* field = Field(offset, TextFieldSize(n));
  if (!field) return {};
  const size_t length = field[0];
  if (length > n) {
    FOk = false;
    return {};
  }
  return gbk::decode(
      QByteArray(reinterpret_cast<const char*>(field + 1), static_cast<qsizetype>(length)));
}

TWireWriter::TWireWriter(size_t size) : FBytes(static_cast<qsizetype>(size), '\0') {}

// A size below kHeaderSize gives a writer that has already failed, since the identifier has no
// room.
TWireWriter TWireWriter::Message(size_t size, int32_t identifier) {
  TWireWriter writer(size);
  writer.PutInt32(0, kLobbyServiceTag);
  writer.PutInt32(kIdentifierOffset, identifier);
  return writer;
}

unsigned char* TWireWriter::Field(size_t offset, size_t length) {
  if (!Fits(offset, length, static_cast<size_t>(FBytes.size()))) {
    FOk = false;
    return nullptr;
  }
  return reinterpret_cast<unsigned char*>(FBytes.data()) + offset;
}

void TWireWriter::PutInt32(size_t offset, int32_t value) {
  if (unsigned char* field = Field(offset, 4)) qToLittleEndian<qint32>(value, field);
}

void TWireWriter::PutUInt32(size_t offset, uint32_t value) {
  if (unsigned char* field = Field(offset, 4)) qToLittleEndian<quint32>(value, field);
}

void TWireWriter::PutInt16(size_t offset, int16_t value) {
  if (unsigned char* field = Field(offset, 2)) qToLittleEndian<qint16>(value, field);
}

void TWireWriter::PutUInt16(size_t offset, uint16_t value) {
  if (unsigned char* field = Field(offset, 2)) qToLittleEndian<quint16>(value, field);
}

void TWireWriter::PutIpv4(size_t offset, uint32_t ipNetworkOrder) {
  if (unsigned char* field = Field(offset, 4))
    qToBigEndian<quint32>(qFromBigEndian(ipNetworkOrder), field);
}

void TWireWriter::PutText(size_t offset, size_t n, const QString& text) {
  unsigned char* field = Field(offset, TextFieldSize(n));
  if (!field) return;
  // The length lives in one byte, so a field with n = 300 still takes at most 255 bytes of text.
  const size_t capacity = n < 255 ? n : 255;
  const QByteArray bytes = gbk::cutBytes(gbk::encode(text), static_cast<int>(capacity));
  // Clearing the whole field first keeps the tail of an earlier, longer text from remaining behind
  // a shorter one.
  std::memset(field, 0, TextFieldSize(n));
  field[0] = static_cast<unsigned char>(bytes.size());
  std::memcpy(field + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace wire
