// The room hall: chat lines, whispers, shakes, dice and favourites.

#include "service/rooms/roomhall.h"

#include <algorithm>
#include <climits>
#include <random>

#include "service/rooms/chathtmlcleaner.h"
#include "service/rooms/colorwordcode.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;
using rights::MenuItem;

// Checks run from cheap to specific: empty text, the sender's own limits, the room's chat
// switches, then the target. Each refusal but the first is told to the sender, and nothing is
// relayed until all have passed.
void RoomHall::Chat(Member& member, const vr::ChatRequest& request) {
  LiveRoom& room = *RoomOf(member);
  if (Trimmed(request.html()).empty()) return;
  const uint32_t now = Now();
  // UINT32_MAX stands for "long ago": a first line, or any line while spacing is not enforced,
  // cannot come too soon.
  const uint32_t sinceLast = member.hasChatted && FOptions.enforceChatSpacing
                                 ? TicksBetween(member.lastChatTick, now)
                                 : UINT32_MAX;
  // The service measures the line in bytes of HTML, the input in its own
  // length: each against its own limit.
  const int length = static_cast<int>(std::min<size_t>(request.html().size(), INT_MAX));
  switch (rights::CheckSendChat(
      member.muted, member.role, TicksBetween(member.enteredTick, now), sinceLast, length,
      static_cast<int>(std::min<size_t>(FOptions.maxChatBytes, INT_MAX)))) {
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
  // A whisper without a target ID is handled as public chat.
  const bool whisper = request.whisper() && request.to_user_id() != 0;
  if (!rights::ChatAllowed(whisper, InfoOf(room.record), member.role)) {
    return Notify(member, whisper ? texts::kNoPrivateChat : texts::kNoPublicChat);
  }
  Member* target = nullptr;
  if (request.to_user_id() != 0) {
    target = MemberIn(room, request.to_user_id());
    // A hidden target gets the same answer as an absent one, so the reply does not give away that
    // a hidden user is in the room.
    if (!target || (target->hidden && !rights::MaySeeHiddenUsers(member.role))) {
      return Notify(member, texts::kTargetAway);
    }
  }
  if (IsColorWordCode(request.html())) {
    RelayColorWord(member, room, whisper ? nullptr : target, request.html());
    return;
  }
  // Set only after the checks, so a refused line does not restart the spacing.
  member.lastChatTick = now;
  member.hasChatted = true;

  vr::ServerMessage message;
  vr::ChatLine* line = message.mutable_chat();
  *line->mutable_from() = UserOf(member);
  line->set_whisper(whisper);
  line->set_auto_reply(request.auto_reply());
  line->set_html(CleanChatHtml(request.html()));
  if (target) {
    // The service's own record names the target, not the sender's claim.
    line->set_to_user_id(static_cast<uint32_t>(target->account.number));
    line->set_to_nick(ToWire(target->account.nickname));
    line->set_to_role(target->role);
    line->set_to_vip_kind(static_cast<uint32_t>(target->account.vipKind));
  }
  // A whisper always has a target here: it needs a nonzero ID, and an ID that finds nobody has
  // returned above. It goes to that one session only.
  if (whisper) {
    FOutbox.Send(target->session, message);
  } else {
    FOutbox.Broadcast(Audience(room, nullptr, member.session), message);
  }
}

// The rule check gets 0 as the target both when no ID was sent and when the ID is not in the room,
// so both end in the same refusal. The send at the end relies on that, as it uses the target
// without a further test.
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
  // As with chat, only a shake that goes out restarts the waiting time; a refused one costs
  // nothing.
  member.lastShakeTick = now;
  member.hasShaken = true;
  vr::ServerMessage message;
  *message.mutable_shaken()->mutable_from() = UserOf(member);
  FOutbox.Send(target->session, message);
}

// The service rolls the dice itself and sends the value to the room, so the request carries no
// number. The member's VIP kind is checked first, then the room's switch together with the role.
void RoomHall::Dice(Member& member) {
  LiveRoom& room = *RoomOf(member);
  if (!rights::MayPlayDice(static_cast<uint16_t>(member.account.vipKind))) {
    return Notify(member, texts::kVipOnly);
  }
  if (!rights::DiceAllowedInRoom(room.record.switches.AllowDice(), member.role))
    return Notify(member, texts::kNoDice);
  // One generator for each thread, seeded at its first roll, so calls on different threads share
  // no state.
  static thread_local std::mt19937 generator{std::random_device{}()};
  vr::ServerMessage message;
  message.mutable_notice()->set_kind(vr::NOTICE_DICE);
  *message.mutable_notice()->mutable_subject() = UserOf(member);
  // Both ends are included, so the value is 1 to 6.
  message.mutable_notice()->set_value(std::uniform_int_distribution<int>(1, 6)(generator));
  FOutbox.Broadcast(Audience(room, nullptr, 0), message);
}

void RoomHall::Favorite(Member& member) {
  FStore.AddFavourite(member.account.number, member.roomId);
  Notify(member, texts::kFavoriteAdded);
}

}  // namespace rooms
