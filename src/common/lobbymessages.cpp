/*
 * Converts the lobby's hello, welcome, login and bank messages between structs and fixed-size byte
 * layouts, and turns typed account text into a login request. Encode and Decode of a message share
 * one set of offsets, so a layout change is made once and reaches both directions. Decode first
 * rejects data shorter than kSize, then reads the fields and lets Finished decide whether the
 * result counts. The message id is not compared here, so the caller must already know which type
 * the bytes hold.
 */
#include "common/lobbymessages.h"

#include "common/digest.h"
#include "common/wirecodec.h"

using wire::TWireReader;
using wire::TWireWriter;

namespace {

// Field offsets of the layouts.
namespace hello {
// The fields follow each other without gaps: four address bytes from 8, two port bytes from 12,
// then the user number at 14.
constexpr size_t ServerIp = 8, ServerPort = 12, UserNumber = 14;
}
namespace welcome {
// The session value ends at 22, so the four bytes before RequiredVersion belong to no field here.
constexpr size_t SessionValue = 18, RequiredVersion = 26;
}
namespace loginrequest {
// An offset must leave room for the whole text field before it: the digest has the 34 bytes from
// 66 to 100, the same room as from 24 to 58 in bankrequest.
constexpr size_t LoginKind = 24, UserNumber = 26, AccountName = 30, TickCount = 62,
                 PasswordDigest = 66, Password = 100, MacAddress = 134;
}
namespace loginresult {
// Face takes two bytes at 208 and Points starts at 212, so two bytes between them are not used.
constexpr size_t UserNumber = 20, ErrorText = 24, NickName = 176, Face = 208, Points = 212,
                 Coins = 216, Role = 220, VipKind = 222, StarKind = 224, NetKind = 226,
                 RoomServers = 228;
}
namespace bankrequest {
constexpr size_t UserNumber = 20, PasswordDigest = 24, Operation = 58, Amount = 60;
}
namespace bankresult {
// Coins sits at an odd offset, so these values are unaligned and have to go through the reader and
// writer rather than a struct laid over the bytes.
constexpr size_t ErrorText = 24, Coins = 125, BankCoins = 129;
}

template <typename T>
std::optional<T> Finished(const TWireReader& reader, const T& message) {
  // One check after all the reads covers the whole message, so a Decode needs none per field and
  // never hands out a partly read result.
  if (!reader.Ok()) return std::nullopt;
  return message;
}

}  // namespace

QByteArray TLobbyHello::Encode() const {
  TWireWriter w = TWireWriter::Message(kSize, kLobbyHelloId);
  w.PutIpv4(hello::ServerIp, ServerIp);
  w.PutUInt16(hello::ServerPort, ServerPort);
  w.PutInt32(hello::UserNumber, UserNumber);
  return w.Bytes();
}

std::optional<TLobbyHello> TLobbyHello::Decode(const void* data, size_t size) {
  // This is only a lower bound: longer data is accepted, and what follows the known fields is
  // ignored.
  if (size < kSize) return std::nullopt;
  TWireReader r(data, size);
  TLobbyHello m;
  m.ServerIp = r.Ipv4(hello::ServerIp);
  m.ServerPort = r.UInt16(hello::ServerPort);
  m.UserNumber = r.Int32(hello::UserNumber);
  return Finished(r, m);
}

QByteArray TLobbyWelcome::Encode() const {
  TWireWriter w = TWireWriter::Message(kSize, kLobbyWelcomeId);
  w.PutInt32(welcome::SessionValue, SessionValue);
  w.PutUInt32(welcome::RequiredVersion, RequiredVersion);
  return w.Bytes();
}

std::optional<TLobbyWelcome> TLobbyWelcome::Decode(const void* data, size_t size) {
  if (size < kSize) return std::nullopt;
  TWireReader r(data, size);
  TLobbyWelcome m;
  m.SessionValue = r.Int32(welcome::SessionValue);
  m.RequiredVersion = r.UInt32(welcome::RequiredVersion);
  return Finished(r, m);
}

TLoginRequest TLoginRequest::ForAccount(const QString& accountText, const QString& password,
                                        uint32_t tickCount, const QString& macAddress) {
  TLoginRequest m;
  // Text that reads as an account number logs in by number, anything else by name. " 12345 "
  // becomes number 12345, while "3000000000" does not fit 32 bits and is sent as a name.
  if (const std::optional<int32_t> number = AccountNumber(accountText)) {
    m.LoginKind = kLoginByNumber;
    m.UserNumber = *number;
  } else {
    m.LoginKind = kLoginByName;
    m.AccountName = accountText.trimmed();
  }
  m.TickCount = tickCount;
  // The "::" is needed because the member of the same name hides the free function inside this
  // class.
  m.PasswordDigest = ::PasswordDigest(password);
  // Taken exactly as typed, unlike the account name: blanks at the edges are part of the password.
  m.Password = password;
  m.MacAddress = macAddress;
  return m;
}

QByteArray TLoginRequest::Encode() const {
  // The reserved fields before LoginKind stay zero.
  TWireWriter w = TWireWriter::Message(kSize, kLoginRequestId);
  w.PutInt16(loginrequest::LoginKind, LoginKind);
  // Number and name are both written whatever LoginKind says; the one ForAccount did not set goes
  // out with its default.
  w.PutInt32(loginrequest::UserNumber, UserNumber);
  w.PutText(loginrequest::AccountName, kAccountNameBytes, AccountName);
  w.PutUInt32(loginrequest::TickCount, TickCount);
  w.PutText(loginrequest::PasswordDigest, kDigestBytes, PasswordDigest);
  w.PutText(loginrequest::Password, kPasswordBytes, Password);
  w.PutText(loginrequest::MacAddress, kMacAddressBytes, MacAddress);
  return w.Bytes();
}

std::optional<TLoginRequest> TLoginRequest::Decode(const void* data, size_t size) {
  if (size < kSize) return std::nullopt;
  TWireReader r(data, size);
  TLoginRequest m;
  m.LoginKind = r.Int16(loginrequest::LoginKind);
  m.UserNumber = r.Int32(loginrequest::UserNumber);
  m.AccountName = r.Text(loginrequest::AccountName, kAccountNameBytes);
  m.TickCount = r.UInt32(loginrequest::TickCount);
  m.PasswordDigest = r.Text(loginrequest::PasswordDigest, kDigestBytes);
  m.Password = r.Text(loginrequest::Password, kPasswordBytes);
  m.MacAddress = r.Text(loginrequest::MacAddress, kMacAddressBytes);
  return Finished(r, m);
}

QByteArray TLoginResult::Encode() const {
  TWireWriter w = TWireWriter::Message(kSize, kLoginResultId);
  w.PutInt32(loginresult::UserNumber, UserNumber);
  w.PutText(loginresult::ErrorText, kErrorTextBytes, ErrorText);
  w.PutText(loginresult::NickName, kNickNameBytes, NickName);
  w.PutInt16(loginresult::Face, Face);
  w.PutInt32(loginresult::Points, Points);
  w.PutInt32(loginresult::Coins, Coins);
  w.PutUInt16(loginresult::Role, Role);
  w.PutUInt16(loginresult::VipKind, VipKind);
  w.PutUInt16(loginresult::StarKind, StarKind);
  w.PutInt16(loginresult::NetKind, NetKind);
  // Servers beyond kRoomServerSlots are left out, and with a shorter list the remaining slots are
  // not written. Slot 0 starts at 228 and each further one a whole text field later.
  for (int slot = 0; slot < kRoomServerSlots && slot < RoomServers.size(); ++slot)
    w.PutText(loginresult::RoomServers + slot * wire::TextFieldSize(kRoomServerBytes),
              kRoomServerBytes, RoomServers[slot]);
  return w.Bytes();
}

std::optional<TLoginResult> TLoginResult::Decode(const void* data, size_t size) {
  if (size < kSize) return std::nullopt;
  TWireReader r(data, size);
  TLoginResult m;
  m.UserNumber = r.Int32(loginresult::UserNumber);
  m.ErrorText = r.Text(loginresult::ErrorText, kErrorTextBytes);
  m.NickName = r.Text(loginresult::NickName, kNickNameBytes);
  m.Face = r.Int16(loginresult::Face);
  m.Points = r.Int32(loginresult::Points);
  m.Coins = r.Int32(loginresult::Coins);
  m.Role = r.UInt16(loginresult::Role);
  m.VipKind = r.UInt16(loginresult::VipKind);
  m.StarKind = r.UInt16(loginresult::StarKind);
  m.NetKind = r.Int16(loginresult::NetKind);
  // Each slot adds an entry, used or not, so the decoded list always has kRoomServerSlots elements
  // and its length does not tell how many servers were sent.
  for (int slot = 0; slot < kRoomServerSlots; ++slot)
    m.RoomServers << r.Text(loginresult::RoomServers + slot * wire::TextFieldSize(kRoomServerBytes),
                            kRoomServerBytes);
  return Finished(r, m);
}

QByteArray TBankRequest::Encode() const {
  TWireWriter w = TWireWriter::Message(kSize, kBankRequestId);
  w.PutInt32(bankrequest::UserNumber, UserNumber);
  w.PutText(bankrequest::PasswordDigest, kDigestBytes, PasswordDigest);
  w.PutInt16(bankrequest::Operation, Operation);
  w.PutInt32(bankrequest::Amount, Amount);
  return w.Bytes();
}

std::optional<TBankRequest> TBankRequest::Decode(const void* data, size_t size) {
  if (size < kSize) return std::nullopt;
  TWireReader r(data, size);
  TBankRequest m;
  m.UserNumber = r.Int32(bankrequest::UserNumber);
  m.PasswordDigest = r.Text(bankrequest::PasswordDigest, kDigestBytes);
  // Operation and Amount are taken as they come, so an unknown operation or a negative amount
  // still decodes; judging them is left to the receiver.
  m.Operation = r.Int16(bankrequest::Operation);
  m.Amount = r.Int32(bankrequest::Amount);
  return Finished(r, m);
}

QByteArray TBankResult::Encode() const {
  TWireWriter w = TWireWriter::Message(kSize, kBankResultId);
  w.PutText(bankresult::ErrorText, kErrorTextBytes, ErrorText);
  w.PutInt32(bankresult::Coins, Coins);
  w.PutInt32(bankresult::BankCoins, BankCoins);
  return w.Bytes();
}

std::optional<TBankResult> TBankResult::Decode(const void* data, size_t size) {
  if (size < kSize) return std::nullopt;
  TWireReader r(data, size);
  TBankResult m;
  m.ErrorText = r.Text(bankresult::ErrorText, kErrorTextBytes);
  m.Coins = r.Int32(bankresult::Coins);
  m.BankCoins = r.Int32(bankresult::BankCoins);
  return Finished(r, m);
}

std::optional<int32_t> DecimalNumber(const QString& text) {
  // Qt would accept surrounding spaces; the rule does not.
  if (text.isEmpty() || text != text.trimmed()) return std::nullopt;
  bool ok = false;
  // Parsing in 64 bits lets the range check see values just outside int32: "2147483647" passes,
  // "2147483648" does not. Still longer numbers, and text such as "12a", already fail through ok.
  const qlonglong value = text.toLongLong(&ok, 10);
  if (!ok || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<int32_t> AccountNumber(const QString& accountText) {
  // Trimming here lifts DecimalNumber's ban on surrounding blanks for typed account text.
  const std::optional<int32_t> number = DecimalNumber(accountText.trimmed());
  // Only a parsed -1 matches; an empty optional compares unequal and is returned as it is.
  // ForAccount therefore treats "-1" as a name, while "-2" still counts as a number.
  if (number == -1) return std::nullopt;
  return number;
}
