// The engine records are byte layouts shared with the engine library: a
// field written through its accessor must land at its offset, and what the
// engine wrote there must read back.
#include "room/roomrecords.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <vector>

namespace {

// Takes a deep copy of the record's memory, padding included. Later changes to the record don't
// show in it, so a test has to call this again to see them.
template <typename Record>
QByteArray BytesOf(const Record& record) {
  return QByteArray(reinterpret_cast<const char*>(&record), sizeof(Record));
}

template <typename Record>
void Poke(Record& record, int offset, const QByteArray& bytes) {
  // The assertion leaves only this function and not the calling test, but it does so before the
  // copy, so a wrong offset never writes past the record.
  ASSERT_LE(offset + bytes.size(), int(sizeof(Record)));
  std::memcpy(reinterpret_cast<char*>(&record) + offset, bytes.constData(), bytes.size());
}

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

const QString kZhangSan = QString::fromUtf16(u"\u5f20\u4e09");  // GBK D5C5 C8FD

TEST(RoomSelfInfo, FieldsLandAtTheirOffsetsLittleEndian) {
  TRoomSelfInfo info{};
  // The braces zero the record, which is what lets the last checks claim that the gaps stayed
  // untouched.
  info.SetUserID(0x01020304);
  info.SetNickName("ab");
  info.SetFace(-2);
  info.SetPoints(0x11223344);
  info.SetCoins(-1000);
  info.SetRole(255);
  info.SetVipKind(1060);
  info.SetPrivateMic(3);
  info.SetIsMuted(true);

  const QByteArray b = BytesOf(info);
  EXPECT_EQ(b.mid(0, 4), Hex("04030201"));
  // A short string starts with its length in bytes, here 2, followed by the text.
  EXPECT_EQ(b.mid(4, 3), Hex("026162"));
  EXPECT_EQ(b.mid(104, 2), Hex("feff"));
  EXPECT_EQ(b.mid(106, 4), Hex("44332211"));
  // -1000 is FFFFFC18 in two's complement, stored from its lowest byte up.
  EXPECT_EQ(b.mid(110, 4), Hex("18fcffff"));
  EXPECT_EQ(b.mid(114, 2), Hex("ff00"));
  EXPECT_EQ(b.mid(116, 2), Hex("2404"));
  EXPECT_EQ(b.mid(142, 2), Hex("0300"));
  EXPECT_EQ(b.at(147), '\x01');
  // Nothing else was touched.
  EXPECT_EQ(b.mid(118, 24), QByteArray(24, '\0'));
  EXPECT_EQ(b.mid(144, 3), QByteArray(3, '\0'));
}

// Uses the same offsets as the test above but in the other direction, so a setter and getter that
// shared the same wrong offset would not pass both.
TEST(RoomSelfInfo, ReadsWhatTheEngineWrote) {
  TRoomSelfInfo info{};
  Poke(info, 0, Hex("39300000"));
  Poke(info, 4, Hex("04d5c5c8fd"));
  Poke(info, 104, Hex("0500"));
  Poke(info, 106, Hex("a0860100"));
  Poke(info, 110, Hex("ffffffff"));
  Poke(info, 114, Hex("1900"));
  Poke(info, 116, Hex("f203"));
  Poke(info, 142, Hex("ffff"));
  Poke(info, 147, Hex("07"));

  EXPECT_EQ(info.UserID(), 12345u);
  EXPECT_EQ(info.NickName(), kZhangSan);
  EXPECT_EQ(info.Face(), 5);
  EXPECT_EQ(info.Points(), 100000);
  EXPECT_EQ(info.Coins(), -1);
  EXPECT_EQ(info.Role(), 25);
  EXPECT_EQ(info.VipKind(), 1010);
  EXPECT_EQ(info.PrivateMic(), -1);
  EXPECT_TRUE(info.IsMuted());  // any non-zero byte
}

TEST(RoomUserInfo, FieldsAtTheirOffsetsAndOnlyTheRolesLowByteCounts) {
  TRoomUserInfo info{};
  info.SetNickName(kZhangSan);
  info.SetVipKind(2500);
  info.SetStarKind(2016);
  const QByteArray b = BytesOf(info);
  EXPECT_EQ(b.mid(4, 5), Hex("04d5c5c8fd"));
  EXPECT_EQ(b.mid(44, 2), Hex("c409"));
  EXPECT_EQ(b.mid(46, 2), Hex("e007"));

  Poke(info, 42, Hex("ea01"));  // 0x01EA: the engine left a high byte
  // Only EA, which is 234, may count. Read as a whole 0x01EA would be 490, above every role limit.
  // The neighbours at 44 and 46 must keep their values.
  EXPECT_EQ(info.Role(), 0xEA);
  EXPECT_EQ(info.VipKind(), 2500);
  EXPECT_EQ(info.StarKind(), 2016);
}

TEST(RoomInfo, FieldsLandAtTheirOffsets) {
  TRoomInfo info{};
  info.SetRoomName("Room");
  info.SetMasterID(7);
  // The ids 101 to 104 are 65 to 68 in hex, so each place can be recognised in the 16 bytes
  // checked below.
  for (int n = 1; n <= 4; ++n) info.SetDeputyID(n, 100 + n);
  info.SetHasPassword(true);
  info.SetPassword("pw");
  info.SetGiftSpeed(66);
  info.SetAllowDice(true);
  info.SetFreePrivateMic(true);
  info.SetAllowColorWord(true);
  info.SetAllowPrivateChat(true);
  info.SetShowEnterLeave(true);

  const QByteArray b = BytesOf(info);
  EXPECT_EQ(b.mid(4, 5), QByteArray("\x04Room"));
  // The name takes 51 bytes from offset 4, so this number starts at the odd offset 55. The record
  // has to stay packed; natural alignment would move this field and those after it.
  EXPECT_EQ(b.mid(55, 4), Hex("07000000"));
  EXPECT_EQ(b.mid(59, 16), Hex("65000000"
                               "66000000"
                               "67000000"
                               "68000000"));
  EXPECT_EQ(b.at(75), '\x01');
  EXPECT_EQ(b.mid(76, 3), QByteArray("\x02pw"));
  EXPECT_EQ(b.mid(116, 4), Hex("42000000"));
  // AllowDice, FreePublicMic, FreePrivateMic, RoomClosed, AllowColorWord,
  // AllowPublicChat, AllowPrivateChat, AllowRoomNotice, ShowEnterLeave.
  EXPECT_EQ(b.mid(121, 9), Hex("010001000100010001"));
  EXPECT_EQ(b.at(120), '\0');
  EXPECT_EQ(b.mid(130, 6), QByteArray(6, '\0'));
}

TEST(RoomInfo, DeputiesOutsideOneToFourAreNone) {
  TRoomInfo info{};
  // By the layout, place n lies at 59 + 4 * (n - 1). Unchecked, place 0 would overwrite the
  // master's id at 55 and place 5 the password flag at 75.
  info.SetDeputyID(0, 9);
  info.SetDeputyID(5, 9);
  EXPECT_EQ(BytesOf(info), BytesOf(TRoomInfo{}));
  EXPECT_EQ(info.DeputyID(0), 0u);
  EXPECT_EQ(info.DeputyID(5), 0u);
}

// The member pointers let one loop test each switch against all the others, which catches two
// accessors that share a byte.
TEST(RoomInfo, SwitchesReadBackIndependently) {
  using Getter = bool (TRoomInfo::*)() const;
  using Setter = void (TRoomInfo::*)(bool);
  struct Switch {
    int offset;
    Getter get;
    Setter set;
  };
  const std::vector<Switch> switches = {
      {75, &TRoomInfo::HasPassword, &TRoomInfo::SetHasPassword},
      {121, &TRoomInfo::AllowDice, &TRoomInfo::SetAllowDice},
      {122, &TRoomInfo::FreePublicMic, &TRoomInfo::SetFreePublicMic},
      {123, &TRoomInfo::FreePrivateMic, &TRoomInfo::SetFreePrivateMic},
      {124, &TRoomInfo::RoomClosed, &TRoomInfo::SetRoomClosed},
      {125, &TRoomInfo::AllowColorWord, &TRoomInfo::SetAllowColorWord},
      {126, &TRoomInfo::AllowPublicChat, &TRoomInfo::SetAllowPublicChat},
      {127, &TRoomInfo::AllowPrivateChat, &TRoomInfo::SetAllowPrivateChat},
      {128, &TRoomInfo::AllowRoomNotice, &TRoomInfo::SetAllowRoomNotice},
      {129, &TRoomInfo::ShowEnterLeave, &TRoomInfo::SetShowEnterLeave},
  };
  for (const Switch& sw : switches) {
    SCOPED_TRACE(sw.offset);
    TRoomInfo info{};
    // The value 2 stands for what an engine might write: anything but zero is on. Switching off
    // must then clear the whole byte, or the comparison at the end of the loop fails.
    Poke(info, sw.offset, Hex("02"));
    for (const Switch& other : switches) {
      EXPECT_EQ((info.*other.get)(), other.offset == sw.offset) << "switch at " << other.offset;
    }
    (info.*sw.set)(false);
    EXPECT_EQ(BytesOf(info), BytesOf(TRoomInfo{}));
  }
}

// The switches as one value, as the layers hand them on: each lands at its
// byte and comes back alone.
TEST(RoomInfo, SwitchesAsOneValueKeepTheirBytes) {
  for (const RoomSwitchRow& row : kRoomSwitchRows) {
    SCOPED_TRACE(row.key);
    RoomSwitches only;
    for (const RoomSwitchRow& other : kRoomSwitchRows) only.SetSwitch(other.id, other.id == row.id);
    TRoomInfo info{};
    info.SetSwitches(only);
    QByteArray expected(int(sizeof(TRoomInfo)), '\0');
    // The switch's id is its distance from offset 121, so the order of the ids is part of the
    // layout. Reordering them would move the bytes the engine reads.
    expected[121 + static_cast<int>(row.id)] = '\x01';
    EXPECT_EQ(BytesOf(info), expected);
    EXPECT_EQ(info.Switches(), only);
  }
}

// The short strings of every record follow one set of rules; the room name
// of TRoomInfo (50 bytes of text) and the password (33) show them.
TEST(ShortStringField, LengthZeroReadsEmptyWhateverFollows) {
  // The bytes 41 42 43 after the zero length would read as "ABC" if the text were taken up to a
  // terminator.
  TRoomInfo info{};
  Poke(info, 4, Hex("00414243"));
  EXPECT_EQ(info.RoomName(), QString());
}

TEST(ShortStringField, OverLongTextIsCutWithoutSplittingACharacter) {
  struct Case {
    QString text;
    int expectedLength;  // length byte written
  };
  const QString han = QString::fromUtf16(u"\u4e2d");  // two bytes in GBK
  const std::vector<Case> cases = {
      {QString(60, 'x'), 50},        // plain bytes: cut at the width
      {"x" + han.repeated(30), 49},  // 1 + 24*2 = 49, the 25th would end at 51
      {han.repeated(30), 50},        // 25 whole characters
      {QString(50, 'y'), 50},        // exactly full
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    TRoomInfo info{};
    // Set before the name, as a guard: it starts right behind the field, so a single byte too many
    // would change it.
    info.SetMasterID(0xAABBCCDD);
    info.SetRoomName(c.text);
    const QByteArray b = BytesOf(info);
    // The byte goes through unsigned char because a plain char may be signed and would turn
    // lengths above 127 negative.
    EXPECT_EQ(static_cast<unsigned char>(b.at(4)), c.expectedLength);
    EXPECT_EQ(info.RoomName(), c.text.left(info.RoomName().size()));
    EXPECT_FALSE(info.RoomName().contains(QChar::ReplacementCharacter));
    EXPECT_EQ(info.MasterID(), 0xAABBCCDDu) << "the cut text ran into the next field";
  }
}

TEST(ShortStringField, ShorterTextClearsTheLongerOneBefore) {
  TRoomInfo info{};
  info.SetPassword("longpassword");
  info.SetPassword("ab");
  // The field has 34 bytes: 1 for the length, 2 for the text and 31 that must be zero again, so
  // nothing of the longer password stays in the record.
  EXPECT_EQ(BytesOf(info).mid(76, 34), QByteArray("\x02"
                                                  "ab") +
                                           QByteArray(31, '\0'));
  EXPECT_EQ(info.Password(), "ab");
}

TEST(ShortStringField, LengthByteBeyondTheFieldReadsOnlyTheField) {
  TRoomInfo info{};
  // The room name field is 51 bytes (length + 50); the engine claims 200.
  QByteArray field(51, 'n');
  field[0] = char(200);
  Poke(info, 4, field);
  // Reading on by the claimed length of 200 would append these letters to the name, so an overrun
  // is visible.
  info.SetMasterID(0x41414141);  // "AAAA" right after the field
  EXPECT_EQ(info.RoomName(), QString(50, 'n'));

  // A lying length over whole characters reads them all...
  Poke(info, 4, QByteArray(1, char(255)) + Hex("d5c5").repeated(25));
  EXPECT_EQ(info.RoomName(), QString::fromUtf16(u"\u5f20").repeated(25));
  // ...and drops a lead byte whose second byte lies beyond the field.
  QByteArray halfField = QByteArray(1, char(255)) + QByteArray(49, 'a') + Hex("d5");
  Poke(info, 4, halfField);
  // The lead byte D5 is the 50th byte of text, and 41 from the master's id follows it. GBK accepts
  // that pair, so a reader going one byte too far would produce a character that was never sent.
  EXPECT_EQ(info.RoomName(), QString(49, 'a'));
}

TEST(RoomTexts, FourTextsAtTheirOffsetsEachZeroTerminated) {
  TRoomTexts texts{};
  texts.SetWelcome("w");
  texts.SetNotice1(kZhangSan);
  texts.SetNotice2("two");
  texts.SetNotice3("three");
  const QByteArray b = BytesOf(texts);
  // The size is given because the expected bytes contain a zero, where a plain C string would end.
  EXPECT_EQ(b.mid(0, 2), QByteArray("w\0", 2));
  EXPECT_EQ(b.mid(501, 5), Hex("d5c5c8fd00"));
  EXPECT_EQ(b.mid(1002, 4), QByteArray("two\0", 4));
  EXPECT_EQ(b.mid(1503, 6), QByteArray("three\0", 6));
  EXPECT_EQ(texts.Notice1(), kZhangSan);
}

TEST(RoomTexts, TextsAreCutAt500BytesWithoutSplitting) {
  TRoomTexts texts{};
  // The following text is written first, so a cut that came too late would damage it.
  texts.SetNotice2("next");
  texts.SetNotice1("a" + QString::fromUtf16(u"\u4e2d").repeated(300));
  const QByteArray b = BytesOf(texts);
  // 1 + 249 * 2 = 499 bytes; the 250th character would end at 501.
  EXPECT_EQ(gbk::byteLength(texts.Notice1()), 499);
  EXPECT_EQ(b.at(501 + 499), '\0');
  EXPECT_EQ(texts.Notice2(), "next");

  texts.SetNotice3(QString(700, 'q'));
  EXPECT_EQ(texts.Notice3(), QString(500, 'q'));
  // Four fields of 501 bytes make 2004, each with 500 for text and one for the closing zero. The
  // bytes were copied before Notice3 was set, but their number is the record's fixed size.
  EXPECT_EQ(b.size(), 2004);
}

TEST(RoomTexts, TextWithoutItsZeroStopsAtTheFieldEnd) {
  TRoomTexts texts{};
  // Fills the field to its last byte and leaves no zero in it. The reader must stop after 501
  // bytes by itself, or it would run on into "n1".
  std::memset(texts.FWelcome, 'w', sizeof texts.FWelcome);
  texts.SetNotice1("n1");
  EXPECT_EQ(texts.Welcome(), QString(501, 'w'));
  EXPECT_EQ(texts.Notice1(), "n1");
}

}  // namespace
