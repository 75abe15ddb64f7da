// The room hall: private microphones and their viewers. A private stream
// is restricted on the relay: it admits the owner and the viewers the owner's
// kind (or the owner's consent) let in, nobody else, whatever tickets they
// hold. Each viewer's window opens with its own video notice; the rest of
// the room hears only the microphone state.

#include <QString>

#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;

namespace {

uint32_t IdOf(const auto& member) { return static_cast<uint32_t>(member.account.number); }

// A notice with the other party's nickname and ID.
std::string AboutUser(const char* text, const std::string& nickname, uint32_t userId) {
  return QString::fromUtf8(text)
      .arg(QString::fromStdString(nickname).toHtmlEscaped())
      .arg(userId)
      .toStdString();
}

}  // namespace

vr::ServerMessage RoomHall::MicViewerOf(const Member& viewer, vr::MicViewerKind kind) const {
  vr::ServerMessage message;
  vr::MicViewerChanged* changed = message.mutable_mic_viewer();
  *changed->mutable_viewer() = UserOf(viewer);
  changed->set_kind(kind);
  changed->set_extra(viewer.role);
  return message;
}

void RoomHall::OpenPrivateVideo(LiveRoom& room, const Member& owner) {
  if (FOptions.media) FOptions.media->OpenStream(room.record.number, IdOf(owner), true);
  FOutbox.Send(owner.session, VideoOpenedOf(owner, owner.micState, kPrivateVideoSlot));
}

void RoomHall::ClosePrivateVideo(LiveRoom& room, Member& owner, bool ownerStays) {
  vr::ServerMessage closed;
  closed.mutable_video_closed()->set_user_id(IdOf(owner));
  closed.mutable_video_closed()->set_slot(kPrivateVideoSlot);
  std::vector<SessionId> windows;
  for (uint32_t viewerId : owner.privateViewers) {
    const Member* viewer = MemberIn(room, viewerId);
    if (!viewer) continue;
    windows.push_back(viewer->session);
    if (ownerStays) FOutbox.Send(owner.session, MicViewerOf(*viewer, vr::MIC_VIEWER_REMOVED));
  }
  if (ownerStays) windows.push_back(owner.session);
  if (FOptions.media) FOptions.media->CloseStream(room.record.number, IdOf(owner));
  FOutbox.Broadcast(windows, closed);
  owner.privateViewers.clear();
  owner.privateAskers.clear();
}

void RoomHall::AdmitViewer(LiveRoom& room, Member& owner, const Member& viewer) {
  const uint32_t viewerId = IdOf(viewer);
  owner.privateAskers.erase(viewerId);
  const bool added = owner.privateViewers.insert(viewerId).second;
  // The relay admits the viewer before its window opens and says hello.
  if (FOptions.media) FOptions.media->AllowViewer(room.record.number, IdOf(owner), viewerId);
  FOutbox.Send(viewer.session, VideoOpenedOf(owner, owner.micState, kPrivateVideoSlot));
  if (added) FOutbox.Send(owner.session, MicViewerOf(viewer, vr::MIC_VIEWER_ADDED));
}

void RoomHall::RequestPrivateVideo(Member& viewer, uint32_t ownerId) {
  LiveRoom& room = *RoomOf(viewer);
  const uint32_t viewerId = IdOf(viewer);
  if (ownerId == viewerId) return;
  Member* owner = MemberIn(room, ownerId);
  if (!owner || !rights::MaySeeUser(owner->hidden, viewer.role)) {
    return Notify(viewer, texts::kTargetAway);
  }
  // Asked again while admitted: the window opens again if it was closed.
  if (owner->privateViewers.count(viewerId)) return AdmitViewer(room, *owner, viewer);
  const auto vip = static_cast<uint16_t>(viewer.account.vipKind);
  switch (rights::PrivateViewingFor(static_cast<int16_t>(owner->micState), vip)) {
    case rights::PrivateViewing::NotPrivate:
      return Notify(viewer, texts::kNotOnPrivateMic);
    case rights::PrivateViewing::VipOnly:
      return Notify(viewer, texts::kVipOnly);
    case rights::PrivateViewing::Admit:
      return AdmitViewer(room, *owner, viewer);
    case rights::PrivateViewing::AskOwner:
      // One question per waiting viewer: asking again does not repeat it.
      if (owner->privateAskers.insert(viewerId).second) {
        vr::ServerMessage question;
        *question.mutable_private_video_asked()->mutable_viewer() = UserOf(viewer);
        FOutbox.Send(owner->session, question);
      }
      return Notify(viewer, AboutUser(texts::kPrivateVideoAsked, owner->account.nickname, ownerId));
  }
}

// Only a question the owner was asked can be answered: an answer out of
// nowhere admits nobody.
void RoomHall::AnswerPrivateVideo(Member& owner, uint32_t viewerId, bool agree) {
  LiveRoom& room = *RoomOf(owner);
  if (!owner.privateAskers.erase(viewerId)) return;
  const Member* viewer = MemberIn(room, viewerId);
  if (!viewer || !IsPrivateMic(owner.micState)) return;
  if (agree) return AdmitViewer(room, owner, *viewer);
  Notify(*viewer, AboutUser(texts::kPrivateVideoRefused, owner.account.nickname, IdOf(owner)));
}

void RoomHall::CutMicViewer(Member& owner, uint32_t viewerId) {
  LiveRoom& room = *RoomOf(owner);
  if (!owner.privateViewers.erase(viewerId)) return;
  if (FOptions.media) FOptions.media->DisallowViewer(room.record.number, IdOf(owner), viewerId);
  const Member* viewer = MemberIn(room, viewerId);
  if (!viewer) return;
  vr::ServerMessage cut;
  *cut.mutable_private_mic_cut()->mutable_owner() = UserOf(owner);
  FOutbox.Send(viewer->session, cut);
  FOutbox.Send(owner.session, MicViewerOf(*viewer, vr::MIC_VIEWER_REMOVED));
}

void RoomHall::StopPrivateVideo(Member& viewer, uint32_t ownerId) {
  LiveRoom& room = *RoomOf(viewer);
  Member* owner = MemberIn(room, ownerId);
  if (!owner) return;
  const uint32_t viewerId = IdOf(viewer);
  owner->privateAskers.erase(viewerId);
  if (!owner->privateViewers.erase(viewerId)) return;
  if (FOptions.media) FOptions.media->DisallowViewer(room.record.number, ownerId, viewerId);
  FOutbox.Send(owner->session, MicViewerOf(viewer, vr::MIC_VIEWER_REMOVED));
}

void RoomHall::LeaveAsViewer(LiveRoom& room, const Member& viewer) {
  const uint32_t viewerId = IdOf(viewer);
  for (const auto& [id, session] : room.members) {
    Member* owner = Find(session);
    if (!owner || owner == &viewer) continue;
    owner->privateAskers.erase(viewerId);
    if (!owner->privateViewers.erase(viewerId)) continue;
    if (FOptions.media) FOptions.media->DisallowViewer(room.record.number, id, viewerId);
    FOutbox.Send(session, MicViewerOf(viewer, vr::MIC_VIEWER_REMOVED));
  }
}

}  // namespace rooms
