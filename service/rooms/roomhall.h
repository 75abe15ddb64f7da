#pragma once
// The rooms of the service and everyone in them: entry checks, the user
// lists, chat and whispers, shakes, dice, favourites, the microphone queue
// with the streams of its holders on the media relay, private microphones
// with their viewers, mutes, kicks, the black list, managers and IP
// queries. Every right the client checks is
// checked here again, from the service's own records: nothing a client
// claims about itself is believed.
//
// One thread drives a hall (the room service's network thread); it takes
// no locks of its own. The store is thread-safe, and so are the online
// counts it publishes for other threads.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/mediarelay.h"
#include "common/ticks.h"
#include "gifts/sealcatalogue.h"
#include "room.pb.h"
#include "room/rights.h"
#include "room/roomrecords.h"
#include "service/lobby/peerbudget.h"
#include "service/media/mediaadmission.h"
#include "service/rooms/giftprices.h"
#include "service/rooms/ipblocklist.h"
#include "service/rooms/luckyodds.h"
#include "service/rooms/onlinecounts.h"
#include "service/rooms/roomoutbox.h"
#include "service/rooms/sealbook.h"
#include "service/rooms/servicebroadcast.h"
#include "service/security/guessguard.h"
#include "service/store/store.h"

namespace rooms {

// Where the clients reach the media relay of this room server: what the
// video notices carry. Addresses are IPv4 in network byte order.
struct MediaEndpoint {
  uint32_t address = 0;
  uint32_t secondAddress = 0;  // for users of another carrier; 0 none
  uint16_t port = 0;
};

struct HallOptions {
  // The tick counter the time rules read.
  const Clock* clock = nullptr;
  // Seconds since the epoch, for mutes kept in the store.
  std::function<int64_t()> nowSeconds;
  // The spacing of chat lines; switched off only by benchmarks that
  // measure the transport.
  bool enforceChatSpacing = true;
  // The largest chat HTML a line may carry, in bytes.
  size_t maxChatBytes = 8192;
  // Messages a session may send in a burst, and per second after it: a
  // client needs a few a second; the excess of a flood is dropped before
  // it reaches anyone else.
  uint32_t burstMessages = 60;
  uint32_t messagesPerSecond = 20;
  // The relay that admits the members' media sockets; none: the video
  // notices are still sent, but nothing is forwarded.
  media::MediaAdmission* media = nullptr;
  MediaEndpoint mediaEndpoint;
  // The gift catalogues prices and kinds are read from; none: no gift is
  // known and every gift request is refused.
  std::shared_ptr<const GiftCatalogues> gifts;
  // The lucky gift's prizes and the draw that decides them, uniform in
  // [0, 1); none: a random source of the hall's own.
  LuckyOdds luckyOdds;
  std::function<double()> luckyDraw;
  // A gift worth this many coins or more goes to the tickers too.
  int64_t giftTickerCoins = 500000;
  // Where messages for every room of the service go; none: the hall keeps
  // a broadcast of its own, so its rooms still reach each other.
  ServiceBroadcast* broadcast = nullptr;
  // The seals on sale, as the service's own copy of seal.ini lists them.
  std::vector<TSealInfo> seals;
  // Where failed entries (the account's password, a room's password)
  // count; none: no limit.
  GuessGuard* guessGuard = nullptr;
};

class RoomHall {
 public:
  RoomHall(Store& store, RoomOutbox& outbox, HallOptions options = {});
  ~RoomHall();
  RoomHall(const RoomHall&) = delete;
  RoomHall& operator=(const RoomHall&) = delete;

  void Connected(SessionId session, uint32_t ipNetworkOrder);
  // A well-formed message of the session.
  void Received(SessionId session, const velora::room::ClientMessage& message);
  // The session ended (left, dropped or timed out).
  void Disconnected(SessionId session);
  // What waits for time: seals whose time is over come off. The network
  // thread calls it between messages.
  void Tick();

  size_t SessionCount() const { return FSessions.size(); }
  // The session entered a room (it has left none since).
  bool HasEntered(SessionId session) const {
    const auto found = FSessions.find(session);
    return found != FSessions.end() && found->second.entered;
  }
  // Safe to read from any thread.
  const OnlineCounts& Online() const { return FOnline; }

 private:
  static constexpr int kPublicMicSlots = 3;

  struct Member {
    SessionId session = 0;
    uint32_t ip = 0;
    bool entered = false;
    int64_t roomId = 0;
    Account account;
    uint16_t role = 0;
    bool hidden = false;
    bool muted = false;
    int micState = 0;
    uint32_t enteredTick = 0;
    uint32_t lastChatTick = 0;
    bool hasChatted = false;
    uint32_t lastShakeTick = 0;
    bool hasShaken = false;
    std::unique_ptr<PeerBudget> budget;
    bool floodLogged = false;
    // Fresh at every admission; the relay knows it while the member stays.
    mediarelay::Secret mediaSecret{};
    // While the member holds a private microphone: the viewers its stream
    // admits, and those who wait for its consent.
    std::set<uint32_t> privateViewers;
    std::set<uint32_t> privateAskers;
  };

  struct LiveRoom {
    RoomRecord record;
    std::map<uint32_t, SessionId> members;  // by account number
    std::array<uint32_t, kPublicMicSlots> micSlots{};
    std::deque<uint32_t> micQueue;
  };

  uint32_t Now() const;
  Member* Find(SessionId session);
  Member* MemberIn(LiveRoom& room, uint32_t userId);
  LiveRoom* RoomOf(const Member& member);

  void Enter(Member& member, const velora::room::EnterRequest& request);
  std::string EntryRefusal(const Member& member, const velora::room::EnterRequest& request,
                           const Account* account, const RoomRecord* room, uint16_t role) const;
  // The refusal with the guessing limits: a wait while one lasts, failed
  // proofs counted.
  std::string GuardedEntryRefusal(const Member& member, const velora::room::EnterRequest& request,
                                  const Account* account, const RoomRecord* room,
                                  uint16_t role) const;
  void Admit(Member& member, LiveRoom& room);
  void Leave(Member& member, bool announce);
  void PublishOnline(const LiveRoom& room);

  void Chat(Member& member, const velora::room::ChatRequest& request);
  void Shake(Member& member, uint32_t target);
  void Dice(Member& member);
  void Favorite(Member& member);
  void RequestMic(Member& member, int kind);
  void LeaveMic(Member& member);
  void InviteToMic(Member& member, int kind, uint32_t target);
  void DropFromMic(Member& member, uint32_t target);
  void Manage(Member& member, int action, uint32_t target);
  void MuteUser(Member& member, const velora::room::MuteRequest& request);
  void Managers(Member& member, velora::room::ManagerOp op, uint32_t target);
  void QueryIp(Member& member, uint32_t target);

  // Room management: the settings form's save, the notices, the details
  // of a user and the own personal settings.
  void SaveSettings(Member& member, const velora::room::RoomSettingsSave& save);
  // Empty when the save may be made; `updated` is then the new record.
  std::string SettingsRefusal(const Member& member, const RoomRecord& current,
                              const velora::room::RoomSettingsSave& save, RoomRecord& updated);
  // The settings as a member sees them: the password only for those who
  // may change it.
  void FillRoomSettings(const RoomRecord& record, bool withPassword,
                        velora::room::RoomSettings& settings) const;
  void SendRoomNotice(Member& member, const std::string& html);
  void SendSystemNotice(Member& member, const std::string& html);
  void QueryDetail(Member& member, uint32_t target);
  // Colour words, loudspeakers and tickers (hallloudspeaker.cpp).
  void RelayColorWord(Member& member, LiveRoom& room, const Member* target,
                      const std::string& code);
  void SendLoudspeaker(Member& member, const velora::room::LoudspeakerRequest& request);
  // An announcement for the tickers of every room.
  void PublishTicker(const std::string& html, int32_t amount);
  void ChangeMyInfo(Member& member, const velora::room::MyInfoChange& change);

  // The user menu's decision for the own member over the target.
  bool MenuAllows(const Member& own, const LiveRoom& room, const Member& target,
                  rights::MenuItem item) const;
  uint16_t RoomRole(const Account& account, const RoomRecord& room) const;
  // Ends the member's session with a final notice, as a kick does.
  void Kick(Member& target, const char* text);
  void SetMicState(LiveRoom& room, Member& member, int state);
  void FreePublicMic(LiveRoom& room, Member& member);
  void PromoteQueue(LiveRoom& room);
  // The holder's stream on the relay and its notices to the room; slot is
  // the value the notices carry.
  void OpenVideo(LiveRoom& room, const Member& holder, int micKind, uint16_t slot);
  void CloseVideo(LiveRoom& room, const Member& holder, uint16_t slot);
  velora::room::ServerMessage VideoOpenedOf(const Member& holder, int micKind, uint16_t slot) const;

  // Private microphones: the owner's restricted stream, opened for the
  // owner alone; each viewer is allowed on the relay and told as it is
  // admitted.
  void OpenPrivateVideo(LiveRoom& room, const Member& owner);
  // Every viewer's window closes and the stream ends; the owner hears of
  // it too while it stays in the room.
  void ClosePrivateVideo(LiveRoom& room, Member& owner, bool ownerStays);
  void RequestPrivateVideo(Member& viewer, uint32_t ownerId);
  void AnswerPrivateVideo(Member& owner, uint32_t viewerId, bool agree);
  void CutMicViewer(Member& owner, uint32_t viewerId);
  void StopPrivateVideo(Member& viewer, uint32_t ownerId);
  void AdmitViewer(LiveRoom& room, Member& owner, const Member& viewer);
  // A leaving member stops watching every private microphone.
  void LeaveAsViewer(LiveRoom& room, const Member& viewer);
  velora::room::ServerMessage MicViewerOf(const Member& viewer,
                                          velora::room::MicViewerKind kind) const;

  // Gifts, cheques and the points exchange (hallgifts.cpp).
  void GiveGift(Member& giver, const velora::room::GiftRequest& request);
  void GiveCheque(Member& giver, const velora::room::ChequeRequest& request);
  void ExchangePoints(Member& member, int32_t points);
  struct GiftGiving;
  void BookGift(Member& giver, LiveRoom& room, const GiftGiving& giving);
  // The new balances to every member of this hall whose balance moved.
  void TellBalances(const BookingOutcome& outcome);
  double LuckyDraw();

  // Seals, paid from the asking member's purse through the store's booking.
  const TSealInfo* SealOffer(int32_t sealKey) const;
  void StampSeal(Member& member, uint32_t target, int32_t sealKey);
  void ClearSeal(Member& member, uint32_t target);
  // False, with the member told why, when the purse is short. Alongside is
  // the seal's own change, written in the same transaction as its price.
  bool PaySeal(Member& member, BookingKind kind, int64_t price, const std::string& memo,
               const char* shortText, std::function<void(Database&)> alongside);
  // The account's seal now, to everyone in each room the account is in.
  void TellSeal(int64_t account);

  velora::room::User UserOf(const Member& member) const;
  std::vector<SessionId> Audience(const LiveRoom& room, const Member* about, SessionId except);
  void Notify(const Member& member, const std::string& utf8Text);
  // To every room of the service, this hall's own among them.
  void PublishToEveryRoom(const velora::room::ServerMessage& message);
  // What the broadcast brings: to every entered member of this hall.
  void DeliverToEveryRoom(const velora::room::ServerMessage& message);

  Store& FStore;
  IpBlockList FBlockedIps;
  RoomOutbox& FOutbox;
  HallOptions FOptions;
  std::unique_ptr<LocalBroadcast> FOwnBroadcast;
  int FBroadcastToken = 0;
  std::map<SessionId, Member> FSessions;
  std::map<int64_t, LiveRoom> FRooms;
  OnlineCounts FOnline;
  SealBook FSeals{FStore};
  int64_t FNextSealCheck = 0;
};

// Texts: UTF-8 in the store, GBK on the wire.
std::string ToWire(const std::string& utf8);
std::string FromWire(const std::string& gbkBytes);

}  // namespace rooms
