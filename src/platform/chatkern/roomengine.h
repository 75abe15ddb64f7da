/*
 * Turns calls on IClientEngine into protocol messages, and the service's messages into sink
 * callbacks. A request method such as GiveGift fills one ClientMessage and passes it to Send; it
 * returns nothing, so any result arrives as a separate notice. A handler such as HandleBalance or
 * HandleRoomSettings updates the cached records first and then calls the sink. A callback may end
 * the engine from inside, so handlers such as HandleGiftShown test FSink again between calls. The
 * records and pointers are shared by these methods without a lock.
 */
#pragma once
// The room engine: speaks the room protocol to the room service over one
// TRoomConnection and answers the room window through its sink, always on
// the thread that made the engine (the GUI thread). It keeps the records
// the getters hand out current from the service's notices.

#include <QString>
#include <atomic>
#include <map>
#include <optional>
#include <vector>

#include "common/mediarelay.h"
#include "platform/chatkern/chatlinehtml.h"
#include "platform/chatkern/roomconnection.h"
#include "room/clientengine.h"

namespace chatkern {

class TRoomEngine final : public IClientEngine {
 public:
  // Starts with one reference, the creator's.
  explicit TRoomEngine(TRoomTimings timings = {});
  // A copy would hold the same raw FConnection and FSink pointers while counting its references
  // apart.
  TRoomEngine(const TRoomEngine&) = delete;
  TRoomEngine& operator=(const TRoomEngine&) = delete;

  uint32_t AddRef() override;
  uint32_t Release() override;

  void SetSink(IClientViewSink* sink) override;
  void AddServer(uint32_t ipv4) override;
  void ClearServers() override;
  void EnterRoom(uint32_t roomId, uint32_t userId, const char* roomPassword,
                 const char* loginDigest, uint16_t port, uint8_t hidden,
                 uint32_t roomsEntered) override;
  void LeaveRoom() override;
  void RequestMic(int32_t kind) override;
  void InviteToMic(int32_t kind, uint32_t userId) override;
  void LeaveMic() override;
  void DropFromMic(uint32_t userId) override;
  // Overridden because IClientEngine declares it; a call has no effect.
  void Reserved10() override {}
  void SendChatText(uint32_t AUserIDTo, const char* ANickNameTo, uint8_t AIsStealthily,
                    uint8_t AIsAutoReply, const char* AHtml) override;
  void GiveGift(uint32_t userId, int32_t giftId, int32_t count, const char* message,
                uint8_t world) override;
  void GiveCheque(uint32_t userId, int32_t giftId, int32_t amount, const char* nickName) override;
  const TRoomSelfInfo* GetMyInfo() override;
  const TRoomUserInfo* GetUserInfo(uint32_t userId) override;
  void ChangeMyInfo(const char* currentDigest, const char* nickName, const char* newDigest,
                    int16_t face) override;
  // Sends the request only. The coins and points in FSelf change when HandleBalance gets the
  // service's figures, not here.
  void ExchangePoints(int32_t points) override;
  void PlayDice(int32_t kind) override;
  void AddFavorite() override;
  void QueryUserDetail(uint32_t userId) override;
  void SealUser(uint32_t userId, int32_t sealKey, const char* nickName) override;
  void ClearSeal(uint32_t userId, const char* nickName) override;
  void QueryUserIP(uint32_t userId) override;
  void AddTempManager(uint32_t userId) override;
  void RemoveTempManager(uint32_t userId) override;
  void AddRoomManager(uint32_t userId) override;
  void ManageUser(int32_t action, uint32_t userId) override;
  // A null html goes out as an empty notice; otherwise the bytes enter the message as they are,
  // with no decoding.
  void SendRoomNotice(const char* html) override;
  void SendSystemNotice(const char* html) override;
  void SendLoudspeaker(const char* html, uint8_t world) override;
  const TRoomInfo* GetRoomInfo() override;
  const TRoomTexts* GetRoomTexts() override;
  void SaveRoomInfo(const TRoomInfo* info, uint8_t settingsChanged, const TRoomTexts* texts,
                    uint8_t textsChanged) override;
  void RequestPrivateVideo(uint32_t userId) override;
  void CloseUserVideo(uint32_t userId) override;
  void CutMicViewer(uint32_t userId) override;
  void AnswerPrivateVideo(uint32_t userId, uint8_t agree) override;
  void MuteUser(uint32_t userId, int32_t kind, uint32_t durationMs, uint8_t mute) override;
  void ReleaseEngine() override;
  void ShakeUser(uint32_t userId) override;
  int32_t GetMediaTicket(uint32_t streamUserId, uint8_t* buffer, int32_t size) override;

 private:
  enum class State { Idle, Connecting, Entering, Entered };

  // Private, so outside code can neither delete an engine nor put one on the stack; holders go
  // through AddRef and Release.
  ~TRoomEngine();

  // The gift and management requests call this without testing FState themselves.
  void Send(const velora::room::ClientMessage& message);
  void OnConnected();
  void OnUnreachable();
  void OnLost();
  void OnMessage(const velora::room::ServerMessage& message);

  void HandleEnterResult(const velora::room::EnterResult& result);
  void HandleUserEntered(const velora::room::User& user);
  void HandleUserLeft(uint32_t userId);
  void HandleChat(const velora::room::ChatLine& line);
  void HandleNotice(const velora::room::Notice& notice);
  void HandleMicState(uint32_t userId, int32_t micState);
  void HandleRole(uint32_t userId, uint32_t role);
  void HandleMuted(uint32_t userId, bool muted);
  void HandleSessionEnd(const velora::room::SessionEnd& end);
  void HandleVideoOpened(const velora::room::VideoOpened& opened);
  void HandleMicViewer(const velora::room::MicViewerChanged& changed);
  // Room management (roomenginemanagement.cpp).
  void ReadRoomSettings(const velora::room::RoomSettings& room);
  void HandleRoomSettings(const velora::room::RoomSettings& room);
  void HandleUserRenamed(const velora::room::UserRenamed& renamed);
  // Gifts and balances (roomenginegifts.cpp).
  void HandleBalance(const velora::room::Balance& balance);
  void HandleGiftShown(const velora::room::GiftShown& shown);
  void HandleGiftRecord(const velora::room::GiftRecord& record);
  // Colour words, loudspeakers, tickers, the room note
  // (roomenginedecorations.cpp).
  void HandleColorWord(const velora::room::ColorWordLine& line);
  void HandleLoudspeaker(const velora::room::LoudspeakerLine& line);
  void HandleTicker(const velora::room::Ticker& ticker);
  void ShowRoomNote();
  void ForgetRoom();

  TLineParty PartyOf(const velora::room::User& user) const;

  // Atomic, so counting itself is sound across threads; the other fields have no such protection
  // and belong to the engine's own thread.
  std::atomic<uint32_t> FRefCount{1};
  // Null is a normal state. Handlers that keep records, such as HandleBalance, still update them
  // without a sink; those that only display return at once.
  IClientViewSink* FSink = nullptr;
  bool FEnded = false;
  TRoomConnection* FConnection;  // freed through Detach
  State FState = State::Idle;
  bool FEndAnnounced = false;  // a final session end was told already
  std::vector<uint32_t> FServers;
  velora::room::EnterRequest FEnter;
  uint16_t FPort = 0;

  TChatLineHtml FLines;
  // HandleBalance sets the coins and points, HandleUserRenamed the nickname and face. The own user
  // can also stand in FUsers, so a rename is applied to both.
  TRoomSelfInfo FSelf{};
  // Replaced as a whole, together with FTexts, by ReadRoomSettings. SaveRoomInfo takes the room id
  // from here, not from the record its caller passes.
  TRoomInfo FRoom{};
  TRoomTexts FTexts{};
  // Keyed by user id. A std::map does not move its nodes, so a record's address holds while other
  // users come and go, until that record itself is erased.
  std::map<uint32_t, TRoomUserInfo> FUsers;
  // The member's media secret of this entry; gone with the room.
  std::optional<mediarelay::Secret> FMediaSecret;
};

// The room note: the room's notices that are set, one after another.
QString RoomNoteHtml(const TRoomTexts& texts);

}  // namespace chatkern
