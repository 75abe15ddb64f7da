// The room hall: the room's settings saved from the settings form. Each
// field is checked against the sender's rights again (rights.h), exactly
// as the form narrows them; a save that changes a field the sender may not
// change is refused whole.

#include "common/gbk.h"
#include "common/proto/roomswitchwire.h"
#include "service/log.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;

namespace {

// The limits come from the field types themselves, so a change of a field's size carries over to
// the check here.
constexpr int kRoomNameBytes = TShortStringField<51>::MaxBytes;
constexpr int kRoomPasswordBytes = TShortStringField<34>::MaxBytes;
constexpr int kRoomTextBytes = TRoomTexts::MaxTextBytes;

// A wire text as UTF-8, cut to the bytes its field holds in GBK.
std::string FieldText(const std::string& gbkBytes, int maxBytes) {
  const QString text =
      gbk::decode(QByteArray(gbkBytes.data(), static_cast<qsizetype>(gbkBytes.size())));
  return gbk::cut(text, maxBytes).toStdString();
}

}  // namespace

void RoomHall::FillRoomSettings(const RoomRecord& record, bool withPassword,
                                vr::RoomSettings& settings) const {
  settings.set_room_id(static_cast<uint32_t>(record.number));
  settings.set_name(ToWire(record.name));
  settings.set_master_id(static_cast<uint32_t>(record.master));
  // Deputies go out in slot order, empty slots as 0, because SettingsRefusal reads them back by
  // position.
  for (int64_t deputy : record.deputies) settings.add_deputy_ids(static_cast<uint32_t>(deputy));
  // Set whether or not the password itself is included, so a member who may not see it can still
  // be told that there is one.
  settings.set_has_password(record.HasPassword());
  if (withPassword) settings.set_password(ToWire(record.password));
  settings.set_gift_speed(record.giftSpeed);
  WriteSwitches(record.switches, settings);
  settings.set_welcome(ToWire(record.welcome));
  settings.set_notice1(ToWire(record.notices[0]));
  settings.set_notice2(ToWire(record.notices[1]));
  settings.set_notice3(ToWire(record.notices[2]));
}

// The record as the save asks for it, or the refusal's text.
std::string RoomHall::SettingsRefusal(const Member& member, const RoomRecord& current,
                                      const vr::RoomSettingsSave& save, RoomRecord& updated) {
  // A role that may not open the form is refused before any field of the save is read.
  if (!rights::MayOpenRoomSettings(member.role)) return texts::kNoRight;
  const rights::TRoomSettingsRights may =
      rights::RoomSettingsRights(static_cast<uint16_t>(member.account.vipKind), member.role);
  const vr::RoomSettings& asked = save.settings();
  // Starting from a copy keeps what the save does not touch: the room's number, and the settings
  // or the texts when their flag is not set.
  updated = current;
  if (save.settings_changed()) {
    updated.name = Trimmed(FieldText(asked.name(), kRoomNameBytes));
    if (updated.name.empty()) return texts::kNoRoomName;
    // The test is for a difference, not for presence: the save carries unchanged fields too, and
    // those must pass for a sender who has fewer rights. The same pattern guards the owner, the
    // deputies and the password below.
    if (updated.name != current.name && !may.RoomName) return texts::kNoRight;

    updated.master = asked.master_id();
    if (updated.master != current.master && !may.Master) return texts::kNoRight;
    for (int i = 0; i < TRoomInfo::DeputyCount; ++i) {
      // A list that is too short counts as zeros for the rest. With the single id 7, slot 0 gets 7
      // and the other slots 0, so leaving out a deputy is a removal and needs the right to that
      // slot.
      updated.deputies[i] = i < asked.deputy_ids_size() ? asked.deputy_ids(i) : 0;
      if (updated.deputies[i] != current.deputies[i] && !may.Deputy[i]) return texts::kNoRight;
    }
    for (int64_t account : {updated.master, updated.deputies[0], updated.deputies[1],
                            updated.deputies[2], updated.deputies[3]}) {
      // Zero passes here because it marks an empty deputy slot; the room's owner may not be empty,
      // which the check after the loop covers.
      if (account != 0 && !FStore.FindAccount(account)) return texts::kNoSuchAccount;
    }
    if (updated.master == 0) return texts::kNoSuchAccount;

    updated.password =
        asked.has_password() ? FieldText(asked.password(), kRoomPasswordBytes) : std::string();
    // A password of blanks alone becomes empty. The trimmed copy serves the test only, so any
    // other password keeps its leading and trailing spaces.
    if (Trimmed(updated.password).empty()) updated.password.clear();
    if (updated.password != current.password && !may.Password) return texts::kNoRight;

    // A negative speed from the wire is raised to 0.
    updated.giftSpeed = std::max(0, asked.gift_speed());
    updated.switches = SwitchesOf(asked);
  }
  if (save.texts_changed()) {
    updated.welcome = FieldText(asked.welcome(), kRoomTextBytes);
    updated.notices = {FieldText(asked.notice1(), kRoomTextBytes),
                       FieldText(asked.notice2(), kRoomTextBytes),
                       FieldText(asked.notice3(), kRoomTextBytes)};
  }
  return {};
}

// Works in a fixed order: check, store, memory, then the members. A refusal or a failed store ends
// it with a notice to the sender and leaves the live room as it was.
void RoomHall::SaveSettings(Member& member, const vr::RoomSettingsSave& save) {
  LiveRoom& room = *RoomOf(member);
  RoomRecord updated;
  const std::string refusal = SettingsRefusal(member, room.record, save, updated);
  if (!refusal.empty()) return Notify(member, refusal);
  try {
    // The store comes before room.record: if it throws, the room goes on with the settings that
    // are still stored.
    FStore.SaveRoom(updated);
  } catch (const StoreError& error) {
    servicelog::Error(kModule, std::string("room settings not saved: ") + error.what());
    return Notify(member, texts::kServerBusy);
  }
  room.record = updated;
  servicelog::Info(kModule, "user " + std::to_string(member.account.number) +
                                " saved the settings of room " + std::to_string(updated.number));
  Notify(member, texts::kRoomSettingsSaved);

  // The owners may have changed: every role is decided again.
  for (const auto& [id, session] : room.members) {
    Member* other = Find(session);
    if (!other) continue;
    const uint16_t role = RoomRole(other->account, room.record);
    // Members whose role stays the same cause no message, so a save that leaves the owners alone
    // announces no roles.
    if (role == other->role) continue;
    other->role = role;
    vr::ServerMessage changed;
    changed.mutable_role()->set_user_id(id);
    changed.mutable_role()->set_role(role);
    // The member is passed as the subject, so a hidden member's new role reaches that member and
    // those who may see hidden users.
    FOutbox.Broadcast(Audience(room, other, 0), changed);
  }
  // A second pass, because the password depends on the role: a member who has just lost the right
  // to the form must get the settings without it. The content differs between members, so each
  // message is built and sent singly.
  for (const auto& [id, session] : room.members) {
    const Member* other = Find(session);
    if (!other) continue;
    vr::ServerMessage changed;
    FillRoomSettings(room.record, rights::MayOpenRoomSettings(other->role),
                     *changed.mutable_room_settings()->mutable_room());
    FOutbox.Send(session, changed);
  }
}

}  // namespace rooms
