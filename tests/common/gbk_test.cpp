/*
 * Checks the conversion between QString and GBK bytes and the cutting of text to a byte limit. The
 * limits count bytes, not characters, and a cut gives up a character that does not fit whole.
 */
#include "common/gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, ChineseCharactersAreTwoBytesAndRoundTrip) {
  const QString text = QStringLiteral("房间abc");
  const QByteArray bytes = gbk::encode(text);
  EXPECT_EQ(bytes.size(), 7);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xB7);  // 房 is B7 BF in GBK
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xBF);
  EXPECT_EQ(gbk::decode(bytes), text);
  EXPECT_EQ(gbk::byteLength(QString(351, QChar(0x623F))), 702);
}

TEST(Gbk, CuttingNeverSplitsACharacter) {
  const QString text = QStringLiteral("a房间");  // 1 + 2 + 2 bytes
  struct Case {
    int max;
    QString expected;
  } cases[] = {
      {0, ""},   {1, "a"}, {2, "a"}, {3, QStringLiteral("a房")}, {4, QStringLiteral("a房")},
      {5, text}, {9, text}};
  for (const auto& c : cases) EXPECT_EQ(gbk::cut(text, c.max), c.expected) << c.max;
}

TEST(Gbk, UnmappableCharactersBecomeQuestionMarksAndBadBytesDoNotCrash) {
  EXPECT_EQ(gbk::encode(QString::fromUcs4(U"a\U0001F600b")), QByteArray("a?b"));
  const QString decoded = gbk::decode(QByteArray("\xB7", 1));  // a lone lead byte
  EXPECT_FALSE(decoded.isEmpty());
  // Reading ends at the zero byte or at the given length, whichever comes first.
  EXPECT_EQ(gbk::decodeZeroTerminated("ab\0cd", 5), QStringLiteral("ab"));
  EXPECT_EQ(gbk::decodeZeroTerminated("abcd", 2), QStringLiteral("ab"));
}

TEST(Gbk, TheFirstLeadByteStartsATwoByteCharacter) {
  // 丂 is 81 40, the first character of the code.
  const QString two = QString::fromUtf8("丂丂");
  ASSERT_EQ(gbk::encode(two), QByteArray("\x81\x40\x81\x40"));
  // Three bytes hold one whole character and a lone lead byte, which is dropped. The second byte,
  // 0x40, is also the ASCII '@', so character borders can only be found by reading from the start.
  EXPECT_EQ(gbk::cutBytes(QByteArray("\x81\x40\x81\x40"), 3), QByteArray("\x81\x40"));
  EXPECT_EQ(gbk::cut(two, 3), QString::fromUtf8("丂"));
  EXPECT_EQ(gbk::cut(two, 1), QString());
}
