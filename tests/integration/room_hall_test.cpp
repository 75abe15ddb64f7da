// The room hall's time rules and rights, driven directly with a set clock
// and a recording outbox over a store in a temporary folder.

#include "common/proto/roomswitchwire.h"
#include "media/mickind.h"
#include "room_hall_fixture.h"
#include "service/rooms/roomtexts.h"

namespace {

using namespace halltest;

// The fixture's clock starts at 50000, so the line at 59999 is refused and the one at 60000 is
// heard: the limit itself already counts as waited.
TEST_F(RoomHallTest, RegisteredUserSpeaksTenSecondsAfterEntry) {
  const SessionId owner = Enter(10001, "owner123");
  const SessionId alice = Enter(10005, "alice123");
  FClock.Advance(9999);
  Say(alice, "太早了");
  EXPECT_EQ(LastNotice(alice), QStringLiteral("游客进房间十秒后才能发言!"));
  FClock.Advance(1);
  Say(alice, "正好十秒");
  EXPECT_EQ(Lines(owner), QStringList({"正好十秒"}));
}

// The lines come at 50000, 50299 and 50300. The third passes because its gap is measured from the
// first, 300 ms before; had the refused line moved the mark, the gap would be 1 ms. The owner also
// speaks right after entry, without the ten seconds that a registered user waits.
TEST_F(RoomHallTest, LinesCloserThan300MsAreRefusedAndARefusalMovesNothing) {
  const SessionId owner = Enter(10001, "owner123");
  const SessionId patrol = Enter(10003, "patrol123");
  Say(owner, "一");
  FClock.Advance(299);
  Say(owner, "二");
  EXPECT_EQ(LastNotice(owner), QStringLiteral("对不起，您说话太快了，请坐下来休息会！"));
  FClock.Advance(1);
  Say(owner, "三");
  EXPECT_EQ(Lines(patrol), QStringList({"一", "三"}));
}

// Shakes to the patrol come at 50000, 59999 and 60000, and the middle one is refused. The refusal
// does not start the ten seconds anew, or the third would fail too.
TEST_F(RoomHallTest, ShakesAreTenSecondsApart) {
  const SessionId owner = Enter(10001, "owner123");
  const SessionId patrol = Enter(10003, "patrol123");
  // Counts on the receiving side, so a refused shake does not show up here.
  auto shakes = [&] {
    int n = 0;
    for (const vr::ServerMessage& m : FOutbox.received[patrol]) n += m.has_shaken() ? 1 : 0;
    return n;
  };
  Shake(owner, 10003);
  FClock.Advance(9999);
  Shake(owner, 10003);
  EXPECT_EQ(LastNotice(owner), QStringLiteral("您发送窗口抖动过于频繁，请稍候再发。"));
  FClock.Advance(1);
  Shake(owner, 10003);
  // Sent at the same tick as the shake before it, yet the notice is about the target: a missing
  // target is told ahead of the ten seconds.
  Shake(owner, 0);
  EXPECT_EQ(LastNotice(owner), QStringLiteral("请选择一个有效用户。"));
  EXPECT_EQ(shakes(), 2);
}

// Room 1003 forbids public chat, even to the account that owns room 1001. The site master's line
// still goes out to the others.
TEST_F(RoomHallTest, SiteMasterSpeaksWhereTheRoomForbidsIt) {
  const SessionId admin = Enter(10000, "admin123", 1003);
  const SessionId owner = Enter(10001, "owner123", 1003);
  Say(owner, "房主说话");
  EXPECT_EQ(LastNotice(owner), QStringLiteral("本房间不允许公聊！"));
  Say(admin, "站长说话");
  EXPECT_EQ(Lines(owner), QStringList({"站长说话"}));
  // A speaker gets no copy of his own line from the hall, and the owner's refused line did not
  // reach the admin either.
  EXPECT_TRUE(Lines(admin).isEmpty());
}

TEST_F(RoomHallTest, AMuteLastsOneDayAndNoLonger) {
  const SessionId manager = Enter(10002, "manager123");
  const SessionId alice = Enter(10005, "alice123");
  vr::ClientMessage mute;
  mute.mutable_mute()->set_user_id(10005);
  mute.mutable_mute()->set_kind(2);
  mute.mutable_mute()->set_duration_ms(86400000);
  mute.mutable_mute()->set_mute(true);
  FHall->Received(manager, mute);
  // The store keeps mutes in seconds, while the request gives milliseconds: 86400000 ms are 86400
  // s. The last muted second is 86399 after the start; at 86400 the mute is over.
  ASSERT_TRUE(FStore->IsMuted(1001, 10005, FSeconds + 86399));
  EXPECT_FALSE(FStore->IsMuted(1001, 10005, FSeconds + 86400));

  // A longer mute than a day is cut to one day.
  mute.mutable_mute()->set_duration_ms(4000000000u);
  // 4000000000 ms would be about 46 days. FSeconds has not moved, so the cut mute ends at the same
  // second as the first one.
  FHall->Received(manager, mute);
  EXPECT_FALSE(FStore->IsMuted(1001, 10005, FSeconds + 86400));
  // Gets alice past the ten seconds after entry, so that the refusal can only be about the mute.
  // This clock is separate from FSeconds, so the mute does not run on meanwhile.
  FClock.Advance(10000);
  Say(alice, "能说话吗");
  EXPECT_EQ(LastNotice(alice), QStringLiteral("您在本房间被禁止发言，请联系房主或巡管申请解禁。"));
}

// Both lines are sent at one tick, and the second notice is about the absent target, not about
// speaking too fast: the oversized line did not count as spoken. The whisper to 4242 must not fall
// back to a public line, so the patrol sees nothing.
TEST_F(RoomHallTest, OversizedLineAndAbsentTargetAreRefused) {
  const SessionId owner = Enter(10001, "owner123");
  const SessionId patrol = Enter(10003, "patrol123");
  Say(owner, QString(9000, 'x'));
  EXPECT_EQ(LastNotice(owner), QStringLiteral("您输入的字数超过最大字符限制！"));
  Say(owner, "有人吗", 4242, true);
  EXPECT_EQ(LastNotice(owner), QStringLiteral("对方不在房间里。"));
  EXPECT_TRUE(Lines(patrol).isEmpty());
}

TEST_F(RoomHallTest, SecondEntryOfOneAccountEndsTheFirst) {
  const SessionId first = Enter(10001, "owner123");
  // Enter() uses the account's number as the session's, so a second session of the same account
  // has to be set up by hand under another number.
  FHall->Connected(77, 0x0100007F);
  vr::ClientMessage again;
  again.mutable_enter()->set_room_id(1001);
  again.mutable_enter()->set_user_id(10001);
  again.mutable_enter()->set_login_digest(PasswordDigest("owner123").toStdString());
  FHall->Received(77, again);
  // back() on an empty vector is undefined, so the test stops here if the first session was told
  // nothing.
  ASSERT_FALSE(FOutbox.received[first].empty());
  const vr::ServerMessage& last = FOutbox.received[first].back();
  ASSERT_TRUE(last.has_session_end());
  EXPECT_EQ(last.session_end().kind(), 0);
  // Only the first session is cut off; session 77 stays connected.
  EXPECT_EQ(FOutbox.disconnected, std::vector<SessionId>({first}));
}

// Each switch alone, flipped from its default in the store, reaches the
// member who enters in the room's settings.
TEST_F(RoomHallTest, EverySwitchOfTheStoreReachesTheEnteringMember) {
  for (const RoomSwitchRow& row : kRoomSwitchRows) {
    SCOPED_TRACE(row.key);
    // A new store for each switch, so that one flipped in an earlier round cannot show up in this
    // one.
    Open(QString::fromLatin1(row.key) + ".db");
    RoomRecord room = *FStore->FindRoom(1001);
    // Puts the defaults in place of whatever the stored room had, so that the room differs from
    // them in this one switch only.
    room.switches = RoomSwitches{};
    room.switches.SetSwitch(row.id, !row.byDefault);
    FStore->SaveRoom(room);
    // The owner is let in even when the room is closed, so the entry succeeds whichever switch is
    // flipped.
    const SessionId owner = Enter(10001, "owner123");
    ASSERT_FALSE(FOutbox.received[owner].empty());
    const vr::EnterResult& entered = FOutbox.received[owner].front().enter_result();
    ASSERT_TRUE(entered.ok());
    // Compares the whole set, so a switch that arrives in another's place fails as well as one
    // that gets lost.
    EXPECT_EQ(SwitchesOf(entered.room()), room.switches);
  }
}

// The rule is checked from both sides: alice, a registered user, gets a refusal with its reason,
// while account 10008 enters the same closed room.
TEST_F(RoomHallTest, AClosedRoomAdmitsItsOwnersOnly) {
  RoomRecord room = *FStore->FindRoom(1001);
  room.switches.SetRoomClosed(true);
  FStore->SaveRoom(room);
  const SessionId alice = Enter(10005, "alice123");
  ASSERT_FALSE(FOutbox.received[alice].empty());
  const vr::EnterResult& refused = FOutbox.received[alice].front().enter_result();
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(gbk::decode(QByteArray::fromStdString(refused.reason())),
            QStringLiteral("本房间已关闭！"));
  const SessionId deputy = Enter(10008, "deputy123");
  EXPECT_TRUE(FOutbox.received[deputy].front().enter_result().ok());
}

TEST_F(RoomHallTest, ThePublicMicrophoneHasThreePlacesAndAQueue) {
  const SessionId users[] = {Enter(10001, "owner123"), Enter(10003, "patrol123"),
                             Enter(10006, "bob123"), Enter(10005, "alice123")};
  // Reads the states as the first user hears them. The last one for the user wins, and 0 stands
  // both for having left and for never having been on the microphone.
  auto micOf = [&](uint32_t user) {
    int state = 0;
    for (const vr::ServerMessage& m : FOutbox.received[users[0]]) {
      if (m.has_mic_state() && m.mic_state().user_id() == user) state = m.mic_state().mic_state();
    }
    return state;
  };
  vr::ClientMessage request;
  request.mutable_mic_request()->set_kind(1);
  // All four ask in order: the first three take the places, and alice, the fourth, becomes number
  // one in the queue.
  for (SessionId user : users) FHall->Received(user, request);
  EXPECT_EQ(micOf(10001), 1);
  EXPECT_EQ(micOf(10003), 1);
  EXPECT_EQ(micOf(10006), 1);
  EXPECT_EQ(micOf(10005), 0);
  EXPECT_EQ(LastNotice(users[3]), QStringLiteral("您已排在麦序第1位，请等候上麦。"));

  vr::ClientMessage leave;
  leave.mutable_mic_leave();
  // The patrol gives up his place. Alice takes it without asking again, so all three places are
  // taken once more.
  FHall->Received(users[1], leave);
  EXPECT_EQ(micOf(10003), 0);
  EXPECT_EQ(micOf(10005), 1);  // the head of the queue moves up
  // Leaving the room frees the place too.
  FHall->Disconnected(users[2]);
  // Bob's disconnection left the owner and alice on the microphone, so the patrol's new request
  // gets the third place at once instead of queueing.
  FHall->Received(users[1], request);
  EXPECT_EQ(micOf(10003), 1);
}

TEST_F(RoomHallTest, AFloodingSessionIsHeardOnlyWithinItsBudget) {
  const SessionId bob = Enter(10006, "bob123");  // a VIP: dice reach everyone
  const SessionId owner = Enter(10001, "owner123");
  // Counted at the owner, who is in the room before the first roll and so hears each one that the
  // hall lets through.
  auto diceSeen = [&] {
    int n = 0;
    for (const vr::ServerMessage& m : FOutbox.received[owner]) {
      n += m.has_notice() && m.notice().kind() == vr::NOTICE_DICE ? 1 : 0;
    }
    return n;
  };
  vr::ClientMessage dice;
  dice.mutable_dice()->set_kind(1);
  // The clock stands still during the loop, so nothing is refilled: after 59 rolls the other 441
  // requests are dropped.
  for (int i = 0; i < 500; ++i) FHall->Received(bob, dice);
  EXPECT_EQ(diceSeen(), 59);  // the burst of 60, less the entry
  FClock.Advance(1000);
  for (int i = 0; i < 500; ++i) FHall->Received(bob, dice);
  // 59 from before and 20 from the refill make 79.
  EXPECT_EQ(diceSeen(), 79);  // a second refills 20
  // Others are not held back by it.
  Say(owner, "照常说话");
  // The budget belongs to the session: with bob's used up, the owner's line still gets through.
  EXPECT_EQ(Lines(bob), QStringList({"照常说话"}));
}

// The appointment belongs to the running room, not to the account. It survives alice's leaving
// while the owner stays, and it is gone once the last member has left.
TEST_F(RoomHallTest, TemporaryManagersLastWhileTheRoomRuns) {
  const SessionId owner = Enter(10001, "owner123");
  SessionId alice = Enter(10005, "alice123");
  vr::ClientMessage appoint;
  appoint.mutable_manager()->set_op(vr::ADD_TEMP_MANAGER);
  appoint.mutable_manager()->set_user_id(10005);
  FHall->Received(owner, appoint);
  auto roleAtEntry = [&](SessionId session) {
    // The answer to the entry is the first message after received is cleared, so clear it before
    // each entry or an older answer is read. -1 means that nothing arrived.
    return FOutbox.received[session].empty()
               ? -1
               : static_cast<int>(FOutbox.received[session].front().enter_result().self().role());
  };
  FHall->Disconnected(alice);
  FOutbox.received.clear();
  alice = Enter(10005, "alice123");
  // Role 29 is the temporary manager's; alice's own role is 1.
  EXPECT_EQ(roleAtEntry(alice), 29);  // the owner kept the room running

  FHall->Disconnected(alice);
  // With the owner gone too the room is empty, and the next entry starts it afresh.
  FHall->Disconnected(owner);
  FOutbox.received.clear();
  alice = Enter(10005, "alice123");
  EXPECT_EQ(roleAtEntry(alice), 1);
}

// In a room that forbids dice and free queueing, the service plays and
// queues exactly for whom the rules of rights let.
TEST_F(RoomHallTest, DiceAndTheQueueFollowTheRulesOfRights) {
  // The expected results are not written into the cases but asked of the rights functions, so the
  // service is held to the same rules even when those change.
  struct Case {
    const char* what;
    int role;
    int vip;
  };
  const Case cases[] = {
      {"a VIP", 1, 1010},
      {"a temporary manager who is a VIP", 29, 1010},
      {"the staff", 235, 1080},
      {"role 255", 255, 1080},
      {"a registered user", 1, 100},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store and hall for each case, so the member is alone in the room: no earlier member
    // holds a place on the microphone.
    Open(QStringLiteral("dice%1.db").arg(++n));
    RoomRecord room = *FStore->FindRoom(1001);
    room.switches.SetAllowDice(false);
    room.switches.SetFreePublicMic(false);
    FStore->SaveRoom(room);
    const uint32_t id = MakeAccount(c.role, c.vip);
    const SessionId own = Enter(id, "pw");
    const auto role = static_cast<uint16_t>(c.role);

    vr::ClientMessage dice;
    dice.mutable_dice()->set_kind(1);
    FHall->Received(own, dice);
    bool played = false;
    for (const vr::ServerMessage& m : FOutbox.received[own])
      played = played || (m.has_notice() && m.notice().kind() == vr::NOTICE_DICE);
    // Two rules must both hold: the VIP kind may play at all, and the role may play in a room that
    // has dice switched off.
    EXPECT_EQ(played, rights::MayPlayDice(static_cast<uint16_t>(c.vip)) &&
                          rights::DiceAllowedInRoom(false, role))
        << "dice";

    vr::ClientMessage queue;
    queue.mutable_mic_request()->set_kind(mickind::kPublic);
    FHall->Received(own, queue);
    bool onMic = false;
    for (const vr::ServerMessage& m : FOutbox.received[own])
      onMic = onMic || (m.has_mic_state() && m.mic_state().user_id() == id &&
                        m.mic_state().mic_state() == mickind::kPublic);
    // With nobody else in the room a permitted request goes straight to the microphone, so not
    // being on it means a refusal and not a wait in the queue.
    EXPECT_EQ(onMic, rights::MayQueueForPublicMic(false, role)) << "the public microphone";
  }
}

// What one member asks the service to do to another, and the user menu
// item that offers it.
enum class Ask { Kick = 1, KickAndBlacklist = 2, KickAndBlockIp = 3, Blacklist = 4, Mute };

// Pairs each request with its menu item. The numbers of the first four also go out as the action
// of the manage message, so they must not change; Mute has a message of its own and its number is
// not sent.
rights::MenuItem ItemOf(Ask ask) {
  switch (ask) {
    case Ask::Kick:
      return rights::MenuItem::DropUser;
    case Ask::KickAndBlacklist:
      return rights::MenuItem::DropAndBlackUser;
    case Ask::KickAndBlockIp:
      return rights::MenuItem::DropAndBlackIP;
    case Ask::Blacklist:
      return rights::MenuItem::BlackUser;
    case Ask::Mute:
      return rights::MenuItem::BanChat;
  }
  return rights::MenuItem::BanChat;
}

// One request with the roles and VIP kinds of both sides. The field allowed says what the menu
// offers, not whether the deed is done: that also takes a higher role than the target's.
struct RightsCase {
  const char* what;
  int ownRole;
  int ownVip;
  int targetRole;  // -1: the own user
  Ask ask;
  bool allowed;
};

// The service does what the client's user menu offers, no more, and only
// against a member of lower rank: the menu keeps its own rules, the rank
// is the service's protection.
TEST_F(RoomHallTest, TheServiceAllowsExactlyWhatTheUserMenuOffers) {
  // Example: a temporary manager (29) kicks a patrol (70). The menu offers it, so allowed is true,
  // but 29 is not above 70 and the service refuses on rank. A room manager (30) kicking a
  // registered user (1) passes both.
  const RightsCase cases[] = {
      {"a room manager kicks another", 30, 1010, 30, Ask::Kick, true},
      {"a room manager mutes another", 30, 1010, 30, Ask::Mute, true},
      {"a site master kicks another", 255, 1080, 255, Ask::Kick, true},
      {"a site master mutes another", 255, 1080, 255, Ask::Mute, true},
      {"a temporary manager kicks a patrol", 29, 100, 70, Ask::Kick, true},
      {"a temporary manager mutes the staff", 29, 100, 235, Ask::Mute, true},
      {"a VIP without a manager's role", 1, 1080, 1, Ask::Kick, false},
      {"a registered user mutes", 1, 100, 1, Ask::Mute, false},
      {"a room manager blacklists", 30, 1010, 1, Ask::Blacklist, false},
      {"a room manager of VIP kind 1080 blacklists", 30, 1080, 30, Ask::Blacklist, true},
      {"a room manager of VIP kind 1080 kicks and blacklists", 30, 1080, 1, Ask::KickAndBlacklist,
       true},
      {"a room manager blocks an address", 30, 1010, 1, Ask::KickAndBlockIp, false},
      {"a room manager of VIP kind 1090 blocks an address", 30, 1090, 30, Ask::KickAndBlockIp,
       true},
      {"a patrol blocks an address", 70, 1060, 255, Ask::KickAndBlockIp, true},
      {"a room manager kicks a registered user", 30, 1010, 1, Ask::Kick, true},
      {"a room manager mutes a registered user", 30, 1010, 1, Ask::Mute, true},
      {"a patrol blocks a room manager's address", 70, 1060, 30, Ask::KickAndBlockIp, true},
      {"a site master kicks himself", 255, 1080, -1, Ask::Kick, false},
      {"a site master mutes himself", 255, 1080, -1, Ask::Mute, false},
  };
  int n = 0;
  for (const RightsCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(QStringLiteral("rights%1.db").arg(++n));
    const uint32_t ownId = MakeAccount(c.ownRole, c.ownVip);
    // A target role of -1 turns the request on the asking user himself; other targets get the
    // plain VIP kind 100.
    const uint32_t targetId = c.targetRole < 0 ? ownId : MakeAccount(c.targetRole, 100);
    const SessionId own = Enter(ownId, "pw");
    // The own user must not enter twice, because a second entry of one account ends the first.
    const SessionId target = targetId == ownId ? own : Enter(targetId, "pw");

    TRoomSelfInfo self{};
    self.SetUserID(ownId);
    self.SetRole(static_cast<uint16_t>(c.ownRole));
    self.SetVipKind(static_cast<uint16_t>(c.ownVip));
    TRoomInfo room{};
    // Account 10001 is already in the store, so neither of the accounts made here is the room's
    // master, and the menu judges by role and VIP kind.
    room.SetMasterID(10001);
    rights::TMenuTarget row;
    row.UserID = targetId;
    row.Role = static_cast<uint16_t>(c.targetRole < 0 ? c.ownRole : c.targetRole);
    // The menu is worked out from the same roles and kinds that the accounts were made with, so
    // both checks below speak of the same pair.
    const rights::TMenuItemState offered = rights::UserMenuState(self, room, row)[ItemOf(c.ask)];
    EXPECT_EQ(offered.Visible && offered.Enabled, c.allowed) << "the client's menu";

    vr::ClientMessage ask;
    if (c.ask == Ask::Mute) {
      ask.mutable_mute()->set_user_id(targetId);
      ask.mutable_mute()->set_kind(2);
      ask.mutable_mute()->set_duration_ms(86400000);
      ask.mutable_mute()->set_mute(true);
    } else {
      ask.mutable_manage()->set_action(static_cast<int>(c.ask));
      ask.mutable_manage()->set_user_id(targetId);
    }
    FHall->Received(own, ask);
    bool done = false;
    switch (c.ask) {
      case Ask::Mute:
        // Mutes and blacklistings are read from the store. The kicks are judged by the
        // disconnection alone, and the whole list is compared: the target and nobody else.
        done = FStore->IsMuted(1001, targetId, FSeconds);
        break;
      case Ask::Blacklist:
        done = FStore->IsBlacklisted(1001, targetId);
        break;
      default:
        done = FOutbox.disconnected == std::vector<SessionId>({target});
        break;
    }
    // Strictly higher: 30 against 30 does not outrank, and nobody outranks himself.
    const bool outranks = c.targetRole >= 0 && c.ownRole > c.targetRole;
    EXPECT_EQ(done, c.allowed && outranks) << "the service";
    // The two refusals exclude each other. Without the right the notice is about permission,
    // whatever the ranks; with the right but not the rank it is the one about rank; after a
    // success it is neither.
    EXPECT_EQ(LastNotice(own) == QStringLiteral("您没有执行此操作的权限。"), !c.allowed);
    EXPECT_EQ(LastNotice(own) == QString::fromUtf8(rooms::texts::kTargetOutranks),
              c.allowed && !outranks);
  }
}

}  // namespace
