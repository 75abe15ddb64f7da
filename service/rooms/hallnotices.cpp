// The room hall: temporary notices to a room and system notices to every
// room of the service.

#include "service/log.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;

// Shows a notice to the sender's room. The right is checked before the text, so a member without
// it is told so even when the notice is empty.
void RoomHall::SendRoomNotice(Member& member, const std::string& html) {
  LiveRoom& room = *RoomOf(member);
  switch (rights::CheckRoomNotice(member.role, InfoOf(room.record))) {
    case rights::NoticeRefusal::NoRight:
      return Notify(member, texts::kNoNoticeRight);
    case rights::NoticeRefusal::NotAllowed:
      return Notify(member, texts::kNoticeNotAllowed);
    case rights::NoticeRefusal::None:
      break;
  }
  // Trimming serves only this test: a blank notice is dropped silently, while any other goes out
  // with its outer spaces. The size limit below also counts the untrimmed bytes.
  if (Trimmed(html).empty()) return;
  if (html.size() > FOptions.maxChatBytes) return Notify(member, texts::kTooLong);
  vr::ServerMessage notice;
  notice.mutable_notice()->set_kind(vr::NOTICE_ROOM_NOTICE);
  notice.mutable_notice()->set_text(html);
  *notice.mutable_notice()->mutable_subject() = UserOf(member);
  FOutbox.Broadcast(Audience(room, nullptr, 0), notice);
}

// Sends one text to every room twice, as a system notice and as a ticker with the amount 0. Only
// the role decides who may, as no single room's switches apply. The log names the sender, because
// the notice itself carries no subject.
void RoomHall::SendSystemNotice(Member& member, const std::string& html) {
  if (!rights::MaySendSystemNotice(member.role)) return Notify(member, texts::kNoRight);
  if (Trimmed(html).empty()) return;
  if (html.size() > FOptions.maxChatBytes) return Notify(member, texts::kTooLong);
  servicelog::Info(kModule, "user " + std::to_string(member.account.number) +
                                " sent a system notice to every room");
  vr::ServerMessage notice;
  notice.mutable_notice()->set_kind(vr::NOTICE_SYSTEM_NOTICE);
  notice.mutable_notice()->set_text(html);
  PublishToEveryRoom(notice);
  PublishTicker(html, 0);
}

}  // namespace rooms
