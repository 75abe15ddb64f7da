/*
 * Pins down the text form that EncryptText writes and DecryptText reads: the plain length as eight
 * bytes, low byte first, then the AES blocks in ECB mode, all in hex digits. Published vectors fix
 * the cipher itself; the other tests cover zero padding, output sizes, the way back and the errors
 * for damaged input.
 */
#include "common/cipher.h"

#include <gtest/gtest.h>

#include "common/textutil.h"

namespace {

QByteArray Hex(const char* digits) { return QByteArray::fromHex(digits); }

// The example vectors of FIPS-197, appendix C.
const QByteArray kPlain = Hex("00112233445566778899aabbccddeeff");
// The vectors for the shorter sizes use the first 16 and 24 bytes of this same key, which is why
// the test can cut it with left().
const QByteArray kKey256 = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

TEST(EncryptText, IsTheLengthFollowedByAesEcbBlocks) {
  struct Case {
    AesKeySize size;
    int keyBytes;
    const char* block;
  };
  const Case cases[] = {
      {AesKeySize::Bits128, 16, "69AB6CAA16042C634139F9256B9CD6D8"},
      {AesKeySize::Bits192, 24, "DD9A5D506806ABE4A3A8DA663FCAD2FE"},
      {AesKeySize::Bits256, 32, "8E2818FEDB7C0291CF201039CC505E11"},
  };
  for (const Case& c : cases) {
    // Sixteen plain bytes are 0x10, and with the low byte first the length reads 10 followed by
    // seven zero bytes.
    const QString expected = QString("1000000000000000") + c.block;
    EXPECT_EQ(EncryptText(kPlain, kKey256.left(c.keyBytes), c.size), expected);
    // A longer key is cut to the size.
    EXPECT_EQ(EncryptText(kPlain, kKey256, c.size), expected);
    // Each block on its own: the same block twice gives the same cipher twice.
    EXPECT_EQ(EncryptText(kPlain + kPlain, kKey256, c.size),
              QString("2000000000000000") + c.block + c.block);
  }
}

TEST(EncryptText, ShortKeysArePaddedWithZerosAndShortBlocksToo) {
  // Made with `openssl enc -aes-128-ecb -nopad` over "secret" and ten zeros,
  // key "Qzk" and thirteen zeros.
  EXPECT_EQ(EncryptText("secret", "Qzk"), "067CA3C1474D2633AA8F7897120AAB03367AA24C547E8171");
  const QByteArray key = "abc";
  EXPECT_EQ(EncryptText("secret", key), EncryptText("secret", key + QByteArray(13, '\0')));
  const QString text = EncryptText("secret", key);
  const QString padded = EncryptText(QByteArray("secret") + QByteArray(10, '\0'), key);
  EXPECT_EQ(text.left(16), "0600000000000000");
  // The length parts differ, 6 against 16, so only what follows the first 16 digits can be
  // compared.
  EXPECT_EQ(text.mid(16), padded.mid(16));
  EXPECT_NE(EncryptText("secret", "abd"), text);
}

TEST(EncryptText, SizesOfTheOutput) {
  EXPECT_EQ(EncryptText("", "key"), "0000000000000000");
  // A full block gets no extra padding block: 16 bytes give 32 digits after the length, and 17
  // bytes need a second block and give 64.
  EXPECT_EQ(EncryptText(QByteArray(16, 'x'), "key").size(), 16 + 32);
  EXPECT_EQ(EncryptText(QByteArray(17, 'x'), "key").size(), 16 + 64);
  const QString hex = EncryptText(QByteArray(300, 'x'), "key");
  // 300 is 0x012C, written low byte first as 2C 01.
  EXPECT_TRUE(hex.startsWith("2C01000000000000"));
  EXPECT_EQ(hex, hex.toUpper());
}

TEST(DecryptText, GivesBackThePlainBytesWithTheirPadding) {
  const QByteArray plain = "\xC3\xDC\xC2\xEB password";  // GBK bytes are kept as they are
  for (AesKeySize size : {AesKeySize::Bits128, AesKeySize::Bits192, AesKeySize::Bits256}) {
    const QByteArray back = DecryptText(EncryptText(plain, "Qzk", size), "Qzk", size);
    // The 13 plain bytes come back with three zeros: the stored length is not used to cut the
    // padding off.
    EXPECT_EQ(back, plain + QByteArray(16 - plain.size(), '\0'));
  }
  // Lower-case hex digits are accepted, although EncryptText writes upper-case ones.
  EXPECT_EQ(DecryptText(QString("1000000000000000") + "69c4e0d86a7b0430d8cdb78070b4c55a",
                        kKey256.left(16)),
            kPlain);
  EXPECT_EQ(DecryptText("0000000000000000", "key"), QByteArray());
  EXPECT_EQ(DecryptText("", "key"), QByteArray());
  // Another key gives other bytes, not an error.
  EXPECT_NE(DecryptText(EncryptText("secret", "abc"), "abd").left(6), QByteArray("secret"));
}

TEST(DecryptText, RejectsBrokenTexts) {
  const QString whole = EncryptText("secret", "key");
  // In order: a block one byte short, two texts too short for the eight-byte length, a surplus
  // byte, and an odd number of digits.
  for (const QString& bad : {whole.left(whole.size() - 2), QString("00"), QString("00000000000000"),
                             whole + "00", whole + "0"}) {
    try {
      DecryptText(bad, "key");
      ADD_FAILURE() << bad.toStdString() << " was decrypted";
    } catch (const CipherError& e) {
      EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
    }
  }
  EXPECT_THROW(DecryptText(QString(whole).replace(20, 1, 'g'), "key"), NotHexError);
  // The added x also makes the number of digits odd, like the added 0 above, but the wrong
  // character is reported first.
  EXPECT_THROW(DecryptText(whole + "x", "key"), NotHexError);
}

}  // namespace
