#pragma once
// The room engine across the library boundary: IClientEngine is what a
// room window drives, IClientViewSink is how the engine answers (always on
// the GUI thread). Both are abstract classes whose slot order is the
// binary contract with the engine library: append nothing in the middle,
// reorder nothing. Texts are zero-terminated GBK, flags are bytes (0 or
// not), IDs are 32-bit. Records a getter returns stay the engine's: read
// them at each use and never keep the pointer; nullptr means none.

#include <cstdint>
#include <type_traits>

#include "room/roomrecords.h"

// An interface identity, laid out as the usual 128-bit GUID.
struct TEngineGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};

constexpr bool operator==(const TEngineGuid& a, const TEngineGuid& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

// A gift's kind: the catalogue's "type", and the kind a gift record
// carries. Other values are plain gifts.
enum class TGiftKind : int32_t {
  Plain = 0,
  Coins = 3,    // the receiver gains coins, not points
  Message = 4,  // a message gift (category 5)
  Cheque = 5,   // the amount is chosen when giving; the receiver gains coins
  Lucky = 6,    // its giver may win a multiple of its price
  Group = 7,    // opens the group gift window
  Fairy = 8,    // given to a group of the room
};

// What GiveGift's user may be besides a user ID: a group of the room
// (the fairy gift), as the negative number in the 32-bit ID.
enum class TGiftTarget : int32_t {
  AllHosts = -2,
  AllManagers = -3,
  VipAndAbove = -4,
  RegisteredAndAbove = -5,
};

// The kind of a line the engine hands to OnShowMessage (its MsgType); the
// room drops some kinds under the message shielding switches.
enum class TMessageKind : int32_t {
  System = 0,  // the room's and the service's own lines, never dropped
  PublicChat = 1,
  PrivateChat = 2,
  EnterLeave = 3,
  Gift = 4,
};

// What ManageUser does to its user (the room service's ManageRequest
// carries the same codes).
enum class TManageAction : int32_t {
  Kick = 1,
  KickAndBlacklist = 2,
  KickAndBlockIp = 3,
  Blacklist = 4,
};

// The code a named value carries across the boundary.
template <typename Code>
constexpr auto CodeOf(Code code) {
  return static_cast<std::underlying_type_t<Code>>(code);
}

// Intrusive reference counting, as every object crossing the boundary
// has: the object frees itself (inside the library that made it) when the
// last reference is released. Never delete through an interface.
class IEngineRefCounted {
 public:
  virtual uint32_t AddRef() = 0;
  // Returns the references left; 0 means the object is gone.
  virtual uint32_t Release() = 0;

 protected:
  ~IEngineRefCounted() = default;
};

// The engine's callbacks into the room window.
class IClientViewSink : public IEngineRefCounted {
 public:
  // {83C12571-31B7-4D51-AD31-7C4F1B5A28AE}
  static constexpr TEngineGuid IID = {
      0x83C12571, 0x31B7, 0x4D51, {0xAD, 0x31, 0x7C, 0x4F, 0x1B, 0x5A, 0x28, 0xAE}};

  // msgType: a TMessageKind.
  /* 1 */ virtual void OnShowMessage(const char* text, uint8_t isPublic, int32_t msgType) = 0;
  /* 2 */ virtual void OnEnterSuccess(const char* roomName, int32_t reserved1, uint32_t roomNumber,
                                      int32_t coins, int32_t points, uint16_t role,
                                      int32_t reserved2) = 0;
  /* 3 */ virtual void OnBalance(int32_t coins, int32_t points) = 0;
  /* 4 */ virtual void OnEnterFailed(const char* reason) = 0;
  /* 5 */ virtual void OnTicker(const char* text, int32_t amount) = 0;
  /* 6 */ virtual void OnRoomNote(const char* text) = 0;
  /* 7 */ virtual void OnLoudspeaker(const char* text) = 0;
  /* 8 */ virtual void OnUserEnter(uint32_t userId, const char* nickName, int16_t face,
                                   uint16_t role, uint16_t vipKind, uint16_t starKind,
                                   int16_t micState, uint8_t hasCamera, uint8_t isHidden,
                                   uint8_t isMuted, int32_t sealId) = 0;
  /* 9 */ virtual void OnUserLeave(uint32_t userId) = 0;
  /* 10 */ virtual void OnMicState(uint32_t userId, int32_t reserved1, int32_t reserved2,
                                   int32_t reserved3, int16_t micState) = 0;
  /* 11 */ virtual void OnUserRole(uint32_t userId, uint16_t role) = 0;
  /* 12 */ virtual void OnUserName(uint32_t userId, const char* nickName, int16_t face) = 0;
  /* 13 */ virtual void OnUserDetail(uint32_t userId, int32_t points, int32_t coins,
                                     uint32_t ipAddress) = 0;  // network byte order
  /* 14 */ virtual void OnRoomName(uint32_t roomNumber, const char* roomName) = 0;
  /* 15 */ virtual void OnVideoOpen(uint8_t isOwn, uint32_t userId, const char* nickName,
                                    uint16_t role, uint16_t vipKind, int16_t micKind, uint16_t slot,
                                    uint32_t address, uint32_t secondAddress, uint16_t port) = 0;
  // A slot with bit 15 set names a private microphone window.
  /* 16 */ virtual void OnVideoClose(uint32_t userId, uint16_t slot) = 0;
  /* 17 */ virtual void OnPrivateMicCut(uint32_t userId, const char* nickName) = 0;
  /* 18 */ virtual void OnDisconnect(const char* text, int32_t kind) = 0;
  /* 19 */ virtual void OnMessageToMe(uint32_t userId, const char* nickName, int32_t reserved) = 0;
  // receiverId 0 = everyone.
  /* 20 */ virtual void OnColorWord(const char* senderNickName, const char* receiverNickName,
                                    const char* text, uint32_t senderId, uint32_t receiverId,
                                    uint16_t senderRole, uint16_t senderVipKind,
                                    uint16_t receiverRole, uint16_t receiverVipKind,
                                    int32_t senderSeal, int32_t receiverSeal) = 0;
  /* 21 */ virtual void OnUserMuted(uint32_t userId, int32_t reserved, uint8_t isMuted) = 0;
  // extra: coins spent by the giver; value: what the receiver gained.
  /* 22 */ virtual void OnGiftRecord(uint32_t senderId, uint32_t receiverId,
                                     const char* senderNickName, const char* receiverNickName,
                                     int32_t giftId, int32_t giftKind, int32_t count,
                                     const char* giftName, int32_t extra, int32_t value) = 0;
  /* 23 */ virtual void OnMicViewer(uint32_t userId, const char* nickName, uint16_t vipKind,
                                    int16_t second, int16_t kind) = 0;
  /* 24 */ virtual void OnUserSeal(uint32_t userId, int32_t sealId) = 0;
  /* 25 */ virtual void OnShake() = 0;
  /* 26 */ virtual bool QueryTopGift(int32_t giftId) = 0;
  // The sink keeps the returned text valid until its next QueryGiftUnit
  // call or its release.
  /* 27 */ virtual const char* QueryGiftUnit(int32_t giftId) = 0;
  /* 28 */ virtual void OnCityTitlesReset() = 0;
  // kind: a TMaskSwitch (common/maskoffset.h), taken modulo 128.
  /* 29 */ virtual bool IsMessageMasked(int32_t kind) = 0;

 protected:
  ~IClientViewSink() = default;
};

// The room engine: one per room window.
class IClientEngine : public IEngineRefCounted {
 public:
  // {CAD39E0B-CF59-4349-A5EC-2BB004F049E1}
  static constexpr TEngineGuid IID = {
      0xCAD39E0B, 0xCF59, 0x4349, {0xA5, 0xEC, 0x2B, 0xB0, 0x04, 0xF0, 0x49, 0xE1}};

  // The engine holds a reference to the sink until another sink (or
  // nullptr) is set or the engine ends.
  /* 1 */ virtual void SetSink(IClientViewSink* sink) = 0;
  /* 2 */ virtual void AddServer(uint32_t ipv4) = 0;  // network byte order
  /* 3 */ virtual void ClearServers() = 0;
  /* 4 */ virtual void EnterRoom(uint32_t roomId, uint32_t userId, const char* roomPassword,
                                 const char* loginDigest, uint16_t port, uint8_t hidden,
                                 uint32_t roomsEntered) = 0;
  /* 5 */ virtual void LeaveRoom() = 0;
  // Microphone kinds are those of media/mickind.h: RequestMic takes kPublic to
  // kPrivateConsent, InviteToMic kPublic or kPrivateVip.
  /* 6 */ virtual void RequestMic(int32_t kind) = 0;
  /* 7 */ virtual void InviteToMic(int32_t kind, uint32_t userId) = 0;
  /* 8 */ virtual void LeaveMic() = 0;
  /* 9 */ virtual void DropFromMic(uint32_t userId) = 0;
  // Unused slot, kept so that the later slots stay where they are.
  /* 10 */ virtual void Reserved10() = 0;
  /* 11 */ virtual void SendChatText(uint32_t AUserIDTo, const char* ANickNameTo,
                                     uint8_t AIsStealthily, uint8_t AIsAutoReply,
                                     const char* AHtml) = 0;
  /* 12 */ virtual void GiveGift(uint32_t userId, int32_t giftId, int32_t count,
                                 const char* message, uint8_t world) = 0;
  /* 13 */ virtual void GiveCheque(uint32_t userId, int32_t giftId, int32_t amount,
                                   const char* nickName) = 0;
  /* 14 */ virtual const TRoomSelfInfo* GetMyInfo() = 0;
  // nullptr for a user not in the room.
  /* 15 */ virtual const TRoomUserInfo* GetUserInfo(uint32_t userId) = 0;
  // newDigest is empty when the password stays.
  /* 16 */ virtual void ChangeMyInfo(const char* currentDigest, const char* nickName,
                                     const char* newDigest, int16_t face) = 0;
  /* 17 */ virtual void ExchangePoints(int32_t points) = 0;
  /* 18 */ virtual void PlayDice(int32_t kind) = 0;
  /* 19 */ virtual void AddFavorite() = 0;
  /* 20 */ virtual void QueryUserDetail(uint32_t userId) = 0;
  /* 21 */ virtual void SealUser(uint32_t userId, int32_t sealKey, const char* nickName) = 0;
  /* 22 */ virtual void ClearSeal(uint32_t userId, const char* nickName) = 0;
  /* 23 */ virtual void QueryUserIP(uint32_t userId) = 0;
  /* 24 */ virtual void AddTempManager(uint32_t userId) = 0;
  /* 25 */ virtual void RemoveTempManager(uint32_t userId) = 0;
  /* 26 */ virtual void AddRoomManager(uint32_t userId) = 0;
  // action: 1 kick, 2 kick and blacklist, 3 kick and block the IP, 4 blacklist.
  /* 27 */ virtual void ManageUser(int32_t action, uint32_t userId) = 0;  // a TManageAction
  /* 28 */ virtual void SendRoomNotice(const char* html) = 0;
  /* 29 */ virtual void SendSystemNotice(const char* html) = 0;
  /* 30 */ virtual void SendLoudspeaker(const char* html, uint8_t world) = 0;
  /* 31 */ virtual const TRoomInfo* GetRoomInfo() = 0;
  /* 32 */ virtual const TRoomTexts* GetRoomTexts() = 0;
  /* 33 */ virtual void SaveRoomInfo(const TRoomInfo* info, uint8_t settingsChanged,
                                     const TRoomTexts* texts, uint8_t textsChanged) = 0;
  /* 34 */ virtual void RequestPrivateVideo(uint32_t userId) = 0;
  /* 35 */ virtual void CloseUserVideo(uint32_t userId) = 0;
  /* 36 */ virtual void CutMicViewer(uint32_t userId) = 0;
  /* 37 */ virtual void AnswerPrivateVideo(uint32_t userId, uint8_t agree) = 0;
  /* 38 */ virtual void MuteUser(uint32_t userId, int32_t kind, uint32_t durationMs,
                                 uint8_t mute) = 0;
  // Ends the engine for its creator: leaves the room, drops the sink and
  // releases the creator's reference.
  /* 39 */ virtual void ReleaseEngine() = 0;
  /* 40 */ virtual void ShakeUser(uint32_t userId) = 0;
  // The media relay's ticket (common/mediarelay.h, 24 bytes) with which this
  // user publishes the own stream (streamUserId = own ID) or watches the
  // stream of streamUserId; copied into buffer. Returns the bytes written,
  // 0 when there is none (not entered, buffer too small).
  /* 41 */ virtual int32_t GetMediaTicket(uint32_t streamUserId, uint8_t* buffer, int32_t size) = 0;

 protected:
  ~IClientEngine() = default;
};

// The library's factory, resolved by name "CreateClientEngine".
using TCreateClientEngine = bool (*)(IClientEngine** engine);
