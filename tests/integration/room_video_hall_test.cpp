// The public microphones' streams: the video notices the room hears, the
// streams the media relay is told to open and close, and the members'
// media secrets.

#include "room_hall_fixture.h"

namespace {

using namespace halltest;

// The ids are also spelled out in the expected notice texts, such as "opened 10005 at 0" for
// Alice, so a change here has to be made in those strings as well.
constexpr uint32_t kAdmin = 10000;
constexpr uint32_t kOwner = 10001;
constexpr uint32_t kPatrol = 10003;
constexpr uint32_t kService = 10004;
constexpr uint32_t kAlice = 10005;
constexpr uint32_t kBob = 10006;
constexpr uint32_t kDeputy = 10008;
constexpr int64_t kRoom = 1001;

class RoomVideoTest : public RoomHallTest {
 protected:
  // Hands the message straight to the hall. The hall answers within the call, so a test may look
  // at FOutbox and FMedia on the next line without waiting.
  void Ask(SessionId from, const vr::ClientMessage& message) { FHall->Received(from, message); }

  // Only asks; whether the sender gets a slot or has to queue shows in the notices and in FMedia.
  // Kind 1 comes back as mic_kind in the opening notice.
  void TakeMic(SessionId from) {
    vr::ClientMessage message;
    message.mutable_mic_request()->set_kind(1);
    Ask(from, message);
  }
  void LeaveMic(SessionId from) {
    vr::ClientMessage message;
    // The request has no fields to fill in; calling the mutable accessor is what marks it as
    // present in the message.
    message.mutable_mic_leave();
    Ask(from, message);
  }

  // The video notices the session received, in order, as "opened 10005
  // at 0" and "closed 10005 at 0".
  QStringList Video(SessionId session) {
    QStringList notices;
    // Reads the whole record since it was last cleared, so a test that wants only the effect of
    // one step clears FOutbox.received before it.
    for (const vr::ServerMessage& m : FOutbox.received[session]) {
      if (m.has_video_opened()) {
        notices << QStringLiteral("opened %1 at %2")
                       .arg(m.video_opened().user().user_id())
                       .arg(m.video_opened().slot());
      } else if (m.has_video_closed()) {
        notices << QStringLiteral("closed %1 at %2")
                       .arg(m.video_closed().user_id())
                       .arg(m.video_closed().slot());
      }
    }
    return notices;
  }

  // Looks at the relay's side instead of the notices, so a test can check that what the room was
  // told and what the relay was told agree.
  bool StreamOpen(uint32_t publisher) const { return FMedia.streams.count({kRoom, publisher}); }
  // Being a member of the relay does not depend on having a stream: it starts with entering the
  // room and outlasts giving up the microphone.
  bool Admitted(uint32_t user) const { return FMedia.members.count({kRoom, user}); }
};

TEST_F(RoomVideoTest, TakingAPublicMicrophoneOpensItsStreamForEveryone) {
  const SessionId owner = Enter(kOwner, "owner123");
  const SessionId bob = Enter(kBob, "bob123");
  const SessionId alice = Enter(kAlice, "alice123");
  // With the messages of the entries gone, the size check further down proves that both the
  // microphone state and the notice came from this one request.
  FOutbox.received.clear();
  TakeMic(alice);
  for (SessionId session : {owner, bob, alice}) {
    SCOPED_TRACE(session);
    EXPECT_EQ(Video(session), QStringList({"opened 10005 at 0"}));
  }
  EXPECT_TRUE(StreamOpen(kAlice));
  // The arguments are the room, the stream's publisher and then the viewer.
  EXPECT_TRUE(FMedia.Admits(kRoom, kAlice, kBob));
  EXPECT_TRUE(FMedia.Admits(kRoom, kAlice, kOwner));

  // The notice names the holder and where the relay is.
  const vr::ServerMessage& notice = FOutbox.received[bob].back();
  ASSERT_TRUE(notice.has_video_opened());
  const vr::VideoOpened& opened = notice.video_opened();
  // The nickname travels as GBK bytes, so it is decoded before it is compared.
  EXPECT_EQ(gbk::decode(QByteArray::fromStdString(opened.user().nick())), QStringLiteral("爱丽丝"));
  EXPECT_EQ(opened.user().role(), 1u);
  EXPECT_EQ(opened.user().vip_kind(), 100u);
  EXPECT_EQ(opened.mic_kind(), 1);
  EXPECT_EQ(opened.address(), kRelayAddress);
  EXPECT_EQ(opened.second_address(), kRelaySecondAddress);
  EXPECT_EQ(opened.port(), kRelayPort);
  // The microphone state comes first, as the user list shows it.
  const auto& received = FOutbox.received[bob];
  // Must be fatal: with fewer than two messages the unsigned index below would wrap around.
  ASSERT_GE(received.size(), 2u);
  EXPECT_TRUE(received[received.size() - 2].has_mic_state());
}

enum class Ending { LeavesTheMic, DroppedByTheOwner, LeavesTheRoom, LosesTheConnection, Kicked };

struct EndingCase {
  const char* what;
  Ending ending;
  // Giving up or losing the microphone ends only the stream, while any way out of the room ends
  // the relay membership too.
  bool stillAMember;  // of the relay, after it
};

TEST_F(RoomVideoTest, TheStreamClosesForEveryoneWhenItsHolderGoes) {
  const EndingCase cases[] = {
      {"the holder leaves the microphone", Ending::LeavesTheMic, true},
      {"the owner drops the holder", Ending::DroppedByTheOwner, true},
      {"the holder leaves the room", Ending::LeavesTheRoom, false},
      {"the holder's connection is lost", Ending::LosesTheConnection, false},
      {"the owner kicks the holder", Ending::Kicked, false},
  };
  int n = 0;
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a database of its own, ending1.db to ending5.db, so nothing stored by one case
    // reaches the next.
    Open(QStringLiteral("ending%1.db").arg(++n));
    const SessionId owner = Enter(kOwner, "owner123");
    const SessionId bob = Enter(kBob, "bob123");
    const SessionId alice = Enter(kAlice, "alice123");
    TakeMic(alice);
    ASSERT_TRUE(StreamOpen(kAlice));
    // Drops the opening notice; otherwise each list below would start with "opened 10005 at 0".
    FOutbox.received.clear();
    vr::ClientMessage message;
    switch (c.ending) {
      case Ending::LeavesTheMic:
        LeaveMic(alice);
        break;
      case Ending::DroppedByTheOwner:
        message.mutable_mic_drop()->set_user_id(kAlice);
        Ask(owner, message);
        break;
      case Ending::LeavesTheRoom:
        message.mutable_leave();
        Ask(alice, message);
        break;
      case Ending::LosesTheConnection:
        // No message is sent here: the hall learns of the loss from the connection itself and has
        // to clean up unasked.
        FHall->Disconnected(alice);
        break;
      case Ending::Kicked:
        // Both calls return the same submessage, so the second adds the user to the action already
        // set.
        message.mutable_manage()->set_action(1);
        message.mutable_manage()->set_user_id(kAlice);
        Ask(owner, message);
        break;
    }
    // Only these two are still in the room in all the cases, so Alice's own notices are left out.
    for (SessionId session : {owner, bob}) {
      EXPECT_EQ(Video(session), QStringList({"closed 10005 at 0"}));
    }
    EXPECT_FALSE(StreamOpen(kAlice));
    EXPECT_EQ(Admitted(kAlice), c.stillAMember);
  }
}

TEST_F(RoomVideoTest, TheQueuesHeadTakesTheFreedPlaceWithItsStream) {
  const SessionId owner = Enter(kOwner, "owner123");
  const SessionId patrol = Enter(kPatrol, "patrol123");
  const SessionId bob = Enter(kBob, "bob123");
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId deputy = Enter(kDeputy, "deputy123");
  // The order decides the outcome: owner, patrol and bob fill slots 0, 1 and 2, then alice and
  // deputy queue in that order.
  for (SessionId session : {owner, patrol, bob, alice, deputy}) TakeMic(session);
  EXPECT_EQ(Video(deputy),
            QStringList({"opened 10001 at 0", "opened 10003 at 1", "opened 10006 at 2"}));
  EXPECT_FALSE(StreamOpen(kAlice));  // queued: nothing to relay yet

  FOutbox.received.clear();
  LeaveMic(patrol);
  // The slot is closed before it is opened again, so a listener never has two streams on slot 1.
  // Alice gets it because she asked before the deputy.
  EXPECT_EQ(Video(owner), QStringList({"closed 10003 at 1", "opened 10005 at 1"}));
  // A holder who leaves the room hands its place on too.
  FOutbox.received.clear();
  // Frees slot 2 for the deputy, who heads the queue now that Alice has a place.
  FHall->Disconnected(bob);
  EXPECT_EQ(Video(owner), QStringList({"closed 10006 at 2", "opened 10008 at 2"}));
  EXPECT_EQ(Video(alice), Video(owner));
  EXPECT_TRUE(StreamOpen(kAlice));
  EXPECT_TRUE(StreamOpen(kDeputy));
  EXPECT_FALSE(StreamOpen(kPatrol));
  EXPECT_FALSE(StreamOpen(kBob));
}

TEST_F(RoomVideoTest, ANewcomerGetsEveryStreamRunningAfterTheUserList) {
  const SessionId owner = Enter(kOwner, "owner123");
  const SessionId bob = Enter(kBob, "bob123");
  TakeMic(owner);
  TakeMic(bob);
  LeaveMic(owner);  // slot 0 free again, bob stays on slot 1
  // Alice enters after all the changes, so she must be told the present state and nothing of the
  // owner's finished stream.
  const SessionId alice = Enter(kAlice, "alice123");
  EXPECT_EQ(Video(alice), QStringList({"opened 10006 at 1"}));
  const auto& received = FOutbox.received[alice];
  // Finds the last user entry and the first opening notice. With entries at 1 and 2 and the notice
  // at 3, the check is 2 < 3; a user listed after the notice would break it.
  size_t lastUser = 0;
  size_t firstVideo = received.size();
  for (size_t i = 0; i < received.size(); ++i) {
    if (received[i].has_user_entered()) lastUser = i;
    if (received[i].has_video_opened()) firstVideo = std::min(firstVideo, i);
  }
  EXPECT_LT(lastUser, firstVideo);
  EXPECT_EQ(received[firstVideo].video_opened().port(), kRelayPort);
}

// Ordinary users hear nothing of a hidden member's stream; those who may
// see hidden users, and the member itself, do.
TEST_F(RoomVideoTest, AHiddenHoldersStreamIsTheirsWhoMaySeeIt) {
  const SessionId admin = Enter(kAdmin, "admin123");
  // The last argument makes the entry hidden; the room is given only because it comes before it.
  const SessionId patrol = Enter(kPatrol, "patrol123", kRoom, true);
  const SessionId alice = Enter(kAlice, "alice123");
  TakeMic(patrol);
  EXPECT_EQ(Video(admin), QStringList({"opened 10003 at 0"}));
  EXPECT_EQ(Video(patrol), QStringList({"opened 10003 at 0"}));
  EXPECT_TRUE(Video(alice).isEmpty());

  // These two enter while the stream is running, which tests the notices sent on entry, not those
  // sent when the microphone is taken.
  const SessionId bob = Enter(kBob, "bob123");
  const SessionId service = Enter(kService, "service123");
  EXPECT_TRUE(Video(bob).isEmpty());
  EXPECT_EQ(Video(service), QStringList({"opened 10003 at 0"}));
  // The relay agrees: a ticket for the hidden holder's stream admits only
  // those who heard of it, newcomers included.
  EXPECT_TRUE(FMedia.Admits(kRoom, kPatrol, kAdmin));
  EXPECT_TRUE(FMedia.Admits(kRoom, kPatrol, kService));
  EXPECT_TRUE(FMedia.Admits(kRoom, kPatrol, kPatrol));
  EXPECT_FALSE(FMedia.Admits(kRoom, kPatrol, kAlice));
  EXPECT_FALSE(FMedia.Admits(kRoom, kPatrol, kBob));

  LeaveMic(patrol);
  // The record was not cleared, so the opening is still in front of the closing.
  EXPECT_EQ(Video(admin), QStringList({"opened 10003 at 0", "closed 10003 at 0"}));
  EXPECT_TRUE(Video(alice).isEmpty());
  EXPECT_TRUE(Video(bob).isEmpty());
}

TEST_F(RoomVideoTest, EachEntryGivesTheMemberAloneAFreshMediaSecret) {
  // Returns the secret of the first entry result on record, or an empty string if there is none. A
  // session's record must therefore be cleared before it is read for a later entry.
  auto secretOf = [&](SessionId session) {
    for (const vr::ServerMessage& m : FOutbox.received[session]) {
      if (m.has_enter_result()) return m.enter_result().media_secret();
    }
    return std::string();
  };
  // Turns the relay's bytes into a string that compares directly with the protobuf field; empty
  // means the relay does not know the user.
  auto relayKnows = [&](uint32_t user) {
    const auto found = FMedia.members.find({kRoom, user});
    return found == FMedia.members.end()
               ? std::string()
               : std::string(reinterpret_cast<const char*>(found->second.data()),
                             found->second.size());
  };
  const SessionId owner = Enter(kOwner, "owner123");
  SessionId alice = Enter(kAlice, "alice123");
  const std::string ownerSecret = secretOf(owner);
  const std::string first = secretOf(alice);
  ASSERT_EQ(first.size(), mediarelay::kSecretBytes);
  EXPECT_NE(first, std::string(mediarelay::kSecretBytes, '\0'));
  EXPECT_NE(first, ownerSecret);
  EXPECT_EQ(relayKnows(kAlice), first);
  EXPECT_EQ(relayKnows(kOwner), ownerSecret);

  FHall->Disconnected(alice);
  EXPECT_TRUE(relayKnows(kAlice).empty());
  // Should the new session get the same id, secretOf would otherwise find the old result first.
  FOutbox.received[alice].clear();
  alice = Enter(kAlice, "alice123");
  const std::string second = secretOf(alice);
  EXPECT_EQ(second.size(), mediarelay::kSecretBytes);
  EXPECT_NE(second, first);
  EXPECT_EQ(relayKnows(kAlice), second);

  // Nothing the owner received carries either of Alice's secrets.
  TakeMic(alice);
  for (const vr::ServerMessage& m : FOutbox.received[owner]) {
    // Searching the serialized bytes covers every field, since protobuf writes strings and byte
    // fields unchanged.
    const std::string bytes = m.SerializeAsString();
    EXPECT_EQ(bytes.find(first), std::string::npos);
    EXPECT_EQ(bytes.find(second), std::string::npos);
  }
}

}  // namespace
