#pragma once
// The six messages between the program and the lobby and bank servers,
// with their fixed byte layouts. Both sides use these: the program encodes
// the requests and decodes the replies, the service the other way round.
//
// Decode takes the packet as delivered (without the transport's identifier
// byte). A packet shorter than its layout, or with a text whose length byte
// exceeds its field, gives nothing; bytes beyond the layout are not read.
// Decode does not check the identifier: receivers dispatch on it first.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>

inline constexpr int32_t kLobbyHelloId = 8241;
inline constexpr int32_t kLobbyWelcomeId = 8242;
inline constexpr int32_t kLoginRequestId = 8253;
inline constexpr int32_t kLoginResultId = 8254;
inline constexpr int32_t kBankRequestId = 8396;
inline constexpr int32_t kBankResultId = 8397;

// Client to lobby server, first message of a session.
struct TLobbyHello {
  static constexpr size_t kSize = 18;

  uint32_t ServerIp = 0;  // network byte order, as HostToIp gives it
  uint16_t ServerPort = 0;
  int32_t UserNumber = 0;

  QByteArray Encode() const;
  static std::optional<TLobbyHello> Decode(const void* data, size_t size);
};

// Lobby server to client, the answer to the hello.
struct TLobbyWelcome {
  // The last field the program reads ends here.
  static constexpr size_t kSize = 30;

  int32_t SessionValue = 0;
  uint32_t RequiredVersion = 0;  // packed as PackVersion packs

  QByteArray Encode() const;
  static std::optional<TLobbyWelcome> Decode(const void* data, size_t size);
};

inline constexpr int16_t kLoginByNumber = 0;
inline constexpr int16_t kLoginByName = 1;

// Client to lobby server, sent when the welcome accepts the version.
struct TLoginRequest {
  static constexpr size_t kSize = 153;
  static constexpr size_t kAccountNameBytes = 31;
  static constexpr size_t kDigestBytes = 33;
  static constexpr size_t kPasswordBytes = 33;
  static constexpr size_t kMacAddressBytes = 18;

  int16_t LoginKind = kLoginByNumber;
  int32_t UserNumber = 0;
  QString AccountName;
  uint32_t TickCount = 0;
  QString PasswordDigest;
  // The lobby server's format carries the password itself beside its
  // digest. The service must neither store nor log it.
  QString Password;
  QString MacAddress;

  // The request for an account text as typed: trimmed; a number (see
  // AccountNumber) logs in by number with an empty name, anything else by
  // name with number 0. The digest is PasswordDigest of the password.
  static TLoginRequest ForAccount(const QString& accountText, const QString& password,
                                  uint32_t tickCount, const QString& macAddress);

  QByteArray Encode() const;
  static std::optional<TLoginRequest> Decode(const void* data, size_t size);
};

// Lobby server to client: the outcome of the login.
struct TLoginResult {
  static constexpr size_t kSize = 648;
  static constexpr int kRoomServerSlots = 20;
  static constexpr size_t kRoomServerBytes = 20;
  static constexpr size_t kErrorTextBytes = 151;
  static constexpr size_t kNickNameBytes = 31;

  int32_t UserNumber = 0;
  QString ErrorText;  // empty on success
  QString NickName;
  int16_t Face = 0;
  int32_t Points = 0;
  int32_t Coins = 0;
  uint16_t Role = 0;  // only the low byte is a role code
  uint16_t VipKind = 0;
  uint16_t StarKind = 0;
  int16_t NetKind = 0;
  // "address,kind" texts, as many as the slots hold (decoded: always 20,
  // empty ones included; encoded: the first 20, the rest of the slots empty).
  QStringList RoomServers;

  QByteArray Encode() const;
  static std::optional<TLoginResult> Decode(const void* data, size_t size);
};

inline constexpr int16_t kBankDeposit = 0;
inline constexpr int16_t kBankWithdraw = 1;
inline constexpr int16_t kBankQuery = 2;

// Client to bank server.
struct TBankRequest {
  static constexpr size_t kSize = 64;
  static constexpr size_t kDigestBytes = 33;

  int32_t UserNumber = 0;
  QString PasswordDigest;
  int16_t Operation = kBankQuery;
  int32_t Amount = 0;

  QByteArray Encode() const;
  static std::optional<TBankRequest> Decode(const void* data, size_t size);
};

// Bank server to client: the balances after the operation.
struct TBankResult {
  static constexpr size_t kSize = 133;
  static constexpr size_t kErrorTextBytes = 100;

  QString ErrorText;  // empty on success
  int32_t Coins = 0;
  int32_t BankCoins = 0;

  QByteArray Encode() const;
  static std::optional<TBankResult> Decode(const void* data, size_t size);
};

// A decimal number with an optional sign that fits 32 bits, the whole text
// (no spaces); nothing otherwise.
std::optional<int32_t> DecimalNumber(const QString& text);

// The account number an account text stands for: the trimmed text as a
// decimal number other than -1 (so "-1" is a name); nothing for a name.
std::optional<int32_t> AccountNumber(const QString& accountText);
