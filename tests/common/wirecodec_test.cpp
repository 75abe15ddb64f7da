/*
 * Pins down the byte layout of the wire messages: little-endian integers, IPv4 addresses in
 * network order, and texts as a length byte followed by a fixed area of GBK bytes. Reader and
 * writer work at explicit offsets and report trouble through Ok(): a field that does not fit reads
 * as zero or an empty text, and a write that does not fit leaves the buffer as it was. A message
 * begins with a tag, and its identifier follows at offset 4.
 */
#include "common/wirecodec.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
// fromHex skips characters that are no hex digits, so the spaces in the texts below only group the
// fields.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(WireReader, ReadsLittleEndianFieldsAtTheirOffsets) {
  const QByteArray data = Hex("30200000 4e200000 feffffff 3412 fe ff");
  wire::TWireReader r(data.constData(), data.size());
  EXPECT_EQ(r.Int32(0), 8240);
  EXPECT_EQ(r.Int32(4), 8270);
  EXPECT_EQ(r.Int32(8), -2);
  EXPECT_EQ(r.UInt32(8), 0xFFFFFFFEu);
  EXPECT_EQ(r.UInt16(12), 0x1234);
  EXPECT_EQ(r.Int16(14), -2);
  EXPECT_EQ(r.UInt16(14), 0xFFFE);
  EXPECT_TRUE(r.Ok());
}

TEST(WireReader, AFieldThatCrossesTheEndIsNeverReadAndFailsTheReader) {
  // The bytes after the reader's end are there and non-zero: a reader that
  // looked past its size would return them.
  const QByteArray storage = Hex("0102030405060708 ffffffffffffffff");
  struct Case {
    const char* name;
    // SIZE_MAX - 1 plus a width of 4 wraps round to 2, so a check that adds the two and compares
    // with the size would let it through.
    size_t offset;
    int width;
  } cases[] = {{"int32 over the end", 6, 4},
               {"int16 over the end", 7, 2},
               {"at the end", 8, 2},
               {"far beyond", 1000, 4},
               {"offset overflows", SIZE_MAX - 1, 4}};
  for (const Case& c : cases) {
    wire::TWireReader r(storage.constData(), 8);
    const int64_t value = c.width == 4 ? int64_t{r.UInt32(c.offset)} : int64_t{r.UInt16(c.offset)};
    EXPECT_EQ(value, 0) << c.name;
    EXPECT_FALSE(r.Ok()) << c.name;
    // A str[3] takes 4 bytes with its length byte, so it crosses the end at each of these offsets
    // too.
    EXPECT_EQ(r.Text(c.offset, 3), QString()) << c.name;
  }
  wire::TWireReader exact(storage.constData(), 8);
  // Offset 4 plus 4 bytes ends exactly at 8, which is still inside.
  EXPECT_EQ(exact.UInt32(4), 0x08070605u);
  EXPECT_TRUE(exact.Ok());
}

TEST(WireReader, ANullBufferReadsNothing) {
  // The size claims 100 bytes, so the null pointer has to be noticed by itself.
  wire::TWireReader r(nullptr, 100);
  EXPECT_EQ(r.Int32(0), 0);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(wire::MessageIdentifier(nullptr, 100), std::nullopt);
}

TEST(WireReader, TextFieldsFollowTheLengthByte) {
  struct Case {
    const char* name;
    const char* field;  // hex of a str[4] field (5 bytes) and what follows
    QString text;
    bool ok;
  } cases[] = {
      {"empty", "00 41414141 42", "", true},
      {"shorter than the field", "02 6162 7a7a 42", "ab", true},
      {"fills the field", "04 61626364 42", "abcd", true},
      {"GBK text", "04 d6d0cec4 42", U("中文"), true},
      {"length above the field is garbled", "05 61626364 42", "", false},
      {"length byte of 255", "ff 61626364 42", "", false},
  };
  for (const Case& c : cases) {
    const QByteArray data = Hex(c.field);
    wire::TWireReader r(data.constData(), data.size());
    // A length of 5 would take in the byte 42, which lies behind the field. The reader then gives
    // no text at all instead of cutting it to 4.
    EXPECT_EQ(r.Text(0, 4), c.text) << c.name;
    EXPECT_EQ(r.Ok(), c.ok) << c.name;
  }
}

TEST(WireReader, ATextFieldMustFitWhole) {
  // The length byte says 1, but the field of str[4] would end past the data.
  const QByteArray data = Hex("01 61 00");
  wire::TWireReader r(data.constData(), data.size());
  EXPECT_EQ(r.Text(0, 4), QString());
  EXPECT_FALSE(r.Ok());
}

TEST(WireWriter, MessagesStartWithTheServiceTagAndTheIdentifier) {
  const wire::TWireWriter w = wire::TWireWriter::Message(12, 8397);
  // 8240 is 0x2030 and 8397 is 0x20CD, each stored with its low byte first; the remaining bytes
  // start as zero.
  EXPECT_EQ(w.Bytes(), Hex("30200000 cd200000 00000000"));
  // Held in a variable so that the pointer from constData() stays valid for the calls below.
  const QByteArray bytes = w.Bytes();
  EXPECT_EQ(wire::MessageIdentifier(bytes.constData(), bytes.size()), 8397);
  // The identifier takes bytes 4 to 7, so 7 bytes are one too few.
  EXPECT_EQ(wire::MessageIdentifier(bytes.constData(), 7), std::nullopt);
}

TEST(WireWriter, WritesLittleEndianFields) {
  wire::TWireWriter w(12);
  w.PutInt32(0, -2);
  w.PutUInt32(4, 0x01020304u);
  w.PutInt16(8, -3);
  w.PutUInt16(10, 0xABCD);
  EXPECT_TRUE(w.Ok());
  EXPECT_EQ(w.Bytes(), Hex("feffffff 04030201 fdff cdab"));
}

TEST(WireWriter, AddressesKeepTheirNetworkByteOrder) {
  // 10.1.2.3 as HostToIp gives it: the address bytes in memory order.
  const unsigned char address[4] = {10, 1, 2, 3};
  uint32_t networkOrder = 0;
  std::memcpy(&networkOrder, address, 4);
  wire::TWireWriter w(6);
  // Offset 1 leaves a byte on either side, which must stay zero.
  w.PutIpv4(1, networkOrder);
  EXPECT_EQ(w.Bytes(), Hex("00 0a010203 00"));
  const QByteArray bytes = w.Bytes();
  wire::TWireReader r(bytes.constData(), bytes.size());
  EXPECT_EQ(r.Ipv4(1), networkOrder);
}

TEST(WireWriter, TextsAreCutToTheFieldWithoutSplittingACharacter) {
  struct Case {
    const char* name;
    QString text;
    const char* field;  // hex of the str[4] field
  } cases[] = {
      {"short text, rest zero", "ab", "02 6162 0000"},
      {"exactly n", "abcd", "04 61626364"},
      {"longer than n", "abcdef", "04 61626364"},
      {"double-byte character at the cut", U("a中文"), "03 61d6d0 00"},
      {"empty", "", "00 00000000"},
  };
  for (const Case& c : cases) {
    wire::TWireWriter w(5);
    // "a中文" is 1 + 2 + 2 = 5 bytes in GBK. Cutting at 4 would halve the last character, so 3 bytes
    // are kept, the length byte says 3 and the fourth stays zero.
    w.PutText(0, 4, c.text);
    EXPECT_TRUE(w.Ok()) << c.name;
    EXPECT_EQ(w.Bytes().toHex(), Hex(c.field).toHex()) << c.name;
  }
}

TEST(WireWriter, RewritingATextClearsWhatTheLongerOneLeft) {
  wire::TWireWriter w(5);
  w.PutText(0, 4, "abcd");
  w.PutText(0, 4, "x");
  EXPECT_EQ(w.Bytes(), Hex("01 78 000000"));
}

TEST(WireWriter, AWriteThatDoesNotFitChangesNothing) {
  wire::TWireWriter w(6);
  w.PutUInt16(0, 0x0101);
  // Bytes 4 to 7 in a buffer of 6: not even the two that would fit are written.
  w.PutInt32(4, -1);
  // The field needs 5 bytes from offset 2 and would end at 7, although "abc" with its length byte
  // would fit.
  w.PutText(2, 4, "abc");
  // SIZE_MAX plus 2 wraps round to 1, which must not pass for an offset inside the buffer.
  w.PutUInt16(SIZE_MAX, 1);
  EXPECT_FALSE(w.Ok());
  EXPECT_EQ(w.Bytes(), Hex("0101 00000000"));
}

}  // namespace
