// The room settings in the hall: what a save changes for everyone in the
// room, and the saves it refuses whole.

#include "room_hall_fixture.h"

namespace halltest {
namespace {

// The tests share one path: copy the room's record from the store, edit the copy, turn it into a
// save with SaveOf and hand it to the hall as the owner's message. The outcome is then read in two
// places, the store for what was kept and the outbox for what each session was told.
class RoomSettingsHallTest : public RoomHallTest {
 protected:
  // The demo room 1001 as its master's engine would send it back.
  vr::ClientMessage SaveOf(const RoomRecord& room, bool settings = true, bool texts = false) {
    vr::ClientMessage message;
    vr::RoomSettingsSave* save = message.mutable_save_settings();
    // The two flags tell the hall which half of the message counts. All fields are filled whatever
    // the flags say, so a test can send a changed welcome and still expect it to be ignored.
    save->set_settings_changed(settings);
    save->set_texts_changed(texts);
    vr::RoomSettings* s = save->mutable_settings();
    s->set_room_id(static_cast<uint32_t>(room.number));
    // The record holds UTF-8 while the message carries GBK bytes, so name and welcome are
    // converted on the way.
    s->set_name(gbk::encode(QString::fromStdString(room.name)).toStdString());
    s->set_master_id(static_cast<uint32_t>(room.master));
    // Deputies go out in slot order, which is what lets deputies[2] be compared with deputy_ids(2)
    // later.
    for (int64_t deputy : room.deputies) s->add_deputy_ids(static_cast<uint32_t>(deputy));
    s->set_has_password(room.HasPassword());
    s->set_password(room.password);
    s->set_gift_speed(room.giftSpeed);
    s->set_allow_public_chat(true);
    s->set_allow_private_chat(true);
    s->set_allow_room_notice(true);
    s->set_show_enter_leave(true);
    s->set_welcome(gbk::encode(QString::fromStdString(room.welcome)).toStdString());
    return message;
  }
  // Returns the session's latest message of one kind, or null when there was none. The pointer
  // leads into the outbox, so use it before further traffic can move the messages.
  const vr::ServerMessage* LastOf(SessionId session, vr::ServerMessage::BodyCase kind) {
    const vr::ServerMessage* last = nullptr;
    for (const vr::ServerMessage& m : FOutbox.received[session]) {
      if (m.body_case() == kind) last = &m;
    }
    return last;
  }
};

TEST_F(RoomSettingsHallTest, ANewDeputyGetsItsRoleAndThePasswordOthersDoNot) {
  const SessionId owner = Enter(10001, "owner123");
  const uint32_t user = MakeAccount(1, 100);
  const SessionId newcomer = Enter(user, "pw");
  // Both accounts are made with the same arguments, so what the two sessions see differs through
  // the deputy slot alone.
  const uint32_t other = MakeAccount(1, 100);
  const SessionId bystander = Enter(other, "pw");
  RoomRecord room = *FStore->FindRoom(1001);
  room.deputies[2] = user;
  room.password = "sesame";
  FHall->Received(owner, SaveOf(room));

  EXPECT_EQ(FStore->FindRoom(1001)->deputies[2], user);
  const vr::ServerMessage* role = LastOf(bystander, vr::ServerMessage::kRole);
  ASSERT_NE(role, nullptr) << "the room hears of the new deputy";
  EXPECT_EQ(role->role().user_id(), user);
  // 49 is the role number the room must be told for a deputy.
  EXPECT_EQ(role->role().role(), 49u);
  const vr::ServerMessage* seen = LastOf(newcomer, vr::ServerMessage::kRoomSettings);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->room_settings().room().password(), "sesame") << "a deputy may change it";
  EXPECT_EQ(seen->room_settings().room().deputy_ids(2), user);
  const vr::ServerMessage* plain = LastOf(bystander, vr::ServerMessage::kRoomSettings);
  ASSERT_NE(plain, nullptr);
  // The bystander may know that a password exists, but its text must arrive empty.
  EXPECT_TRUE(plain->room_settings().room().has_password());
  EXPECT_EQ(plain->room_settings().room().password(), "");
}

TEST_F(RoomSettingsHallTest, RefusedSavesChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(RoomRecord&)> change;
    QString refusal;
  };
  // The name of three spaces must be refused like an empty one, so blanks do not count as a name.
  const std::vector<Case> cases = {
      {"no name", [](RoomRecord& r) { r.name = "   "; }, QStringLiteral("房间名称不能为空！")},
      {"deputy who is nobody", [](RoomRecord& r) { r.deputies[3] = 424242; },
       QStringLiteral("您设置的帐号不存在！")},
      {"the agent number, by an owner", [](RoomRecord& r) { r.master = 10005; },
       QStringLiteral("您没有执行此操作的权限。")},
  };
  const SessionId owner = Enter(10001, "owner123");
  const RoomRecord before = *FStore->FindRoom(1001);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a fresh copy, so one case's edit cannot cause the refusal of the
    // next.
    RoomRecord room = before;
    c.change(room);
    FHall->Received(owner, SaveOf(room));
    EXPECT_EQ(LastNotice(owner), c.refusal);
    const RoomRecord after = *FStore->FindRoom(1001);
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.master, before.master);
    EXPECT_EQ(after.deputies, before.deputies);
  }
}

TEST_F(RoomSettingsHallTest, TextsAreCutToTheirFieldsAndOnlyWhenAskedFor) {
  const SessionId owner = Enter(10001, "owner123");
  RoomRecord room = *FStore->FindRoom(1001);
  const std::string oldWelcome = room.welcome;
  room.welcome = QString(300, QChar(0x4e2d)).toStdString();  // 600 bytes in GBK
  // The same changed record is sent twice with the flags swapped: first the long welcome must be
  // ignored, then it must be stored.
  FHall->Received(owner, SaveOf(room, true, false));
  EXPECT_EQ(FStore->FindRoom(1001)->welcome, oldWelcome) << "texts were not said to change";
  FHall->Received(owner, SaveOf(room, false, true));
  const QString stored = QString::fromStdString(FStore->FindRoom(1001)->welcome);
  // 300 characters of two bytes make 600 bytes; the cut to 500 leaves 250 whole characters.
  EXPECT_EQ(gbk::byteLength(stored), 500);
}

}  // namespace
}  // namespace halltest
