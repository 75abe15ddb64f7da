// The room hall: kicks, the black list, mutes, managers and IP queries.

#include "service/rooms/roomhall.h"

#include <algorithm>
#include <optional>

#include "service/log.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;
using rights::MenuItem;

// Feeds both members and the room's switches into the rule that computes the user menu, so the
// server decides an action by the same state a menu would show. Rank is a separate question:
// Manage, MuteUser and Managers ask OutranksForManaging as well.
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
  // An item that is shown but disabled is refused just like a hidden one.
  return state[item].Visible && state[item].Enabled;
}

// The closing text is sent first, while the session is still connected, then the member leaves the
// room, and the connection is cut last. The session is read again after Leave, so the Member must
// still exist when Leave returns.
void RoomHall::Kick(Member& target, const char* text) {
  vr::ServerMessage end;
  end.mutable_session_end()->set_kind(0);
  end.mutable_session_end()->set_text(ToWire(text));
  FOutbox.Send(target.session, end);
  Leave(target, true);
  FOutbox.Disconnect(target.session);
}

// Carries out a kick, a kick with an IP block or a blacklisting. Target, action, menu right and
// rank are checked in that order, and nothing is stored or sent to the target until all four pass.
void RoomHall::Manage(Member& member, int action, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  // An action number without a menu item is dropped silently. The cast to TManageAction below
  // relies on this check having sorted out unknown numbers.
  const std::optional<MenuItem> item = rights::ManageItemOf(action);
  if (!item) return;
  if (!MenuAllows(member, room, *target, *item)) return Notify(member, texts::kNoRight);
  if (!rights::OutranksForManaging(member.role, target->role))
    return Notify(member, texts::kTargetOutranks);
  const auto kind = static_cast<TManageAction>(action);
  // A plain kick leaves no lasting record, so the user may be blacklisted by any other action but
  // not by this one.
  if (kind != TManageAction::Kick)
    FStore.AddToBlacklist(room.record.number, target->account.number);
  // The address is taken from the live member, so this has to happen before Kick makes the target
  // leave.
  if (kind == TManageAction::KickAndBlockIp) FBlockedIps.Block(room.record.number, target->ip);
  servicelog::Info(kModule, "user " + std::to_string(member.account.number) + " action " +
                                std::to_string(action) + " on user " +
                                std::to_string(target->account.number) + " in room " +
                                std::to_string(room.record.number));
  // Blacklisting alone does not remove the user, who stays in the room for now.
  if (kind == TManageAction::Blacklist) return;
  Kick(*target, kind == TManageAction::Kick ? texts::kKicked : texts::kKickedAndBlacklisted);
}

// Stores the mute with its end time, or removes it, then updates the live member and tells the
// room. The live flag matters beyond the notice, because MenuAllows reads it for later actions.
void RoomHall::MuteUser(Member& member, const vr::MuteRequest& request) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, request.user_id());
  if (!target) return Notify(member, texts::kTargetAway);
  if (!MenuAllows(member, room, *target, MenuItem::BanChat)) return Notify(member, texts::kNoRight);
  if (!rights::OutranksForManaging(member.role, target->role))
    return Notify(member, texts::kTargetOutranks);
  if (request.mute()) {
    // A duration of 0 means a full day, and longer ones are cut to a day, so 172800000 ms becomes
    // 86400000.
    const uint32_t ms =
        std::min(request.duration_ms() == 0 ? kOneDayMs : request.duration_ms(), kOneDayMs);
    // The store takes an end time in seconds. 90500 ms adds 90 seconds, and anything under 1000
    // ms, which would divide down to 0, still adds one second.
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

// Gives or takes a manager's role. The rank check applies to each operation and comes first; every
// case then checks its own menu right before it touches the store.
void RoomHall::Managers(Member& member, vr::ManagerOp op, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  if (!rights::OutranksForManaging(member.role, target->role))
    return Notify(member, texts::kTargetOutranks);
  const int64_t roomId = room.record.number;
  const int64_t account = target->account.number;
  switch (op) {
    case vr::ADD_TEMP_MANAGER:
      // Adding and removing a temporary manager share one menu item, so the menu right alone
      // cannot tell them apart. The target's present role must also call for this very direction,
      // or the request is refused.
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
      if (!MenuAllows(member, room, *target, MenuItem::AddRoomManager)) {
        return Notify(member, texts::kNoRight);
      }
      FStore.SetRoomManager(roomId, account, ManagerKind::Room);
      break;
    // An unknown operation changes nothing and announces nothing.
    default:
      return;
  }
  // The role is worked out anew after the store has changed, not derived from the operation, and
  // the room is told that result.
  target->role = RoomRole(target->account, room.record);
  vr::ServerMessage message;
  message.mutable_role()->set_user_id(targetId);
  message.mutable_role()->set_role(target->role);
  FOutbox.Broadcast(Audience(room, target, 0), message);
}

// The address goes to the asker's session alone, and only if the asker's menu for this target
// offers the query.
void RoomHall::QueryIp(Member& member, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  if (!MenuAllows(member, room, *target, MenuItem::InquiryIP))
    return Notify(member, texts::kNoRight);
  vr::ServerMessage message;
  *message.mutable_user_ip()->mutable_user() = UserOf(*target);
  message.mutable_user_ip()->set_ip(target->ip);
  FOutbox.Send(member.session, message);
}

}  // namespace rooms
