#include "service/rooms/roomhall.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <random>

#include "common/gbk.h"
#include "service/log.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using rights::MenuItem;

namespace {
constexpr char kModule[] = "rooms";
constexpr uint32_t kOneDayMs = 86400000;

int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool IsPublicMic(int state) { return state == 1; }
bool IsPrivateMic(int state) { return state >= 2 && state <= 4; }

TRoomInfo InfoOf(const RoomRecord& record) {
  TRoomInfo info{};
  info.SetRoomID(static_cast<quint32>(record.number));
  info.SetMasterID(static_cast<quint32>(record.master));
  for (int i = 0; i < TRoomInfo::DeputyCount; ++i) {
    info.SetDeputyID(i + 1, static_cast<quint32>(record.deputies[i]));
  }
  info.SetHasPassword(record.HasPassword());
  info.SetGiftSpeed(record.giftSpeed);
  info.SetAllowDice(record.allowDice);
  info.SetFreePublicMic(record.freePublicMic);
  info.SetFreePrivateMic(record.freePrivateMic);
  info.SetRoomClosed(record.roomClosed);
  info.SetAllowColorWord(record.allowColorWord);
  info.SetAllowPublicChat(record.allowPublicChat);
  info.SetAllowPrivateChat(record.allowPrivateChat);
  info.SetAllowRoomNotice(record.allowRoomNotice);
  info.SetShowEnterLeave(record.showEnterLeave);
  return info;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}
}  // namespace

std::string ToWire(const std::string& utf8) {
  return gbk::encode(QString::fromStdString(utf8)).toStdString();
}

std::string FromWire(const std::string& gbkBytes) {
  return gbk::decode(QByteArray(gbkBytes.data(), static_cast<qsizetype>(gbkBytes.size())))
      .toStdString();
}

RoomHall::RoomHall(Store& store, RoomOutbox& outbox, HallOptions options)
    : FStore(store), FBlockedIps(store), FOutbox(outbox), FOptions(std::move(options)) {
  if (!FOptions.clock) FOptions.clock = &SystemClock::Instance();
  if (!FOptions.nowSeconds) FOptions.nowSeconds = SystemSeconds;
  // A service that stopped with people in a room left its temporary
  // managers behind.
  for (const RoomRecord& room : FStore.Rooms()) FStore.ClearTemporaryManagers(room.number);
}

uint32_t RoomHall::Now() const { return FOptions.clock->Now(); }

RoomHall::Member* RoomHall::Find(SessionId session) {
  const auto found = FSessions.find(session);
  return found != FSessions.end() ? &found->second : nullptr;
}

RoomHall::Member* RoomHall::MemberIn(LiveRoom& room, uint32_t userId) {
  const auto found = room.members.find(userId);
  return found != room.members.end() ? Find(found->second) : nullptr;
}

RoomHall::LiveRoom* RoomHall::RoomOf(const Member& member) {
  if (!member.entered) return nullptr;
  const auto found = FRooms.find(member.roomId);
  return found != FRooms.end() ? &found->second : nullptr;
}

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
  Leave(*member, true);
  FSessions.erase(session);
}

void RoomHall::Received(SessionId session, const vr::ClientMessage& message) {
  Member* member = Find(session);
  if (!member) return;
  if (!member->budget->Take()) {
    if (!member->floodLogged) {
      servicelog::Warning(kModule, "session " + std::to_string(session) +
                                       " sends too fast; its excess messages are dropped");
      member->floodLogged = true;
    }
    return;
  }
  if (message.has_enter()) {
    if (!member->entered) Enter(*member, message.enter());
    return;
  }
  if (!member->entered) return;  // nothing counts before entry
  switch (message.body_case()) {
    case vr::ClientMessage::kLeave:
      Leave(*member, true);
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
    default:
      break;
  }
}

// ---- entry ----

uint16_t RoomHall::RoomRole(const Account& account, const RoomRecord& room) const {
  int role = account.role;
  if (account.number == room.master) role = std::max(role, 50);
  for (int64_t deputy : room.deputies) {
    if (deputy != 0 && deputy == account.number) role = std::max(role, 49);
  }
  if (const auto kind = FStore.RoomManagerKind(room.number, account.number)) {
    role = std::max(role, static_cast<int>(*kind));
  }
  return static_cast<uint16_t>(std::clamp(role, 0, 255));
}

std::string RoomHall::EntryRefusal(const Member& member, const vr::EnterRequest& request,
                                   const Account* account, const RoomRecord* room,
                                   uint16_t role) const {
  if (!account || !FStore.CheckPassword(account->number, request.login_digest())) {
    return texts::kBadLogin;
  }
  if (account->locked) return texts::kLocked;
  if (!room) return texts::kNoRoom;
  const bool owner = role >= 49;  // owners, deputies and the site's staff
  if (!owner && FStore.IsBlacklisted(room->number, account->number)) return texts::kBlacklisted;
  if (!owner && FBlockedIps.IsBlocked(room->number, member.ip)) return texts::kIpBlocked;
  if (!owner && room->roomClosed) return texts::kClosed;
  if (!owner && room->HasPassword() && FromWire(request.room_password()) != room->password) {
    return texts::kWrongPassword;
  }
  if (request.hidden() && !account->mayEnterHidden) return texts::kNoHiddenEntry;
  return {};
}

void RoomHall::Enter(Member& member, const vr::EnterRequest& request) {
  const std::optional<Account> account = FStore.FindAccount(request.user_id());
  const std::optional<RoomRecord> room = FStore.FindRoom(request.room_id());
  const uint16_t role = account && room ? RoomRole(*account, *room) : 0;
  const std::string refusal =
      EntryRefusal(member, request, account ? &*account : nullptr, room ? &*room : nullptr, role);
  if (!refusal.empty()) {
    vr::ServerMessage answer;
    answer.mutable_enter_result()->set_ok(false);
    answer.mutable_enter_result()->set_reason(ToWire(refusal));
    FOutbox.Send(member.session, answer);
    FOutbox.Disconnect(member.session);
    return;
  }
  LiveRoom& live = FRooms[room->number];
  live.record = *room;  // settings are read afresh at every entry
  if (Member* earlier = MemberIn(live, static_cast<uint32_t>(account->number))) {
    Kick(*earlier, texts::kEnteredElsewhere);
  }
  member.account = *account;
  member.roomId = room->number;
  member.role = role;
  member.hidden = request.hidden();
  member.muted = FStore.IsMuted(room->number, account->number, FOptions.nowSeconds());
  member.micState = 0;
  member.enteredTick = Now();
  member.hasChatted = member.hasShaken = false;
  Admit(member, live);
}

void RoomHall::Admit(Member& member, LiveRoom& room) {
  const RoomRecord& record = room.record;
  vr::ServerMessage welcome;
  vr::EnterResult* result = welcome.mutable_enter_result();
  result->set_ok(true);
  *result->mutable_self() = UserOf(member);
  result->set_coins(static_cast<int32_t>(std::min<int64_t>(member.account.coins, kMaxCoins)));
  result->set_points(static_cast<int32_t>(std::min<int64_t>(member.account.points, kMaxCoins)));
  vr::RoomSettings* settings = result->mutable_room();
  settings->set_room_id(static_cast<uint32_t>(record.number));
  settings->set_name(ToWire(record.name));
  settings->set_master_id(static_cast<uint32_t>(record.master));
  for (int64_t deputy : record.deputies) settings->add_deputy_ids(static_cast<uint32_t>(deputy));
  settings->set_has_password(record.HasPassword());
  if (rights::MayOpenRoomSettings(member.role)) settings->set_password(ToWire(record.password));
  settings->set_gift_speed(record.giftSpeed);
  settings->set_allow_dice(record.allowDice);
  settings->set_free_public_mic(record.freePublicMic);
  settings->set_free_private_mic(record.freePrivateMic);
  settings->set_room_closed(record.roomClosed);
  settings->set_allow_color_word(record.allowColorWord);
  settings->set_allow_public_chat(record.allowPublicChat);
  settings->set_allow_private_chat(record.allowPrivateChat);
  settings->set_allow_room_notice(record.allowRoomNotice);
  settings->set_show_enter_leave(record.showEnterLeave);
  settings->set_welcome(ToWire(record.welcome));
  settings->set_notice1(ToWire(record.notices[0]));
  settings->set_notice2(ToWire(record.notices[1]));
  settings->set_notice3(ToWire(record.notices[2]));
  FOutbox.Send(member.session, welcome);

  member.entered = true;
  const uint32_t userId = static_cast<uint32_t>(member.account.number);
  room.members[userId] = member.session;

  // The newcomer's list: everyone it may see, itself included.
  const bool seesHidden = rights::MaySeeHiddenUsers(member.role);
  for (const auto& [id, session] : room.members) {
    const Member* other = Find(session);
    if (!other || (other->hidden && !seesHidden && id != userId)) continue;
    vr::ServerMessage entered;
    *entered.mutable_user_entered()->mutable_user() = UserOf(*other);
    FOutbox.Send(member.session, entered);
  }
  vr::ServerMessage arrival;
  *arrival.mutable_user_entered()->mutable_user() = UserOf(member);
  FOutbox.Broadcast(Audience(room, &member, member.session), arrival);

  if (record.showEnterLeave && !member.hidden) {
    vr::ServerMessage line;
    line.mutable_notice()->set_kind(vr::NOTICE_ENTER);
    *line.mutable_notice()->mutable_subject() = UserOf(member);
    FOutbox.Broadcast(Audience(room, nullptr, 0), line);
  }
  const bool ownerPresent = room.members.count(static_cast<uint32_t>(record.master)) != 0;
  if (ownerPresent && member.account.number != record.master && !Trimmed(record.welcome).empty()) {
    vr::ServerMessage greeting;
    greeting.mutable_notice()->set_kind(vr::NOTICE_GREETING);
    greeting.mutable_notice()->set_text(ToWire(record.welcome));
    FOutbox.Send(member.session, greeting);
  }
}

void RoomHall::Leave(Member& member, bool announce) {
  LiveRoom* room = RoomOf(member);
  member.entered = false;
  if (!room) return;
  const uint32_t userId = static_cast<uint32_t>(member.account.number);
  const auto found = room->members.find(userId);
  if (found == room->members.end() || found->second != member.session) return;
  if (IsPublicMic(member.micState)) FreePublicMic(*room, member);
  room->micQueue.erase(std::remove(room->micQueue.begin(), room->micQueue.end(), userId),
                       room->micQueue.end());
  room->members.erase(found);
  if (room->members.empty()) {
    // Temporary managers last while the room runs: an empty room ends them.
    FStore.ClearTemporaryManagers(room->record.number);
  }

  vr::ServerMessage gone;
  gone.mutable_user_left()->set_user_id(userId);
  FOutbox.Broadcast(Audience(*room, &member, 0), gone);
  if (announce && room->record.showEnterLeave && !member.hidden) {
    vr::ServerMessage line;
    line.mutable_notice()->set_kind(vr::NOTICE_LEAVE);
    *line.mutable_notice()->mutable_subject() = UserOf(member);
    FOutbox.Broadcast(Audience(*room, nullptr, 0), line);
  }
}

// ---- chat and the small commands ----

void RoomHall::Chat(Member& member, const vr::ChatRequest& request) {
  LiveRoom& room = *RoomOf(member);
  if (Trimmed(request.html()).empty()) return;
  const uint32_t now = Now();
  const uint32_t sinceLast = member.hasChatted && FOptions.enforceChatSpacing
                                 ? TicksBetween(member.lastChatTick, now)
                                 : UINT32_MAX;
  const int length = request.html().size() > FOptions.maxChatBytes ? 2 : 0;
  switch (rights::CheckSendChat(member.muted, member.role, TicksBetween(member.enteredTick, now),
                                sinceLast, length, 1)) {
    case rights::SendRefusal::Muted:
      return Notify(member, texts::kMuted);
    case rights::SendRefusal::GuestWaiting:
      return Notify(member, texts::kGuestWaiting);
    case rights::SendRefusal::TooFast:
      return Notify(member, texts::kTooFast);
    case rights::SendRefusal::TooLong:
      return Notify(member, texts::kTooLong);
    case rights::SendRefusal::None:
      break;
  }
  const bool whisper = request.whisper() && request.to_user_id() != 0;
  if (!rights::ChatAllowed(whisper, InfoOf(room.record), member.role)) {
    return Notify(member, whisper ? texts::kNoPrivateChat : texts::kNoPublicChat);
  }
  Member* target = nullptr;
  if (request.to_user_id() != 0) {
    target = MemberIn(room, request.to_user_id());
    if (!target || (target->hidden && !rights::MaySeeHiddenUsers(member.role))) {
      return Notify(member, texts::kTargetAway);
    }
  }
  member.lastChatTick = now;
  member.hasChatted = true;

  vr::ServerMessage message;
  vr::ChatLine* line = message.mutable_chat();
  *line->mutable_from() = UserOf(member);
  line->set_whisper(whisper);
  line->set_auto_reply(request.auto_reply());
  line->set_html(request.html());
  if (target) {
    // The service's own record names the target, not the sender's claim.
    line->set_to_user_id(static_cast<uint32_t>(target->account.number));
    line->set_to_nick(ToWire(target->account.nickname));
    line->set_to_role(target->role);
    line->set_to_vip_kind(static_cast<uint32_t>(target->account.vipKind));
  }
  if (whisper) {
    FOutbox.Send(target->session, message);
  } else {
    FOutbox.Broadcast(Audience(room, nullptr, member.session), message);
  }
}

void RoomHall::Shake(Member& member, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  const uint32_t now = Now();
  const uint32_t since = member.hasShaken ? TicksBetween(member.lastShakeTick, now) : UINT32_MAX;
  Member* target = targetId != 0 ? MemberIn(room, targetId) : nullptr;
  switch (rights::CheckShake(member.role, target ? static_cast<int64_t>(targetId) : 0, since)) {
    case rights::ShakeRefusal::NoRight:
      return Notify(member, texts::kNoShakeRight);
    case rights::ShakeRefusal::NoTarget:
      return Notify(member, texts::kNoShakeTarget);
    case rights::ShakeRefusal::TooOften:
      return Notify(member, texts::kShakeTooOften);
    case rights::ShakeRefusal::None:
      break;
  }
  member.lastShakeTick = now;
  member.hasShaken = true;
  vr::ServerMessage message;
  *message.mutable_shaken()->mutable_from() = UserOf(member);
  FOutbox.Send(target->session, message);
}

void RoomHall::Dice(Member& member) {
  LiveRoom& room = *RoomOf(member);
  if (!rights::MayPlayDice(static_cast<uint16_t>(member.account.vipKind))) {
    return Notify(member, texts::kVipOnly);
  }
  if (!room.record.allowDice && member.role != 255) return Notify(member, texts::kNoDice);
  static thread_local std::mt19937 generator{std::random_device{}()};
  vr::ServerMessage message;
  message.mutable_notice()->set_kind(vr::NOTICE_DICE);
  *message.mutable_notice()->mutable_subject() = UserOf(member);
  message.mutable_notice()->set_value(std::uniform_int_distribution<int>(1, 6)(generator));
  FOutbox.Broadcast(Audience(room, nullptr, 0), message);
}

void RoomHall::Favorite(Member& member) {
  FStore.AddFavourite(member.account.number, member.roomId);
  Notify(member, texts::kFavoriteAdded);
}

// ---- microphones ----

void RoomHall::SetMicState(LiveRoom& room, Member& member, int state) {
  member.micState = state;
  vr::ServerMessage message;
  message.mutable_mic_state()->set_user_id(static_cast<uint32_t>(member.account.number));
  message.mutable_mic_state()->set_mic_state(state);
  FOutbox.Broadcast(Audience(room, &member, 0), message);
}

void RoomHall::FreePublicMic(LiveRoom& room, Member& member) {
  for (uint32_t& slot : room.micSlots) {
    if (slot == member.account.number) slot = 0;
  }
}

void RoomHall::PromoteQueue(LiveRoom& room) {
  for (uint32_t& slot : room.micSlots) {
    while (slot == 0 && !room.micQueue.empty()) {
      const uint32_t next = room.micQueue.front();
      room.micQueue.pop_front();
      Member* member = MemberIn(room, next);
      if (!member) continue;
      slot = next;
      SetMicState(room, *member, 1);
    }
  }
}

void RoomHall::RequestMic(Member& member, int kind) {
  LiveRoom& room = *RoomOf(member);
  const uint32_t userId = static_cast<uint32_t>(member.account.number);
  if (member.micState > 0) return;
  if (kind == 1) {
    if (!room.record.freePublicMic && !rights::IsManagerRank(member.role)) {
      return Notify(member, texts::kNoFreePublicMic);
    }
    if (std::find(room.micQueue.begin(), room.micQueue.end(), userId) != room.micQueue.end()) {
      return;
    }
    room.micQueue.push_back(userId);
    PromoteQueue(room);
    if (member.micState != 1) {
      Notify(member, QString::asprintf(texts::kMicQueued, static_cast<int>(room.micQueue.size()))
                         .toStdString());
    }
    return;
  }
  if (!IsPrivateMic(kind)) return;
  const uint16_t vip = static_cast<uint16_t>(member.account.vipKind);
  if (!room.record.freePrivateMic && !rights::IsVip(vip) && !rights::IsManagerRank(member.role)) {
    return Notify(member, texts::kNoFreePrivateMic);
  }
  SetMicState(room, member, kind);
}

void RoomHall::LeaveMic(Member& member) {
  LiveRoom& room = *RoomOf(member);
  const uint32_t userId = static_cast<uint32_t>(member.account.number);
  room.micQueue.erase(std::remove(room.micQueue.begin(), room.micQueue.end(), userId),
                      room.micQueue.end());
  if (member.micState == 0) return;
  const bool wasPublic = IsPublicMic(member.micState);
  if (wasPublic) FreePublicMic(room, member);
  SetMicState(room, member, 0);
  if (wasPublic) PromoteQueue(room);
}

void RoomHall::InviteToMic(Member& member, int kind, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  if (kind == 1) {
    if (!MenuAllows(member, room, *target, MenuItem::AddMic))
      return Notify(member, texts::kNoRight);
    if (target->micState > 0) return;
    room.micQueue.erase(std::remove(room.micQueue.begin(), room.micQueue.end(), targetId),
                        room.micQueue.end());
    room.micQueue.push_front(targetId);  // an invitation goes before the queue
    PromoteQueue(room);
    return;
  }
  if (kind == 3) {
    if (!MenuAllows(member, room, *target, MenuItem::AddVIPMic) ||
        !rights::MayInviteToVipMic(static_cast<int16_t>(target->micState))) {
      return Notify(member, texts::kNoRight);
    }
    if (IsPublicMic(target->micState)) FreePublicMic(room, *target);
    SetMicState(room, *target, 3);
    PromoteQueue(room);
  }
}

void RoomHall::DropFromMic(Member& member, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target || target->micState <= 0) return;
  const MenuItem item = IsPublicMic(target->micState) ? MenuItem::AddMic : MenuItem::CancelPriMic;
  if (!MenuAllows(member, room, *target, item)) return Notify(member, texts::kNoRight);
  LeaveMic(*target);
}

// ---- management ----

bool RoomHall::MenuAllows(const Member& own, const LiveRoom& room, const Member& target,
                          MenuItem item) const {
  TRoomSelfInfo self{};
  self.SetUserID(static_cast<quint32>(own.account.number));
  self.SetRole(own.role);
  self.SetVipKind(static_cast<quint16>(own.account.vipKind));
  self.SetIsMuted(own.muted);
  rights::TMenuTarget menuTarget;
  menuTarget.UserID = static_cast<uint32_t>(target.account.number);
  menuTarget.Role = target.role;
  menuTarget.MicState = static_cast<int16_t>(target.micState);
  menuTarget.IsMuted = target.muted;
  const rights::TUserMenuState state = rights::UserMenuState(self, InfoOf(room.record), menuTarget);
  return state[item].Visible && state[item].Enabled;
}

void RoomHall::Kick(Member& target, const char* text) {
  vr::ServerMessage end;
  end.mutable_session_end()->set_kind(0);
  end.mutable_session_end()->set_text(ToWire(text));
  FOutbox.Send(target.session, end);
  Leave(target, true);
  FOutbox.Disconnect(target.session);
}

void RoomHall::Manage(Member& member, int action, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  MenuItem item;
  switch (action) {
    case 1:
      item = MenuItem::DropUser;
      break;
    case 2:
      item = MenuItem::DropAndBlackUser;
      break;
    case 3:
      item = MenuItem::DropAndBlackIP;
      break;
    case 4:
      item = MenuItem::BlackUser;
      break;
    default:
      return;
  }
  if (!MenuAllows(member, room, *target, item)) return Notify(member, texts::kNoRight);
  // Nobody acts on an equal or higher rank: a temporary manager cannot
  // throw out the owner.
  if (target->role >= member.role) return Notify(member, texts::kOutranked);
  if (action != 1) FStore.AddToBlacklist(room.record.number, target->account.number);
  if (action == 3) FBlockedIps.Block(room.record.number, target->ip);
  servicelog::Info(kModule, "user " + std::to_string(member.account.number) + " action " +
                                std::to_string(action) + " on user " +
                                std::to_string(target->account.number) + " in room " +
                                std::to_string(room.record.number));
  if (action == 4) return;
  Kick(*target, action == 1 ? texts::kKicked : texts::kKickedAndBlacklisted);
}

void RoomHall::MuteUser(Member& member, const vr::MuteRequest& request) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, request.user_id());
  if (!target) return Notify(member, texts::kTargetAway);
  if (!MenuAllows(member, room, *target, MenuItem::BanChat)) return Notify(member, texts::kNoRight);
  if (target->role >= member.role) return Notify(member, texts::kOutranked);
  if (request.mute()) {
    const uint32_t ms =
        std::min(request.duration_ms() == 0 ? kOneDayMs : request.duration_ms(), kOneDayMs);
    FStore.Mute(room.record.number, target->account.number,
                FOptions.nowSeconds() + std::max<int64_t>(ms / 1000, 1));
  } else {
    FStore.Unmute(room.record.number, target->account.number);
  }
  target->muted = request.mute();
  vr::ServerMessage message;
  message.mutable_muted()->set_user_id(request.user_id());
  message.mutable_muted()->set_muted(target->muted);
  FOutbox.Broadcast(Audience(room, target, 0), message);
}

void RoomHall::Managers(Member& member, vr::ManagerOp op, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  const int64_t roomId = room.record.number;
  const int64_t account = target->account.number;
  switch (op) {
    case vr::ADD_TEMP_MANAGER:
      if (!MenuAllows(member, room, *target, MenuItem::AddTmpManager) ||
          rights::TmpManagerActionFor(target->role) != rights::TmpManagerAction::Add) {
        return Notify(member, texts::kNoRight);
      }
      FStore.SetRoomManager(roomId, account, ManagerKind::Temporary);
      break;
    case vr::REMOVE_TEMP_MANAGER:
      if (!MenuAllows(member, room, *target, MenuItem::AddTmpManager) ||
          rights::TmpManagerActionFor(target->role) != rights::TmpManagerAction::Remove) {
        return Notify(member, texts::kNoRight);
      }
      FStore.RemoveRoomManager(roomId, account);
      break;
    case vr::ADD_ROOM_MANAGER:
      if (!MenuAllows(member, room, *target, MenuItem::AddRoomManager) || target->role >= 30) {
        return Notify(member, texts::kNoRight);
      }
      FStore.SetRoomManager(roomId, account, ManagerKind::Room);
      break;
    default:
      return;
  }
  target->role = RoomRole(target->account, room.record);
  vr::ServerMessage message;
  message.mutable_role()->set_user_id(targetId);
  message.mutable_role()->set_role(target->role);
  FOutbox.Broadcast(Audience(room, target, 0), message);
}

void RoomHall::QueryIp(Member& member, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  if (!MenuAllows(member, room, *target, MenuItem::InquiryIP))
    return Notify(member, texts::kNoRight);
  vr::ServerMessage message;
  message.mutable_detail()->set_user_id(targetId);
  message.mutable_detail()->set_ip(target->ip);
  FOutbox.Send(member.session, message);
}

// ---- who hears what ----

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
  user.set_seal_id(-1);
  return user;
}

// Everyone in the room but `except`; news about a hidden member reaches
// only those who may see hidden users, and the member itself.
std::vector<SessionId> RoomHall::Audience(const LiveRoom& room, const Member* about,
                                          SessionId except) {
  std::vector<SessionId> sessions;
  sessions.reserve(room.members.size());
  const bool secret = about && about->hidden;
  for (const auto& [id, session] : room.members) {
    if (session == except) continue;
    if (secret && session != about->session) {
      const Member* listener = Find(session);
      if (!listener || !rights::MaySeeHiddenUsers(listener->role)) continue;
    }
    sessions.push_back(session);
  }
  return sessions;
}

void RoomHall::Notify(const Member& member, const std::string& utf8Text) {
  vr::ServerMessage message;
  message.mutable_notice()->set_kind(vr::NOTICE_SYSTEM);
  message.mutable_notice()->set_text(ToWire(utf8Text));
  FOutbox.Send(member.session, message);
}

}  // namespace rooms
