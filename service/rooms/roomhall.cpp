/*
 * Runs the life of a session in the hall and carries messages in and out. Connected creates a
 * member who is in no room yet, Received charges its message budget and passes each message to a
 * handler, and Disconnected takes it out of its room and erases it. FSessions owns the members; a
 * room holds session ids only, so the way from a room to a user leads through both maps. Messages
 * for one room go to the list Audience picks, while those for all rooms go through the broadcast
 * and come back by DeliverToEveryRoom.
 */
#include "service/rooms/roomhall.h"

#include <QString>
#include <chrono>

#include "common/gbk.h"
#include "service/log.h"
#include "service/rooms/hallhelpers.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;

namespace {
int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace

namespace hall {

TRoomInfo InfoOf(const RoomRecord& record) {
  TRoomInfo info{};
  info.SetRoomID(static_cast<quint32>(record.number));
  info.SetMasterID(static_cast<quint32>(record.master));
  for (int i = 0; i < TRoomInfo::DeputyCount; ++i) {
    // TRoomInfo counts deputies from 1 and the record from 0: deputies[0] becomes deputy 1.
    info.SetDeputyID(i + 1, static_cast<quint32>(record.deputies[i]));
  }
  info.SetHasPassword(record.HasPassword());
  info.SetGiftSpeed(record.giftSpeed);
  info.SetSwitches(record.switches);
  return info;
}

// Strips ASCII blanks only, which cannot split a UTF-8 character. In "\t hi \n" the first kept
// index is 2 and the last 3, so two characters from index 2 remain; a text of blanks alone gives
// an empty one.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}
}  // namespace hall

std::string ToWire(const std::string& utf8) {
  return gbk::encode(QString::fromStdString(utf8)).toStdString();
}

std::string FromWire(const std::string& gbkBytes) {
  // The length is passed along, so a zero byte within the text does not end it.
  return gbk::decode(QByteArray(gbkBytes.data(), static_cast<qsizetype>(gbkBytes.size())))
      .toStdString();
}

// Fills the gaps in the options before anything reads them: the subscription needs a broadcast,
// and loading the seals needs the time. The clock must be there before the first Connected, which
// builds a budget on it.
RoomHall::RoomHall(Store& store, RoomOutbox& outbox, HallOptions options)
    : FStore(store), FBlockedIps(store), FOutbox(outbox), FOptions(std::move(options)) {
  if (!FOptions.clock) FOptions.clock = &SystemClock::Instance();
  if (!FOptions.nowSeconds) FOptions.nowSeconds = SystemSeconds;
  if (!FOptions.broadcast) {
    FOwnBroadcast = std::make_unique<LocalBroadcast>();
    FOptions.broadcast = FOwnBroadcast.get();
  }
  // The callback holds this hall's address, so the token is kept for the destructor to end the
  // subscription.
  FBroadcastToken = FOptions.broadcast->Subscribe(
      [this](const vr::ServerMessage& message) { DeliverToEveryRoom(message); });
  // A service that stopped with people in a room left its temporary
  // managers behind.
  for (const RoomRecord& room : FStore.Rooms()) FStore.ClearTemporaryManagers(room.number);
  FSeals.Load(FOptions.nowSeconds());
}

// Without this a broadcast that outlives the hall would call into a destroyed object. The hall's
// own broadcast is still alive here, since members are destroyed after the destructor's body.
RoomHall::~RoomHall() { FOptions.broadcast->Unsubscribe(FBroadcastToken); }

uint32_t RoomHall::Now() const { return FOptions.clock->Now(); }

// The pointer leads into the map. It survives the coming and going of other sessions, but not the
// erasing of its own.
RoomHall::Member* RoomHall::Find(SessionId session) {
  const auto found = FSessions.find(session);
  return found != FSessions.end() ? &found->second : nullptr;
}

// Looks up the user's session in the room, then the member of that session. Null means that either
// step found nothing.
RoomHall::Member* RoomHall::MemberIn(LiveRoom& room, uint32_t userId) {
  const auto found = room.members.find(userId);
  return found != room.members.end() ? Find(found->second) : nullptr;
}

RoomHall::LiveRoom* RoomHall::RoomOf(const Member& member) {
  if (!member.entered) return nullptr;
  const auto found = FRooms.find(member.roomId);
  return found != FRooms.end() ? &found->second : nullptr;
}

// A session id that is used again gets a wholly new member: not entered, with a fresh budget and
// nothing left of the earlier one.
void RoomHall::Connected(SessionId session, uint32_t ipNetworkOrder) {
  Member member;
  member.session = session;
  member.ip = ipNetworkOrder;
  member.budget = std::make_unique<PeerBudget>(*FOptions.clock, FOptions.burstMessages,
                                               FOptions.messagesPerSecond);
  FSessions.insert_or_assign(session, std::move(member));
}

void RoomHall::Disconnected(SessionId session) {
  Member* member = Find(session);
  if (!member) return;
  // Leaving comes before the erase, which destroys the member that Leave works on. This is reached
  // as well by sessions that never entered or have already left on request, so Leave has to bear
  // both.
  Leave(*member, true);
  FSessions.erase(session);
}

void RoomHall::Received(SessionId session, const vr::ClientMessage& message) {
  Member* member = Find(session);
  if (!member) return;
  // Taken before the message is looked at, so ignored messages use up the budget too.
  if (!member->budget->Take()) {
    // The flag keeps a flood from writing a log line for each dropped message.
    if (!member->floodLogged) {
      servicelog::Warning(kModule, "session " + std::to_string(session) +
                                       " sends too fast; its excess messages are dropped");
      member->floodLogged = true;
    }
    return;
  }
  // Entry is the one request accepted from a member who is in no room; a second one after entry is
  // ignored.
  if (message.has_enter()) {
    if (!member->entered) Enter(*member, message.enter());
    return;
  }
  if (!member->entered) return;  // nothing counts before entry
  // From here on the member has entered. Handlers such as StampSeal and SaveSettings use RoomOf's
  // result without a null check and depend on this.
  switch (message.body_case()) {
    case vr::ClientMessage::kLeave:
      Leave(*member, true);
      // The room is left first and the connection closed last; the member is not used after that.
      FOutbox.Disconnect(session);
      break;
    case vr::ClientMessage::kChat:
      Chat(*member, message.chat());
      break;
    case vr::ClientMessage::kShake:
      Shake(*member, message.shake().user_id());
      break;
    case vr::ClientMessage::kDice:
      Dice(*member);
      break;
    case vr::ClientMessage::kFavorite:
      Favorite(*member);
      break;
    case vr::ClientMessage::kMicRequest:
      RequestMic(*member, message.mic_request().kind());
      break;
    case vr::ClientMessage::kMicLeave:
      LeaveMic(*member);
      break;
    case vr::ClientMessage::kMicInvite:
      InviteToMic(*member, message.mic_invite().kind(), message.mic_invite().user_id());
      break;
    case vr::ClientMessage::kMicDrop:
      DropFromMic(*member, message.mic_drop().user_id());
      break;
    case vr::ClientMessage::kManage:
      Manage(*member, message.manage().action(), message.manage().user_id());
      break;
    case vr::ClientMessage::kMute:
      MuteUser(*member, message.mute());
      break;
    case vr::ClientMessage::kManager:
      Managers(*member, message.manager().op(), message.manager().user_id());
      break;
    case vr::ClientMessage::kIpQuery:
      QueryIp(*member, message.ip_query().user_id());
      break;
    case vr::ClientMessage::kPrivateVideoRequest:
      RequestPrivateVideo(*member, message.private_video_request().owner_id());
      break;
    case vr::ClientMessage::kPrivateVideoStop:
      StopPrivateVideo(*member, message.private_video_stop().owner_id());
      break;
    case vr::ClientMessage::kPrivateVideoAnswer:
      AnswerPrivateVideo(*member, message.private_video_answer().viewer_id(),
                         message.private_video_answer().agree());
      break;
    case vr::ClientMessage::kSaveSettings:
      SaveSettings(*member, message.save_settings());
      break;
    case vr::ClientMessage::kRoomNotice:
      SendRoomNotice(*member, message.room_notice().html());
      break;
    case vr::ClientMessage::kSystemNotice:
      SendSystemNotice(*member, message.system_notice().html());
      break;
    case vr::ClientMessage::kLoudspeaker:
      SendLoudspeaker(*member, message.loudspeaker());
      break;
    case vr::ClientMessage::kDetailQuery:
      QueryDetail(*member, message.detail_query().user_id());
      break;
    case vr::ClientMessage::kMyInfo:
      ChangeMyInfo(*member, message.my_info());
      break;
    case vr::ClientMessage::kMicViewerCut:
      CutMicViewer(*member, message.mic_viewer_cut().viewer_id());
      break;
    case vr::ClientMessage::kSeal:
      StampSeal(*member, message.seal().user_id(), message.seal().seal_key());
      break;
    case vr::ClientMessage::kClearSeal:
      ClearSeal(*member, message.clear_seal().user_id());
      break;
    case vr::ClientMessage::kGift:
      GiveGift(*member, message.gift());
      break;
    case vr::ClientMessage::kCheque:
      GiveCheque(*member, message.cheque());
      break;
    case vr::ClientMessage::kExchange:
      ExchangePoints(*member, message.exchange().points());
      break;
    // A message without a body, or with one not listed above, is dropped without an answer.
    default:
      break;
  }
}

vr::User RoomHall::UserOf(const Member& member) const {
  vr::User user;
  user.set_user_id(static_cast<uint32_t>(member.account.number));
  user.set_nick(ToWire(member.account.nickname));
  user.set_face(member.account.face);
  user.set_role(member.role);
  user.set_vip_kind(static_cast<uint32_t>(member.account.vipKind));
  user.set_star_kind(static_cast<uint32_t>(member.account.starKind));
  user.set_mic_state(member.micState);
  user.set_hidden(member.hidden);
  user.set_muted(member.muted);
  // Read from the seal book at the moment of the call, not from the member, so there is no second
  // copy to keep in step.
  user.set_seal_id(FSeals.SealOf(member.account.number, FOptions.nowSeconds()));
  return user;
}

// Everyone in the room but `except`; news about a hidden member reaches
// only those who may see hidden users, and the member itself.
std::vector<SessionId> RoomHall::Audience(const LiveRoom& room, const Member* about,
                                          SessionId except) {
  std::vector<SessionId> sessions;
  sessions.reserve(room.members.size());
  // Without a subject, or with a visible one, the whole room is listed apart from the excepted
  // session.
  const bool secret = about && about->hidden;
  for (const auto& [id, session] : room.members) {
    if (session == except) continue;
    // Take a room of four with one hidden member and one other who may see hidden users: news
    // about the hidden member goes to those two.
    if (secret && session != about->session) {
      const Member* listener = Find(session);
      if (!listener || !rights::MaySeeHiddenUsers(listener->role)) continue;
    }
    sessions.push_back(session);
  }
  return sessions;
}

// Takes UTF-8 and encodes it here, so callers must not pass text that has been through ToWire
// already.
void RoomHall::Notify(const Member& member, const std::string& utf8Text) {
  vr::ServerMessage message;
  message.mutable_notice()->set_kind(vr::NOTICE_SYSTEM);
  message.mutable_notice()->set_text(ToWire(utf8Text));
  FOutbox.Send(member.session, message);
}

void RoomHall::PublishToEveryRoom(const vr::ServerMessage& message) {
  // This hall subscribes to the same broadcast, so its own members are reached through
  // DeliverToEveryRoom; sending to them here as well would double the message.
  FOptions.broadcast->Publish(message);
}

void RoomHall::DeliverToEveryRoom(const vr::ServerMessage& message) {
  std::vector<SessionId> sessions;
  for (const auto& [session, member] : FSessions) {
    // Connected sessions that have not entered a room are left out.
    if (member.entered) sessions.push_back(session);
  }
  if (!sessions.empty()) FOutbox.Broadcast(sessions, message);
}

}  // namespace rooms
