// Entry rules a plausible slip would break unseen: the room's password
// kept from ordinary users, hidden users kept from later arrivals who may
// not see them, and the closed room, the black list and the room password
// holding for a role between the ordinary user and the owners.

#include <gtest/gtest.h>

#include "room_hall_fixture.h"

namespace {

namespace vr = velora::room;
using rooms::SessionId;

// Judges the hall by what it sent: a test acts on FHall, then these helpers search the messages
// FOutbox kept for one session.
class FaultEntryGaps : public halltest::RoomHallTest {
 protected:
  // Gives the first entry result sent to the session, so use a session that entered once. Nothing
  // comes back when no answer was sent.
  std::optional<vr::EnterResult> EntryOf(SessionId session) {
    for (const vr::ServerMessage& message : FOutbox.received[session]) {
      if (message.has_enter_result()) return message.enter_result();
    }
    return std::nullopt;
  }
  // Collects the ids from the user_entered messages. As a set, it shows who was announced but not
  // how often or in what order.
  std::set<uint32_t> ListedTo(SessionId session) {
    std::set<uint32_t> listed;
    for (const vr::ServerMessage& message : FOutbox.received[session]) {
      if (message.has_user_entered()) listed.insert(message.user_entered().user().user_id());
    }
    return listed;
  }
  uint32_t MakeHiddenVisitor() {
    NewAccount made;
    made.account.name = "hidden";
    made.account.nickname = "hidden";
    made.account.role = 1;
    made.account.vipKind = 1080;
    made.account.mayEnterHidden = true;
    made.passwordDigest = PasswordDigest("pw").toStdString();
    return static_cast<uint32_t>(FStore->CreateAccount(made));
  }
};

TEST_F(FaultEntryGaps, AnOrdinaryUserWhoGaveThePasswordIsNotToldIt) {
  vr::ClientMessage message;
  message.mutable_enter()->set_room_id(1002);
  message.mutable_enter()->set_user_id(MakeAccount(1, 100));
  message.mutable_enter()->set_login_digest(PasswordDigest("pw").toStdString());
  message.mutable_enter()->set_room_password("1234");
  const SessionId ordinary = 777;
  FHall->Connected(ordinary, 0x0100007F);
  FHall->Received(ordinary, message);
  const auto result = EntryOf(ordinary);
  // The entry has to succeed first, since the checks on the room below mean something only for a
  // user who was let in.
  ASSERT_TRUE(result && result->ok()) << (result ? result->reason() : "no answer");
  EXPECT_TRUE(result->room().has_password());
  EXPECT_EQ(result->room().password(), "");
  // The owner reads it to change it.
  const SessionId owner = Enter(10001, "owner123", 1002);
  const auto ownerResult = EntryOf(owner);
  ASSERT_TRUE(ownerResult && ownerResult->ok());
  EXPECT_EQ(ownerResult->room().password(), "1234");
}

TEST_F(FaultEntryGaps, AHiddenUserAlreadyInTheRoomIsNotListedToALaterArrival) {
  // The hidden user enters before the others, so what is tested is the list given to a later
  // arrival, not the announcement of a new one.
  const uint32_t hidden = MakeHiddenVisitor();
  Enter(hidden, "pw", 1001, true);
  const SessionId ordinary = Enter(MakeAccount(1, 100), "pw");
  ASSERT_TRUE(EntryOf(ordinary) && EntryOf(ordinary)->ok());
  EXPECT_FALSE(ListedTo(ordinary).count(hidden));
  // The counter-check: if the hidden user were listed to nobody at all, the expectation above
  // would pass for the wrong reason.
  const SessionId staff = Enter(MakeAccount(255, 1080), "pw");
  EXPECT_TRUE(ListedTo(staff).count(hidden)) << "who may see hidden users sees him";
}

TEST_F(FaultEntryGaps, ARoomManagerIsRefusedLikeAnyoneBelowTheOwners) {
  const struct {
    const char* name;
    int role;
    bool refused;
  } roles[] = {{"registered user", 1, true}, {"room manager", 30, true}, {"deputy", 49, false}};
  for (const auto& r : roles) {
    SCOPED_TRACE(r.name);
    // Each role gets a database name of its own, such as gaps-30.db, so that the black list entry
    // and the closed room belong to one round.
    Open(QStringLiteral("gaps-%1.db").arg(r.role));
    const uint32_t blacklisted = MakeAccount(r.role, 100);
    FStore->AddToBlacklist(1001, blacklisted);
    // Both sides are "was refused": role 30 gives true == true, role 49 false == false.
    EXPECT_EQ(!EntryOf(Enter(blacklisted, "pw"))->ok(), r.refused) << "black list";

    // A new account, because the one above is on the black list and could be refused for that
    // instead.
    const SessionId wrongPassword = Enter(MakeAccount(r.role, 100), "pw", 1002);
    EXPECT_EQ(!EntryOf(wrongPassword)->ok(), r.refused) << "room password";

    RoomRecord closed = *FStore->FindRoom(1003);
    // FindRoom's record is copied and changed here, so the switch counts only once SaveRoom has
    // stored it, which must happen before the entry.
    closed.switches.SetRoomClosed(true);
    FStore->SaveRoom(closed);
    EXPECT_EQ(!EntryOf(Enter(MakeAccount(r.role, 100), "pw", 1003))->ok(), r.refused)
        << "closed room";
  }
}

}  // namespace
