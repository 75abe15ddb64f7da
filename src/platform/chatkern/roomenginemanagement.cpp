// The engine's side of running a room: saving the room's settings, the
// temporary and system notices, the details of a user, the own personal
// settings, and the service's news of changed settings and names.

#include "common/gbk.h"
#include "common/proto/roomswitchwire.h"
#include "platform/chatkern/roomengine.h"

namespace chatkern {

namespace vr = velora::room;

namespace {

QString Text(const std::string& gbkBytes) {
  return gbk::decode(QByteArray(gbkBytes.data(), static_cast<qsizetype>(gbkBytes.size())));
}

// Null becomes an empty string, so the request methods need no null test of their own.
std::string Bytes(const char* zeroTerminated) { return zeroTerminated ? zeroTerminated : ""; }

std::string Wire(const QString& text) { return gbk::encode(text).toStdString(); }

// Leaves out the welcome text because the room note is built from the three notices alone; a
// changed welcome therefore raises no OnRoomNote.
bool SameNotices(const TRoomTexts& a, const TRoomTexts& b) {
  return a.Notice1() == b.Notice1() && a.Notice2() == b.Notice2() && a.Notice3() == b.Notice3();
}

}  // namespace

QString RoomNoteHtml(const TRoomTexts& texts) {
  QStringList notes;
  for (const QString& notice : {texts.Notice1(), texts.Notice2(), texts.Notice3()}) {
    // Trimming serves only the blank test; a kept notice is added with its own spaces. Notices
    // "A", "  " and "C" give "A", four non-breaking spaces and "C", with no double gap for the
    // blank one.
    if (!notice.trimmed().isEmpty()) notes.append(notice);
  }
  return notes.join(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
}

void TRoomEngine::SaveRoomInfo(const TRoomInfo* info, uint8_t settingsChanged,
                               const TRoomTexts* texts, uint8_t textsChanged) {
  // Both records are required even if only one changed, because both are sent in full and the two
  // flags tell the service which part is meant. With neither flag set nothing is sent.
  if (!info || !texts || (!settingsChanged && !textsChanged)) return;
  vr::ClientMessage message;
  vr::RoomSettingsSave* save = message.mutable_save_settings();
  save->set_settings_changed(settingsChanged != 0);
  save->set_texts_changed(textsChanged != 0);
  vr::RoomSettings* room = save->mutable_settings();
  // The id comes from the engine's current room, so a caller's record cannot direct the save to
  // another room.
  room->set_room_id(FRoom.RoomID());
  room->set_name(Wire(info->RoomName()));
  room->set_master_id(info->MasterID());
  // Deputies count from 1 in the record and from 0 in the message. Every place is sent, so each
  // deputy keeps its position.
  for (int n = 1; n <= TRoomInfo::DeputyCount; ++n) room->add_deputy_ids(info->DeputyID(n));
  room->set_has_password(info->HasPassword());
  // With the password switched off an empty one is sent, even if the record still holds an old
  // text.
  room->set_password(Wire(info->HasPassword() ? info->Password() : QString()));
  room->set_gift_speed(info->GiftSpeed());
  WriteSwitches(info->Switches(), *room);
  room->set_welcome(Wire(texts->Welcome()));
  room->set_notice1(Wire(texts->Notice1()));
  room->set_notice2(Wire(texts->Notice2()));
  room->set_notice3(Wire(texts->Notice3()));
  // FRoom and FTexts stay as they are; they change when settings from the service reach
  // ReadRoomSettings.
  Send(message);
}

void TRoomEngine::SendRoomNotice(const char* html) {
  vr::ClientMessage message;
  message.mutable_room_notice()->set_html(Bytes(html));
  Send(message);
}

void TRoomEngine::SendSystemNotice(const char* html) {
  vr::ClientMessage message;
  message.mutable_system_notice()->set_html(Bytes(html));
  Send(message);
}

void TRoomEngine::QueryUserDetail(uint32_t userId) {
  vr::ClientMessage message;
  message.mutable_detail_query()->set_user_id(userId);
  Send(message);
}

void TRoomEngine::ChangeMyInfo(const char* currentDigest, const char* nickName,
                               const char* newDigest, int16_t face) {
  vr::ClientMessage message;
  vr::MyInfoChange* change = message.mutable_my_info();
  change->set_current_digest(Bytes(currentDigest));
  change->set_nick(Bytes(nickName));
  change->set_new_digest(Bytes(newDigest));
  change->set_face(face);
  // The own record is not touched here; HandleUserRenamed applies a new nickname and face when the
  // service reports them.
  Send(message);
}

void TRoomEngine::ReadRoomSettings(const vr::RoomSettings& room) {
  // Starting from an empty record keeps old deputies from surviving a shorter list.
  FRoom = TRoomInfo{};
  FRoom.SetRoomID(room.room_id());
  FRoom.SetRoomName(Text(room.name()));
  FRoom.SetMasterID(room.master_id());
  // Two ids fill deputies 1 and 2 and leave the rest at their default; ids beyond DeputyCount are
  // ignored.
  for (int i = 0; i < room.deputy_ids_size() && i < TRoomInfo::DeputyCount; ++i) {
    FRoom.SetDeputyID(i + 1, room.deputy_ids(i));
  }
  FRoom.SetHasPassword(room.has_password());
  FRoom.SetPassword(Text(room.password()));
  FRoom.SetGiftSpeed(room.gift_speed());
  FRoom.SetSwitches(SwitchesOf(room));
  FTexts = TRoomTexts{};
  FTexts.SetWelcome(Text(room.welcome()));
  FTexts.SetNotice1(Text(room.notice1()));
  FTexts.SetNotice2(Text(room.notice2()));
  FTexts.SetNotice3(Text(room.notice3()));
}

void TRoomEngine::HandleRoomSettings(const vr::RoomSettings& room) {
  const QString oldName = FRoom.RoomName();
  // Must be copied before ReadRoomSettings overwrites FTexts, or the comparison below would find
  // no change.
  const TRoomTexts oldTexts = FTexts;
  ReadRoomSettings(room);
  if (FSink && FRoom.RoomName() != oldName) {
    FSink->OnRoomName(FRoom.RoomID(), gbk::encode(FRoom.RoomName()).constData());
  }
  // The sink is tested again because OnRoomName may have cleared it. An empty note is passed on
  // here, since it tells the room that its last notice is gone.
  if (FSink && !SameNotices(oldTexts, FTexts)) {
    FSink->OnRoomNote(gbk::encode(RoomNoteHtml(FTexts)).constData());
  }
}

void TRoomEngine::HandleUserRenamed(const vr::UserRenamed& renamed) {
  const auto face = static_cast<int16_t>(renamed.face());
  const auto found = FUsers.find(renamed.user_id());
  // A user without a record is not added; the sink is still told of the new name below.
  if (found != FUsers.end()) found->second.SetNickName(Text(renamed.nick()));
  if (renamed.user_id() == FSelf.UserID()) {
    FSelf.SetNickName(Text(renamed.nick()));
    FSelf.SetFace(face);
  }
  if (FSink) FSink->OnUserName(renamed.user_id(), renamed.nick().c_str(), face);
}

}  // namespace chatkern
