// The room hall: entry checks, admission and leaving.

#include "service/rooms/roomhall.h"

#include <openssl/rand.h>

#include <algorithm>

#include "common/proto/roomswitchwire.h"
#include "service/log.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;
using rights::MenuItem;

// The highest claim wins, since each step can only raise the role. An account of role 10 that is a
// deputy gets 49, and 50 if it is also the room's master; a site role of 100 stays 100 in either
// case.
uint16_t RoomHall::RoomRole(const Account& account, const RoomRecord& room) const {
  int role = account.role;
  if (account.number == room.master) role = std::max(role, 50);
  for (int64_t deputy : room.deputies) {
    // A deputy entry of 0 names nobody and must not match an account numbered 0.
    if (deputy != 0 && deputy == account.number) role = std::max(role, 49);
  }
  if (const auto kind = FStore.RoomManagerKind(room.number, account.number)) {
    role = std::max(role, static_cast<int>(*kind));
  }
  return static_cast<uint16_t>(std::clamp(role, 0, 255));
}

// Returns the reason for a refusal, or an empty text when the member may enter. The order matters:
// the password comes first, so a caller without it learns nothing about a lock, the room or a
// blacklist. Account and room may be null, and each is tested before its first use.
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
  if (!owner && room->switches.RoomClosed()) return texts::kClosed;
  if (!owner && room->HasPassword() && FromWire(request.room_password()) != room->password) {
    return texts::kWrongPassword;
  }
  // This holds for owners and staff too: hidden entry hangs on the account's own permission, not
  // on the role.
  if (request.hidden() && !account->mayEnterHidden) return texts::kNoHiddenEntry;
  return {};
}

// Looks up account and room, asks for a refusal, and only then touches the live room. A refused
// session gets the reason and is disconnected. The dereferences after the refusal rely on a
// missing account or room having been refused.
void RoomHall::Enter(Member& member, const vr::EnterRequest& request) {
  const std::optional<Account> account = FStore.FindAccount(request.user_id());
  const std::optional<RoomRecord> room = FStore.FindRoom(request.room_id());
  // The role can only be worked out with both records; 0 gives no privileges in the checks.
  const uint16_t role = account && room ? RoomRole(*account, *room) : 0;
  const std::string refusal = GuardedEntryRefusal(member, request, account ? &*account : nullptr,
                                                  room ? &*room : nullptr, role);
  if (!refusal.empty()) {
    vr::ServerMessage answer;
    answer.mutable_enter_result()->set_ok(false);
    answer.mutable_enter_result()->set_reason(ToWire(refusal));
    FOutbox.Send(member.session, answer);
    FOutbox.Disconnect(member.session);
    return;
  }
  // Creates the live room at its first entry and finds the running one later.
  LiveRoom& live = FRooms[room->number];
  live.record = *room;  // settings are read afresh at every entry
  // A room keeps one session for each user ID, so the earlier one has to go before Admit writes
  // the new session under the same ID.
  if (Member* earlier = MemberIn(live, static_cast<uint32_t>(account->number))) {
    Kick(*earlier, texts::kEnteredElsewhere);
  }
  member.account = *account;
  member.roomId = room->number;
  member.role = role;
  member.hidden = request.hidden();
  // The mute is read from the store, so leaving and coming back does not lift it.
  member.muted = FStore.IsMuted(room->number, account->number, FOptions.nowSeconds());
  member.micState = 0;
  member.enteredTick = Now();
  // The chat and shake ticks of an earlier visit no longer count.
  member.hasChatted = member.hasShaken = false;
  Admit(member, live);
}

// Completes an entry in a fixed order: media secret, welcome, membership, the lists for the
// newcomer, then the news for the others. The welcome goes first so that the client knows its own
// user and the room before users and streams arrive.
void RoomHall::Admit(Member& member, LiveRoom& room) {
  const RoomRecord& record = room.record;
  const uint32_t userId = static_cast<uint32_t>(member.account.number);
  // A fresh secret at every admission: one that leaked from an earlier
  // visit admits nobody. The relay learns it before the member does.
  if (RAND_bytes(member.mediaSecret.data(), static_cast<int>(member.mediaSecret.size())) != 1) {
    servicelog::Error(kModule, "no random bytes for a media secret; the member gets no media");
    member.mediaSecret.fill(0);
  } else if (FOptions.media) {
    FOptions.media->AddMember(record.number, userId, member.mediaSecret);
  }
  vr::ServerMessage welcome;
  vr::EnterResult* result = welcome.mutable_enter_result();
  result->set_ok(true);
  *result->mutable_self() = UserOf(member);
  // Capped before the narrowing to the 32-bit field; the stored balance is not changed.
  result->set_coins(static_cast<int32_t>(std::min<int64_t>(member.account.coins, kMaxCoins)));
  result->set_points(static_cast<int32_t>(std::min<int64_t>(member.account.points, kMaxCoins)));
  FillRoomSettings(record, rights::MayOpenRoomSettings(member.role), *result->mutable_room());
  result->set_media_secret(member.mediaSecret.data(), member.mediaSecret.size());
  FOutbox.Send(member.session, welcome);

  member.entered = true;
  // From here on the member is found by its ID, and the count and the list below include it.
  room.members[userId] = member.session;
  PublishOnline(room);

  // The newcomer's list: everyone it may see, itself included.
  const bool seesHidden = rights::MaySeeHiddenUsers(member.role);
  for (const auto& [id, session] : room.members) {
    const Member* other = Find(session);
    // The ID test lets a hidden newcomer see itself even when its role may not see hidden users.
    if (!other || (other->hidden && !seesHidden && id != userId)) continue;
    vr::ServerMessage entered;
    *entered.mutable_user_entered()->mutable_user() = UserOf(*other);
    FOutbox.Send(member.session, entered);
  }
  // And the streams running, of the holders it may see; a hidden holder's
  // stream admits it on the relay too.
  for (size_t slot = 0; slot < room.micSlots.size(); ++slot) {
    // A slot of 0 is free; a holder who can no longer be found is skipped as well.
    const Member* holder = room.micSlots[slot] ? MemberIn(room, room.micSlots[slot]) : nullptr;
    if (!holder || (holder->hidden && !seesHidden)) continue;
    if (holder->hidden && FOptions.media) {
      FOptions.media->AllowViewer(record.number, room.micSlots[slot], userId);
    }
    FOutbox.Send(member.session, VideoOpenedOf(*holder, 1, static_cast<uint16_t>(slot)));
  }
  vr::ServerMessage arrival;
  *arrival.mutable_user_entered()->mutable_user() = UserOf(member);
  FOutbox.Broadcast(Audience(room, &member, member.session), arrival);

  // The notice line is held back for a hidden member, as it would tell the whole room.
  if (record.switches.ShowEnterLeave() && !member.hidden) {
    vr::ServerMessage line;
    line.mutable_notice()->set_kind(vr::NOTICE_ENTER);
    *line.mutable_notice()->mutable_subject() = UserOf(member);
    FOutbox.Broadcast(Audience(room, nullptr, 0), line);
  }
  // The greeting is sent only while the room's master is present, and never to the master.
  const bool ownerPresent = room.members.count(static_cast<uint32_t>(record.master)) != 0;
  if (ownerPresent && member.account.number != record.master && !Trimmed(record.welcome).empty()) {
    vr::ServerMessage greeting;
    greeting.mutable_notice()->set_kind(vr::NOTICE_GREETING);
    greeting.mutable_notice()->set_text(ToWire(record.welcome));
    FOutbox.Send(member.session, greeting);
  }
}

// Takes the member out of everything the room holds: microphones, viewers, queue, member list and
// relay. With announce false only the notice line is dropped; the others are still told that the
// user is gone, so their lists stay right.
void RoomHall::Leave(Member& member, bool announce) {
  LiveRoom* room = RoomOf(member);
  member.entered = false;
  if (!room) return;
  const uint32_t userId = static_cast<uint32_t>(member.account.number);
  const auto found = room->members.find(userId);
  // The entry may already belong to a newer session of the same user; then this one must not
  // remove it.
  if (found == room->members.end() || found->second != member.session) return;
  // Remembered now, because the promotion at the end needs it after the microphone has been freed.
  const bool heldPublicMic = IsPublicMic(member.micState);
  if (heldPublicMic) FreePublicMic(*room, member);
  if (IsPrivateMic(member.micState)) ClosePrivateVideo(*room, member, false);
  LeaveAsViewer(*room, member);
  // The leaver must be out of the queue before PromoteQueue runs, or it could be given the place
  // it just left.
  room->micQueue.erase(std::remove(room->micQueue.begin(), room->micQueue.end(), userId),
                       room->micQueue.end());
  room->members.erase(found);
  if (FOptions.media) FOptions.media->RemoveMember(room->record.number, userId);
  // The secret ends with the visit; the next admission draws a new one.
  member.mediaSecret.fill(0);
  PublishOnline(*room);
  if (room->members.empty()) {
    // Temporary managers last while the room runs: an empty room ends them.
    // A store fault here must not stop the leaving; the next start of the
    // service clears them as well.
    try {
      FStore.ClearTemporaryManagers(room->record.number);
    } catch (const StoreError& error) {
      servicelog::Error(kModule, std::string("temporary managers kept: ") + error.what());
    }
  }

  // Sent after the removal, so the leaver is no longer among the room's members.
  vr::ServerMessage gone;
  gone.mutable_user_left()->set_user_id(userId);
  FOutbox.Broadcast(Audience(*room, &member, 0), gone);
  if (announce && room->record.switches.ShowEnterLeave() && !member.hidden) {
    vr::ServerMessage line;
    line.mutable_notice()->set_kind(vr::NOTICE_LEAVE);
    *line.mutable_notice()->mutable_subject() = UserOf(member);
    FOutbox.Broadcast(Audience(*room, nullptr, 0), line);
  }
  // The place it held goes to the head of the queue.
  if (heldPublicMic) PromoteQueue(*room);
}

// Counted as an ordinary user's list shows the room: hidden users are not
// there.
void RoomHall::PublishOnline(const LiveRoom& room) {
  int shown = 0;
  for (const auto& [id, session] : room.members) {
    const Member* member = Find(session);
    // A session that can no longer be found is not counted either.
    if (member && !member->hidden) ++shown;
  }
  FOnline.Set(room.record.number, shown);
}

}  // namespace rooms
