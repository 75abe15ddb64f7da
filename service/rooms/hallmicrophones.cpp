// The room hall: the public microphone queue with its streams, and private
// microphones.

#include "service/rooms/roomhall.h"

#include <algorithm>

#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;
using rights::MenuItem;

// Changes the state and announces it, nothing more. Slots, queue and streams are left to the
// caller, which has to keep them in step.
void RoomHall::SetMicState(LiveRoom& room, Member& member, int state) {
  member.micState = state;
  vr::ServerMessage message;
  message.mutable_mic_state()->set_user_id(static_cast<uint32_t>(member.account.number));
  message.mutable_mic_state()->set_mic_state(state);
  FOutbox.Broadcast(Audience(room, &member, 0), message);
}

// Empties the slot the member holds and closes its video under that slot's index. The member's
// microphone state stays as it was and nobody moves up: callers set the state first and call
// PromoteQueue afterwards.
void RoomHall::FreePublicMic(LiveRoom& room, Member& member) {
  for (size_t slot = 0; slot < room.micSlots.size(); ++slot) {
    if (room.micSlots[slot] != member.account.number) continue;
    room.micSlots[slot] = 0;
    CloseVideo(room, member, static_cast<uint16_t>(slot));
  }
}

// Fills free slots, lowest first, from the front of the queue. A slot value of 0 means free. Call
// it whenever a slot is freed or someone joins the queue.
void RoomHall::PromoteQueue(LiveRoom& room) {
  for (size_t slot = 0; slot < room.micSlots.size(); ++slot) {
    // Repeats for the same slot because a queued user may have left or taken a microphone
    // meanwhile; such entries are dropped. With slots 7 and 0, and the queue 4, 5, 9 where 4 has
    // left, 4 is discarded, 5 takes the second slot and 9 keeps waiting.
    while (room.micSlots[slot] == 0 && !room.micQueue.empty()) {
      const uint32_t next = room.micQueue.front();
      room.micQueue.pop_front();
      Member* member = MemberIn(room, next);
      if (!member || member->micState > 0) continue;
      // Taking the slot is what ends the inner loop, so it comes with the pop and before the
      // notices.
      room.micSlots[slot] = next;
      SetMicState(room, *member, mickind::kPublic);
      OpenVideo(room, *member, mickind::kPublic, static_cast<uint16_t>(slot));
    }
  }
}

// Builds the notice for public and private microphones alike. Private ones pass kPrivateVideoSlot
// in place of a slot index, and the media address comes from the options.
vr::ServerMessage RoomHall::VideoOpenedOf(const Member& holder, int micKind, uint16_t slot) const {
  vr::ServerMessage message;
  vr::VideoOpened* opened = message.mutable_video_opened();
  *opened->mutable_user() = UserOf(holder);
  opened->set_mic_kind(micKind);
  opened->set_slot(slot);
  opened->set_address(FOptions.mediaEndpoint.address);
  opened->set_second_address(FOptions.mediaEndpoint.secondAddress);
  opened->set_port(FOptions.mediaEndpoint.port);
  return message;
}

// The stream opens on the relay before anyone hears of it, so the first
// hellos of the viewers find it. A hidden holder's stream admits only
// those who hear of it: knowing the holder's ID is not enough.
void RoomHall::OpenVideo(LiveRoom& room, const Member& holder, int micKind, uint16_t slot) {
  // The audience is worked out once, so the sessions admitted on the relay are exactly those that
  // get the notice.
  const std::vector<SessionId> audience = Audience(room, &holder, 0);
  if (FOptions.media) {
    const uint32_t holderId = static_cast<uint32_t>(holder.account.number);
    FOptions.media->OpenStream(room.record.number, holderId, holder.hidden);
    if (holder.hidden) {
      for (SessionId session : audience) {
        const Member* viewer = Find(session);
        if (viewer && viewer != &holder) {
          FOptions.media->AllowViewer(room.record.number, holderId,
                                      static_cast<uint32_t>(viewer->account.number));
        }
      }
    }
  }
  FOutbox.Broadcast(audience, VideoOpenedOf(holder, micKind, slot));
}

// The counterpart of OpenVideo: the stream ends on the relay, then the room hears which user and
// slot to close. Without a relay only the notice goes out.
void RoomHall::CloseVideo(LiveRoom& room, const Member& holder, uint16_t slot) {
  const uint32_t userId = static_cast<uint32_t>(holder.account.number);
  if (FOptions.media) FOptions.media->CloseStream(room.record.number, userId);
  vr::ServerMessage message;
  message.mutable_video_closed()->set_user_id(userId);
  message.mutable_video_closed()->set_slot(slot);
  FOutbox.Broadcast(Audience(room, &holder, 0), message);
}

// Handles a member's own wish for a microphone. A public one goes through the queue even when a
// slot is free, a private one is taken at once. Someone already on a microphone is ignored and
// must leave it first.
void RoomHall::RequestMic(Member& member, int kind) {
  LiveRoom& room = *RoomOf(member);
  const uint32_t userId = static_cast<uint32_t>(member.account.number);
  if (member.micState > 0) return;
  if (kind == mickind::kPublic) {
    if (!rights::MayQueueForPublicMic(room.record.switches.FreePublicMic(), member.role)) {
      return Notify(member, texts::kNoFreePublicMic);
    }
    // Asking again keeps the place already held and adds no second entry.
    if (std::find(room.micQueue.begin(), room.micQueue.end(), userId) != room.micQueue.end()) {
      return;
    }
    room.micQueue.push_back(userId);
    PromoteQueue(room);
    // PromoteQueue may have given the member a slot just now. If not, the member is still last in
    // the queue, so its size is the member's place: with two others waiting, the notice says 3.
    if (!IsPublicMic(member.micState)) {
      Notify(member, QString::asprintf(texts::kMicQueued, static_cast<int>(room.micQueue.size()))
                         .toStdString());
    }
    return;
  }
  if (!IsPrivateMic(kind)) return;
  const uint16_t vip = static_cast<uint16_t>(member.account.vipKind);
  if (!rights::MayTakePrivateMic(room.record.switches.FreePrivateMic(), member.role, vip)) {
    return Notify(member, texts::kNoFreePrivateMic);
  }
  // A private microphone is instead of a place in the public queue.
  room.micQueue.erase(std::remove(room.micQueue.begin(), room.micQueue.end(), userId),
                      room.micQueue.end());
  // The state has to be set before the video opens, because OpenPrivateVideo puts the owner's
  // current state into its notice as the microphone kind.
  SetMicState(room, member, kind);
  OpenPrivateVideo(room, member);
}

// Gives up the place in the queue as well as the microphone, so it also serves a member who was
// only waiting. DropFromMic uses it for the target too.
void RoomHall::LeaveMic(Member& member) {
  LiveRoom& room = *RoomOf(member);
  const uint32_t userId = static_cast<uint32_t>(member.account.number);
  room.micQueue.erase(std::remove(room.micQueue.begin(), room.micQueue.end(), userId),
                      room.micQueue.end());
  if (member.micState == 0) return;
  // Remembered here because SetMicState overwrites the state before the queue is served.
  const bool wasPublic = IsPublicMic(member.micState);
  if (wasPublic) FreePublicMic(room, member);
  if (IsPrivateMic(member.micState)) ClosePrivateVideo(room, member, true);
  SetMicState(room, member, mickind::kLeave);
  // Only a public microphone frees a slot. The member's state is already cleared and the queue
  // entry gone, so the member cannot be promoted again.
  if (wasPublic) PromoteQueue(room);
}

// Puts another user on a microphone without that user asking. A public invitation still needs a
// free slot, while a VIP one takes effect at once and may replace the microphone held now. Other
// kinds are ignored.
void RoomHall::InviteToMic(Member& member, int kind, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  if (kind == mickind::kPublic) {
    if (!MenuAllows(member, room, *target, MenuItem::AddMic))
      return Notify(member, texts::kNoRight);
    if (target->micState > 0) return;
    // An earlier place is removed first, so the user is not queued twice after moving to the
    // front.
    room.micQueue.erase(std::remove(room.micQueue.begin(), room.micQueue.end(), targetId),
                        room.micQueue.end());
    room.micQueue.push_front(targetId);  // an invitation goes before the queue
    PromoteQueue(room);
    return;
  }
  if (kind == mickind::kPrivateVip) {
    if (!MenuAllows(member, room, *target, MenuItem::AddVIPMic) ||
        !rights::MayInviteToVipMic(static_cast<int16_t>(target->micState))) {
      return Notify(member, texts::kNoRight);
    }
    room.micQueue.erase(std::remove(room.micQueue.begin(), room.micQueue.end(), targetId),
                        room.micQueue.end());
    // This test and the next one need the old state, so both clean-ups run before SetMicState
    // replaces it.
    if (IsPublicMic(target->micState)) FreePublicMic(room, *target);
    // Another private kind ends its viewers: the new kind decides anew who
    // may watch.
    if (IsPrivateMic(target->micState)) ClosePrivateVideo(room, *target, true);
    SetMicState(room, *target, mickind::kPrivateVip);
    OpenPrivateVideo(room, *target);
    // If the target came from a public microphone, its slot is free now and goes to the next in
    // the queue.
    PromoteQueue(room);
  }
}

// Takes a user off the microphone on another's order. A target who is away or on no microphone is
// passed over without a notice.
void RoomHall::DropFromMic(Member& member, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target || target->micState <= 0) return;
  // The right needed depends on what the target holds: the public and the private microphone have
  // separate menu items.
  const MenuItem item = IsPublicMic(target->micState) ? MenuItem::AddMic : MenuItem::CancelPriMic;
  if (!MenuAllows(member, room, *target, item)) return Notify(member, texts::kNoRight);
  // Members who name themselves skip the rank check, since nobody outranks himself, but they still
  // need the menu right.
  if (target != &member && !rights::OutranksForManaging(member.role, target->role))
    return Notify(member, texts::kTargetOutranks);
  LeaveMic(*target);
}

}  // namespace rooms
