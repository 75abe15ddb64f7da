/*
 * Checks the lobby packets byte by byte. A typical test fills a message, compares Encode with a
 * buffer laid out by hand, then decodes such a buffer and compares the fields. The buffers use
 * literal offsets, so an encoder and a decoder that share the same wrong offset cannot pass by
 * agreeing with each other. Gaps filled with 0xEE show whether a decoder depends on reserved
 * bytes. The last tests cover packets that are too long, texts longer than their fields, and the
 * parsing of decimal numbers.
 */
#include "common/lobbymessages.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstdint>
#include <cstring>

#include "common/gbk.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
// fromHex skips characters that are not hex digits, so spaces can separate the fields in the
// expected bytes.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

uint32_t NetworkOrder(unsigned char a, unsigned char b, unsigned char c, unsigned char d) {
  const unsigned char bytes[4] = {a, b, c, d};
  uint32_t value = 0;
  std::memcpy(&value, bytes, 4);
  return value;
}

// A message laid out by hand, byte by byte, at the offsets of its layout.
class Layout {
 public:
  // Filler 0 suits the expected output of an encoder, which zeroes its gaps; another filler marks
  // bytes that a decoder must not use.
  explicit Layout(int size, char filler = 0) : FBytes(size, filler) {}
  // Writes the lowest byte first: 8240 is 0x2030 and becomes 30 20 00 00. The unsigned cast gives
  // negative numbers their two's complement bytes, so -7 in four bytes is f9 ff ff ff. Taking
  // int64_t lets a value such as 0xA1B2C3D4 pass through I32 unharmed.
  Layout& Le(int offset, int64_t value, int width) {
    for (int i = 0; i < width; ++i)
      FBytes[offset + i] = static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    return *this;
  }
  Layout& I32(int offset, int64_t value) { return Le(offset, value, 4); }
  Layout& I16(int offset, int64_t value) { return Le(offset, value, 2); }
  // As many bytes go out as come in, so the fields behind this one keep their offsets.
  Layout& Raw(int offset, const QByteArray& bytes) {
    FBytes.replace(offset, bytes.size(), bytes);
    return *this;
  }
  // Length byte, then the bytes; what follows in the field stays as it was.
  Layout& Str(int offset, const QByteArray& bytes) {
    // The length counts encoded bytes, not characters: 帐号abc is five characters but seven bytes in
    // GBK.
    FBytes[offset] = static_cast<char>(bytes.size());
    return Raw(offset + 1, bytes);
  }
  const QByteArray& Bytes() const { return FBytes; }

 private:
  QByteArray FBytes;
};

template <typename Message>
std::optional<Message> DecodeBytes(const QByteArray& bytes) {
  return Message::Decode(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Every prefix shorter than the layout is ignored; the decoder gets exactly
// the prefix's bytes in a buffer of their own, so any read past them would
// show under the address sanitizer of the fuzz build.
template <typename Message>
void ExpectShortPacketsIgnored(const QByteArray& whole) {
  for (int size = 0; size < static_cast<int>(Message::kSize); ++size) {
    const QByteArray prefix(whole.constData(), size);
    EXPECT_EQ(DecodeBytes<Message>(prefix), std::nullopt) << "size " << size;
  }
  // A packet of exactly kSize bytes must be accepted, which fixes the limit from the other side.
  EXPECT_NE(DecodeBytes<Message>(whole.left(Message::kSize)), std::nullopt);
}

TEST(LobbyHello, HasItsEighteenBytes) {
  TLobbyHello hello;
  hello.ServerIp = NetworkOrder(10, 0, 0, 7);
  hello.ServerPort = 7400;
  hello.UserNumber = 12345;
  // Port 7400 is 0x1CE8 and is sent as e8 1c, and 12345 is 0x3039, sent as 39 30 00 00. The
  // address is the one field that keeps network order.
  const QByteArray expected = Hex("30200000 31200000 0a000007 e81c 39300000");
  EXPECT_EQ(hello.Encode().toHex(' '), expected.toHex(' '));

  const auto decoded = DecodeBytes<TLobbyHello>(expected);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->ServerIp, hello.ServerIp);
  EXPECT_EQ(decoded->ServerPort, 7400);
  EXPECT_EQ(decoded->UserNumber, 12345);
  ExpectShortPacketsIgnored<TLobbyHello>(expected);
}

TEST(LobbyWelcome, ReadsTheRequiredVersionAtOffset26) {
  // Bytes the program does not read carry junk.
  const QByteArray bytes =
      Layout(30, '\xEE').I32(0, 8240).I32(4, 8242).I32(18, -7).I32(26, 0x01000001).Bytes();
  const auto welcome = DecodeBytes<TLobbyWelcome>(bytes);
  ASSERT_TRUE(welcome);
  EXPECT_EQ(welcome->RequiredVersion, 0x01000001u);
  EXPECT_EQ(welcome->SessionValue, -7);

  // The decoder was given junk in the gaps, but the encoder has to fill them with zeros, so this
  // comparison uses a fresh layout without filler.
  TLobbyWelcome written;
  written.SessionValue = -7;
  written.RequiredVersion = 0x01000001;
  EXPECT_EQ(
      written.Encode().toHex(' '),
      Layout(30).I32(0, 8240).I32(4, 8242).I32(18, -7).I32(26, 0x01000001).Bytes().toHex(' '));
  ExpectShortPacketsIgnored<TLobbyWelcome>(bytes);
}

TEST(LoginRequest, HasItsLayoutOf153Bytes) {
  TLoginRequest request;
  // Number and name are both set so that both fields show in the bytes; ForAccount fills only one
  // of the two.
  request.LoginKind = kLoginByName;
  request.UserNumber = -5;
  request.AccountName = U("帐号abc");
  request.TickCount = 0xA1B2C3D4;
  request.PasswordDigest = "0123456789abcdef0123456789abcdef";
  request.Password = "secret";
  request.MacAddress = "00-11-22-33-44-55";

  const QByteArray expected = Layout(153)
                                  .I32(0, 8240)
                                  .I32(4, 8253)
                                  .I16(24, 1)
                                  .I32(26, -5)
                                  .Str(30, gbk::encode(U("帐号abc")))
                                  .I32(62, 0xA1B2C3D4)
                                  .Str(66, "0123456789abcdef0123456789abcdef")
                                  .Str(100, "secret")
                                  .Str(134, "00-11-22-33-44-55")
                                  .Bytes();
  EXPECT_EQ(request.Encode().toHex(' '), expected.toHex(' '));

  const auto decoded = DecodeBytes<TLoginRequest>(expected);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->LoginKind, kLoginByName);
  EXPECT_EQ(decoded->UserNumber, -5);
  EXPECT_EQ(decoded->AccountName, U("帐号abc"));
  EXPECT_EQ(decoded->TickCount, 0xA1B2C3D4u);
  EXPECT_EQ(decoded->PasswordDigest, request.PasswordDigest);
  EXPECT_EQ(decoded->Password, "secret");
  EXPECT_EQ(decoded->MacAddress, "00-11-22-33-44-55");
  ExpectShortPacketsIgnored<TLoginRequest>(expected);
}

TEST(LoginRequest, TextsAreCutToTheirFields) {
  TLoginRequest request;
  // The limits follow from the offsets. The name has bytes 30 to 61, a length byte and 31 of text;
  // the password has 100 to 133, so 33 of text; the address has 134 to 152, so 18. Without the
  // cut, a long text would run into the next field.
  request.AccountName = QString(40, 'n');
  request.Password = QString(40, 'p');
  request.MacAddress = QString(20, 'm');
  const QByteArray bytes = request.Encode();
  ASSERT_EQ(bytes.size(), 153);
  EXPECT_EQ(static_cast<unsigned char>(bytes[30]), 31);
  EXPECT_EQ(bytes.mid(31, 31), QByteArray(31, 'n'));
  EXPECT_EQ(static_cast<unsigned char>(bytes[100]), 33);
  EXPECT_EQ(bytes.mid(101, 33), QByteArray(33, 'p'));
  EXPECT_EQ(static_cast<unsigned char>(bytes[134]), 18);
  EXPECT_EQ(bytes.mid(135, 18), QByteArray(18, 'm'));
}

TEST(LoginRequest, IsMadeForTheAccountText) {
  // The account text is trimmed, then sent as a number if all of it is a signed 32-bit decimal,
  // otherwise as a name. 2147483647 is still a number and 2147483648 is a name. -1 is the
  // exception: it goes as a name, although -2 goes as a number.
  struct Case {
    QString account;
    int16_t kind;
    int32_t number;
    QString name;
  } cases[] = {
      {"12345", kLoginByNumber, 12345, ""},
      {"  12345 ", kLoginByNumber, 12345, ""},
      {"abc", kLoginByName, 0, "abc"},
      {" abc ", kLoginByName, 0, "abc"},
      {"-1", kLoginByName, 0, "-1"},
      {"-2", kLoginByNumber, -2, ""},
      {"2147483647", kLoginByNumber, 2147483647, ""},
      {"2147483648", kLoginByName, 0, "2147483648"},
      {"12a", kLoginByName, 0, "12a"},
      {"1 2", kLoginByName, 0, "1 2"},
  };
  for (const Case& c : cases) {
    const TLoginRequest r = TLoginRequest::ForAccount(c.account, "pw", 77, "mac");
    EXPECT_EQ(r.LoginKind, c.kind) << c.account.toStdString();
    EXPECT_EQ(r.UserNumber, c.number) << c.account.toStdString();
    EXPECT_EQ(r.AccountName, c.name) << c.account.toStdString();
  }
  const TLoginRequest r = TLoginRequest::ForAccount("abc", "pw", 77, "mac");
  EXPECT_EQ(r.TickCount, 77u);
  EXPECT_EQ(r.PasswordDigest, "8f455db12bc0344f63fdd22900915534");  // MD5 of "pw"
  EXPECT_EQ(r.Password, "pw");
  EXPECT_EQ(r.MacAddress, "mac");
}

TEST(LoginRequest, ALongNameIsCutToThirtyOneBytesOnTheWire) {
  const QString name = QString(40, 'x');
  // Nothing reports the cut: the receiver gets a valid packet that holds only the first 31 bytes
  // of the name.
  const QByteArray bytes = TLoginRequest::ForAccount(name, "", 0, "").Encode();
  const auto decoded = DecodeBytes<TLoginRequest>(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->AccountName, QString(31, 'x'));
}

// Lays out the same values as SampleLoginResult, with the caller's filler in the gaps. The error
// text has 24 to 175, the nickname 176 to 207, and the twenty room servers start at 228 with 21
// bytes each, which ends at 648.
Layout LoginResultLayout(char filler) {
  Layout layout(648, filler);
  layout.I32(0, 8240)
      .I32(4, 8254)
      .I32(20, 700123)
      .Str(24, gbk::encode(U("密码错误")))
      .Str(176, gbk::encode(U("小明")))
      .I16(208, 17)
      .I32(212, -40)
      .I32(216, 123456)
      .I16(220, 0x0164)
      .I16(222, 1040)
      .I16(224, 2017)
      .I16(226, 1);
  layout.Str(228, "a.example,1");
  layout.Str(228 + 21 * 1, "");
  layout.Str(228 + 21 * 19, "10.0.0.9,0");
  // Empty slots need a written length of 0. With the 0xEE filler their length would read as 238,
  // more than the 20 bytes a slot holds, and the packet would be refused.
  for (int slot = 2; slot < 19; ++slot) layout.Str(228 + 21 * slot, "");
  return layout;
}

TLoginResult SampleLoginResult() {
  TLoginResult result;
  result.UserNumber = 700123;
  result.ErrorText = U("密码错误");
  result.NickName = U("小明");
  result.Face = 17;
  result.Points = -40;
  result.Coins = 123456;
  result.Role = 0x0164;
  result.VipKind = 1040;
  result.StarKind = 2017;
  result.NetKind = 1;
  // One name, eighteen empty texts and one name make twenty. The empty ones must survive decoding,
  // or the last server would move out of slot 19.
  result.RoomServers =
      QStringList{"a.example,1"} + QStringList(18, QString()) + QStringList{"10.0.0.9,0"};
  return result;
}

TEST(LoginResult, HasItsLayoutOf648Bytes) {
  // With filler 0 this also shows that the gaps are zeroed, such as bytes 8 to 19 and the two
  // between Face at 208 and Points at 212.
  EXPECT_EQ(SampleLoginResult().Encode().toHex(' '), LoginResultLayout(0).Bytes().toHex(' '));
}

TEST(LoginResult, ReadsEveryFieldAndNoReservedByte) {
  const QByteArray bytes = LoginResultLayout('\xEE').Bytes();
  const auto r = DecodeBytes<TLoginResult>(bytes);
  ASSERT_TRUE(r);
  const TLoginResult expected = SampleLoginResult();
  EXPECT_EQ(r->UserNumber, expected.UserNumber);
  EXPECT_EQ(r->ErrorText, expected.ErrorText);
  EXPECT_EQ(r->NickName, expected.NickName);
  EXPECT_EQ(r->Face, expected.Face);
  EXPECT_EQ(r->Points, expected.Points);
  EXPECT_EQ(r->Coins, expected.Coins);
  EXPECT_EQ(r->Role, expected.Role);
  EXPECT_EQ(r->VipKind, expected.VipKind);
  EXPECT_EQ(r->StarKind, expected.StarKind);
  EXPECT_EQ(r->NetKind, expected.NetKind);
  EXPECT_EQ(r->RoomServers, expected.RoomServers);
  ExpectShortPacketsIgnored<TLoginResult>(bytes);
}

TEST(LoginResult, MoreThanTwentyRoomServersAreNotWritten) {
  TLoginResult result;
  // The names run from h0 to h24; slots 0 to 19 take h0 to h19, and the other five are dropped
  // without an error.
  for (int i = 0; i < 25; ++i) result.RoomServers << QString("h%1,0").arg(i);
  const auto decoded = DecodeBytes<TLoginResult>(result.Encode());
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->RoomServers.size(), 20);
  EXPECT_EQ(decoded->RoomServers.last(), "h19,0");
}

TEST(BankRequest, HasItsLayoutOf64Bytes) {
  TBankRequest request;
  request.UserNumber = 12345;
  request.PasswordDigest = "d47674ac2c7e54972b55dccb0338e717";
  request.Operation = kBankWithdraw;
  request.Amount = 500;
  // The 20 is the digest's length, 32, followed by its ASCII characters and one unused byte. The
  // operation is 1 in two bytes, and the amount 500 is 0x1F4, sent as f4 01 00 00.
  const QByteArray expected =
      Hex("30200000 cc200000 000000000000000000000000 39300000"
          "20 6434316438636439386630306232303465393830303939386563663834323765 00"
          "0100 f4010000");
  ASSERT_EQ(expected.size(), 64);
  EXPECT_EQ(request.Encode().toHex(' '), expected.toHex(' '));

  const auto decoded = DecodeBytes<TBankRequest>(expected);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->UserNumber, 12345);
  EXPECT_EQ(decoded->PasswordDigest, request.PasswordDigest);
  EXPECT_EQ(decoded->Operation, kBankWithdraw);
  EXPECT_EQ(decoded->Amount, 500);
  ExpectShortPacketsIgnored<TBankRequest>(expected);
}

TEST(BankResult, HasItsLayoutOf133Bytes) {
  // One description serves both directions: filler 0 for what Encode must produce, 0xEE for a
  // decoder that must skip the gaps.
  const auto layout = [](char filler) {
    return Layout(133, filler)
        .I32(0, 8240)
        .I32(4, 8397)
        .Str(24, gbk::encode(U("金币不足")))
        .I32(125, 900)
        .I32(129, -1)
        .Bytes();
  };
  TBankResult result;
  result.ErrorText = U("金币不足");
  result.Coins = 900;
  result.BankCoins = -1;
  EXPECT_EQ(result.Encode().toHex(' '), layout(0).toHex(' '));

  const auto decoded = DecodeBytes<TBankResult>(layout('\xEE'));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->ErrorText, U("金币不足"));
  EXPECT_EQ(decoded->Coins, 900);
  EXPECT_EQ(decoded->BankCoins, -1);
  ExpectShortPacketsIgnored<TBankResult>(layout(0));
}

TEST(LobbyMessages, BytesBeyondTheLayoutAreIgnored) {
  // A longer packet is not an error, unlike a shorter one: the decoder uses its fixed offsets and
  // leaves the tail alone.
  QByteArray bytes = SampleLoginResult().Encode() + QByteArray(100, '\x7F');
  const auto result = DecodeBytes<TLoginResult>(bytes);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->NickName, U("小明"));
  EXPECT_EQ(result->RoomServers.last(), "10.0.0.9,0");

  TBankResult bank;
  bank.Coins = 5;
  const auto decodedBank = DecodeBytes<TBankResult>(bank.Encode() + "tail");
  ASSERT_TRUE(decodedBank);
  EXPECT_EQ(decodedBank->Coins, 5);
}

TEST(LobbyMessages, ATextLongerThanItsFieldMakesThePacketGarbled) {
  struct Case {
    const char* name;
    int lengthOffset;
    // Each length but the last is one over its field: the error text holds 176 - 24 - 1 = 151
    // bytes, the nickname 31, a room server 20. In the last slot a longer text would reach past
    // the end of the packet. 255 catches a length read as a signed byte, which would become -1 and
    // pass a check against the upper limit.
    unsigned char length;
  } cases[] = {{"error text", 24, 152},
               {"nick name", 176, 32},
               {"last room server", 228 + 21 * 19, 21},
               {"room server length 255", 228, 255}};
  for (const Case& c : cases) {
    QByteArray bytes = SampleLoginResult().Encode();
    bytes[c.lengthOffset] = static_cast<char>(c.length);
    EXPECT_EQ(DecodeBytes<TLoginResult>(bytes), std::nullopt) << c.name;
  }
  QByteArray bank = TBankResult().Encode();
  // The field runs from 24 to 124, a length byte and 100 bytes of text, so 101 is the first length
  // refused.
  bank[24] = static_cast<char>(101);
  EXPECT_EQ(DecodeBytes<TBankResult>(bank), std::nullopt);
  // At the limit the field is still whole.
  bank[24] = static_cast<char>(100);
  EXPECT_NE(DecodeBytes<TBankResult>(bank), std::nullopt);
}

// A sign is allowed, but spaces are not, in contrast to ForAccount, which trims first. The range
// ends are checked on both sides, and the twenty-digit number is too large even for 64 bits, so a
// parser that wraps around would be caught.
TEST(DecimalNumber, AcceptsOnlyAWholeThirtyTwoBitNumber) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {{"0", 0},
               {"500", 500},
               {"-7", -7},
               {"+7", 7},
               {"", std::nullopt},
               {" 5", std::nullopt},
               {"5 ", std::nullopt},
               {"5x", std::nullopt},
               {"x", std::nullopt},
               {"0x10", std::nullopt},
               {"-2147483648", INT32_MIN},
               {"2147483648", std::nullopt},
               {"99999999999999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(DecimalNumber(c.text), c.value) << c.text;
}

}  // namespace
