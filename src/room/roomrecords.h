#pragma once
// The records a room window holds for its life (TRoomLoginInfo) and the
// binary records the engine owns and hands out by pointer. The engine
// records are byte layouts shared with the engine library: every field sits
// at a fixed offset, integers little-endian, texts GBK. Bytes the room does
// not read are kept as reserved spans so the offsets stay put.

#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "common/gbk.h"
#include "common/roomswitches.h"
#include "common/shortstring.h"

// What the lobby hands a new room window; sent again on every connection.
struct TRoomLoginInfo {
  quint32 RoomID = 0;
  quint32 UserID = 0;
  QString RoomPassword;  // as typed in the lobby; empty for an open room
  QString LoginDigest;   // PasswordDigest of the own login password
  quint16 Port = 0;
  bool Hidden = false;  // hidden entry
};

// An integer stored little-endian at any offset (no alignment, no padding).
template <typename T>
struct TLeField {
  static_assert(std::is_integral_v<T>);
  T Get() const { return qFromLittleEndian<T>(Bytes); }
  void Set(T value) { qToLittleEndian<T>(value, Bytes); }

  unsigned char Bytes[sizeof(T)] = {};
};

// A one-byte flag: any non-zero byte reads as set.
struct TFlagField {
  bool Get() const { return Byte != 0; }
  void Set(bool value) { Byte = value ? 1 : 0; }

  unsigned char Byte = 0;
};

// The own user in this room (GetMyInfo).
struct TRoomSelfInfo {
  quint32 UserID() const { return FUserID.Get(); }
  void SetUserID(quint32 v) { FUserID.Set(v); }
  QString NickName() const { return FNickName.Get(); }
  void SetNickName(const QString& v) { FNickName.Set(v); }
  qint16 Face() const { return FFace.Get(); }
  void SetFace(qint16 v) { FFace.Set(v); }
  qint32 Points() const { return FPoints.Get(); }
  void SetPoints(qint32 v) { FPoints.Set(v); }
  qint32 Coins() const { return FCoins.Get(); }
  void SetCoins(qint32 v) { FCoins.Set(v); }
  quint16 Role() const { return FRole.Get(); }
  void SetRole(quint16 v) { FRole.Set(v); }
  quint16 VipKind() const { return FVipKind.Get(); }
  void SetVipKind(quint16 v) { FVipKind.Set(v); }
  // Greater than 1 while the user holds a private microphone.
  qint16 PrivateMic() const { return FPrivateMic.Get(); }
  void SetPrivateMic(qint16 v) { FPrivateMic.Set(v); }
  bool IsMuted() const { return FIsMuted.Get(); }
  void SetIsMuted(bool v) { FIsMuted.Set(v); }

  TLeField<quint32> FUserID;
  TShortStringField<100> FNickName;
  TLeField<qint16> FFace;
  TLeField<qint32> FPoints;
  TLeField<qint32> FCoins;
  TLeField<quint16> FRole;
  TLeField<quint16> FVipKind;
  unsigned char FReserved118[24] = {};
  TLeField<qint16> FPrivateMic;
  unsigned char FReserved144[3] = {};
  TFlagField FIsMuted;
};

// A user present in the room (GetUserInfo).
struct TRoomUserInfo {
  quint32 UserID() const { return FUserID.Get(); }
  void SetUserID(quint32 v) { FUserID.Set(v); }
  QString NickName() const { return FNickName.Get(); }
  void SetNickName(const QString& v) { FNickName.Set(v); }
  // Only the low byte of the stored role is a role code.
  quint16 Role() const { return FRole.Get() & 0xFF; }
  void SetRole(quint16 v) { FRole.Set(v); }
  quint16 VipKind() const { return FVipKind.Get(); }
  void SetVipKind(quint16 v) { FVipKind.Set(v); }
  // 2016 to 2023 name a gift star; anything else is none.
  quint16 StarKind() const { return FStarKind.Get(); }
  void SetStarKind(quint16 v) { FStarKind.Set(v); }

  TLeField<quint32> FUserID;
  TShortStringField<38> FNickName;
  TLeField<quint16> FRole;
  TLeField<quint16> FVipKind;
  TLeField<quint16> FStarKind;
};

// The room's settings (GetRoomInfo, SaveRoomInfo).
struct TRoomInfo {
  static constexpr int DeputyCount = 4;

  quint32 RoomID() const { return FRoomID.Get(); }
  void SetRoomID(quint32 v) { FRoomID.Set(v); }
  QString RoomName() const { return FRoomName.Get(); }
  void SetRoomName(const QString& v) { FRoomName.Set(v); }
  quint32 MasterID() const { return FMasterID.Get(); }
  void SetMasterID(quint32 v) { FMasterID.Set(v); }
  // Deputy room owners numbered 1 to 4; 0 = none (also for other numbers).
  quint32 DeputyID(int number) const {
    return ValidDeputy(number) ? FDeputyIDs[number - 1].Get() : 0;
  }
  void SetDeputyID(int number, quint32 v) {
    if (ValidDeputy(number)) FDeputyIDs[number - 1].Set(v);
  }
  bool HasPassword() const { return FHasPassword.Get(); }
  void SetHasPassword(bool v) { FHasPassword.Set(v); }
  QString Password() const { return FPassword.Get(); }
  void SetPassword(const QString& v) { FPassword.Set(v); }
  // 200 slow, 100 medium, 66 fast, 40 very fast, 20 fastest.
  qint32 GiftSpeed() const { return FGiftSpeed.Get(); }
  void SetGiftSpeed(qint32 v) { FGiftSpeed.Set(v); }
  // The room's switches (common/roomswitches.h), by name or as one value.
  bool Switch(RoomSwitch which) const { return FSwitches[static_cast<int>(which)].Get(); }
  void SetSwitch(RoomSwitch which, bool on) { FSwitches[static_cast<int>(which)].Set(on); }
  VELORA_ROOM_SWITCHES(VELORA_SWITCH_ACCESSORS)
  RoomSwitches Switches() const {
    RoomSwitches switches;
    for (const RoomSwitchRow& row : kRoomSwitchRows) switches.SetSwitch(row.id, Switch(row.id));
    return switches;
  }
  void SetSwitches(const RoomSwitches& switches) {
    for (const RoomSwitchRow& row : kRoomSwitchRows) SetSwitch(row.id, switches.Switch(row.id));
  }

  static constexpr bool ValidDeputy(int number) { return number >= 1 && number <= DeputyCount; }

  TLeField<quint32> FRoomID;
  TShortStringField<51> FRoomName;  // at most 50 bytes
  TLeField<quint32> FMasterID;
  TLeField<quint32> FDeputyIDs[DeputyCount];
  TFlagField FHasPassword;
  TShortStringField<34> FPassword;  // at most 33 bytes
  unsigned char FReserved110[6] = {};
  TLeField<qint32> FGiftSpeed;
  unsigned char FReserved120[1] = {};
  TFlagField FSwitches[kRoomSwitchCount];  // in the order of VELORA_ROOM_SWITCHES
  unsigned char FReserved130[136 - 121 - kRoomSwitchCount] = {};
};

// The room's four texts (GetRoomTexts, SaveRoomInfo): zero-terminated GBK,
// at most 500 bytes each.
struct TRoomTexts {
  static constexpr int TextWidth = 501;
  static constexpr int MaxTextBytes = TextWidth - 1;

  // The greeting, with its style after a marker (see welcomestyle.h).
  QString Welcome() const { return Read(FWelcome); }
  void SetWelcome(const QString& v) { Write(FWelcome, v); }
  QString Notice1() const { return Read(FNotice1); }
  void SetNotice1(const QString& v) { Write(FNotice1, v); }
  QString Notice2() const { return Read(FNotice2); }
  void SetNotice2(const QString& v) { Write(FNotice2, v); }
  QString Notice3() const { return Read(FNotice3); }
  void SetNotice3(const QString& v) { Write(FNotice3, v); }

  char FWelcome[TextWidth] = {};
  char FNotice1[TextWidth] = {};
  char FNotice2[TextWidth] = {};
  char FNotice3[TextWidth] = {};

 private:
  // A text without its zero inside the field reads as the whole field.
  static QString Read(const char (&field)[TextWidth]) {
    return gbk::decodeZeroTerminated(field, TextWidth);
  }
  // Cut to 500 bytes without splitting a character; the rest zeroed.
  static void Write(char (&field)[TextWidth], const QString& text) {
    const QByteArray bytes = gbk::cutBytes(gbk::encode(text), MaxTextBytes);
    std::fill(std::begin(field), std::end(field), '\0');
    std::copy(bytes.begin(), bytes.end(), field);
  }
};

// The layouts the engine library shares: checked here so that no edit can
// move a field unnoticed.
static_assert(std::is_standard_layout_v<TRoomSelfInfo> &&
              std::is_trivially_copyable_v<TRoomSelfInfo>);
static_assert(offsetof(TRoomSelfInfo, FUserID) == 0);
static_assert(offsetof(TRoomSelfInfo, FNickName) == 4);
static_assert(offsetof(TRoomSelfInfo, FFace) == 104);
static_assert(offsetof(TRoomSelfInfo, FPoints) == 106);
static_assert(offsetof(TRoomSelfInfo, FCoins) == 110);
static_assert(offsetof(TRoomSelfInfo, FRole) == 114);
static_assert(offsetof(TRoomSelfInfo, FVipKind) == 116);
static_assert(offsetof(TRoomSelfInfo, FPrivateMic) == 142);
static_assert(offsetof(TRoomSelfInfo, FIsMuted) == 147);
static_assert(sizeof(TRoomSelfInfo) == 148);

static_assert(std::is_standard_layout_v<TRoomUserInfo> &&
              std::is_trivially_copyable_v<TRoomUserInfo>);
static_assert(offsetof(TRoomUserInfo, FNickName) == 4);
static_assert(offsetof(TRoomUserInfo, FRole) == 42);
static_assert(offsetof(TRoomUserInfo, FVipKind) == 44);
static_assert(offsetof(TRoomUserInfo, FStarKind) == 46);
static_assert(sizeof(TRoomUserInfo) == 48);

static_assert(std::is_standard_layout_v<TRoomInfo> && std::is_trivially_copyable_v<TRoomInfo>);
static_assert(offsetof(TRoomInfo, FRoomName) == 4);
static_assert(TShortStringField<51>::MaxBytes == 50);
static_assert(offsetof(TRoomInfo, FMasterID) == 55);
static_assert(offsetof(TRoomInfo, FDeputyIDs) == 59);
static_assert(offsetof(TRoomInfo, FHasPassword) == 75);
static_assert(offsetof(TRoomInfo, FPassword) == 76);
static_assert(TShortStringField<34>::MaxBytes == 33);
static_assert(offsetof(TRoomInfo, FGiftSpeed) == 116);
static_assert(offsetof(TRoomInfo, FSwitches) == 121);
static_assert(offsetof(TRoomInfo, FSwitches) +
                  static_cast<int>(RoomSwitch::ShowEnterLeave) * sizeof(TFlagField) ==
              129);
static_assert(sizeof(TRoomInfo) == 136);

static_assert(std::is_standard_layout_v<TRoomTexts> && std::is_trivially_copyable_v<TRoomTexts>);
static_assert(offsetof(TRoomTexts, FWelcome) == 0);
static_assert(offsetof(TRoomTexts, FNotice1) == 501);
static_assert(offsetof(TRoomTexts, FNotice2) == 1002);
static_assert(offsetof(TRoomTexts, FNotice3) == 1503);
static_assert(sizeof(TRoomTexts) == 2004);
