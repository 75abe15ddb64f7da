// Private microphones in the room hall: who may watch which kind, the
// owner's consent, cutting a viewer and stopping to watch, and what is left
// when the owner or a viewer goes - as the members hear it and as the media
// relay is told.

#include "room_hall_fixture.h"

namespace {

using namespace halltest;

constexpr uint32_t kOwner = 10001;  // room master, VIP 1020
constexpr uint32_t kPatrol = 10003;
constexpr uint32_t kAlice = 10005;  // registered user, not VIP
constexpr uint32_t kBob = 10006;    // VIP 1070
constexpr uint32_t kDeputy = 10008;
constexpr int64_t kRoom = 1001;
// 0x8000 is 32768, the slot that the expected lines spell out for private microphones; the public
// ones closed in these tests show slot 0.
constexpr uint32_t kPrivateSlot = 0x8000;

// In the helpers a SessionId says who sends the message, while a uint32_t is the user ID of the
// person the message is about.
class PrivateMicTest : public RoomHallTest {
 protected:
  // Every helper goes through here. The hall works synchronously, so the outbox can be read on the
  // next line.
  void Ask(SessionId from, const vr::ClientMessage& message) { FHall->Received(from, message); }

  // Kind 1 is a public microphone; 2 is private and open to everybody, 3 is for VIPs only, and 4
  // needs the owner's consent.
  void TakeMic(SessionId from, int kind) {
    vr::ClientMessage message;
    message.mutable_mic_request()->set_kind(kind);
    Ask(from, message);
  }
  // The message has no fields to fill; calling the mutable accessor is what marks it as present.
  void LeaveMic(SessionId from) {
    vr::ClientMessage message;
    message.mutable_mic_leave();
    Ask(from, message);
  }
  void RequestVideo(SessionId viewer, uint32_t owner) {
    vr::ClientMessage message;
    message.mutable_private_video_request()->set_owner_id(owner);
    Ask(viewer, message);
  }
  void StopVideo(SessionId viewer, uint32_t owner) {
    vr::ClientMessage message;
    message.mutable_private_video_stop()->set_owner_id(owner);
    Ask(viewer, message);
  }
  // The message names only the viewer. Whose microphone is meant follows from the sending session,
  // so an answer can only concern the sender's own microphone.
  void Answer(SessionId owner, uint32_t viewer, bool agree) {
    vr::ClientMessage message;
    message.mutable_private_video_answer()->set_viewer_id(viewer);
    message.mutable_private_video_answer()->set_agree(agree);
    Ask(owner, message);
  }
  // As with Answer, the microphone is the sender's own and only the viewer is named.
  void Cut(SessionId owner, uint32_t viewer) {
    vr::ClientMessage message;
    message.mutable_mic_viewer_cut()->set_viewer_id(viewer);
    Ask(owner, message);
  }

  // What the session heard of microphones' windows and viewers, in order:
  // "opened 10006 kind 3 at 32768", "closed 10006 at 32768", "asked by
  // 10005", "viewer 10005 added", "viewer 10005 removed", "cut by 10006".
  QStringList Heard(SessionId session) {
    // Messages of other types, such as microphone states and notices, are skipped. An empty list
    // therefore means that no window or viewer message came, not that the session heard nothing.
    QStringList heard;
    for (const vr::ServerMessage& m : FOutbox.received[session]) {
      if (m.has_video_opened()) {
        heard << QStringLiteral("opened %1 kind %2 at %3")
                     .arg(m.video_opened().user().user_id())
                     .arg(m.video_opened().mic_kind())
                     .arg(m.video_opened().slot());
      } else if (m.has_video_closed()) {
        heard << QStringLiteral("closed %1 at %2")
                     .arg(m.video_closed().user_id())
                     .arg(m.video_closed().slot());
      } else if (m.has_private_video_asked()) {
        heard << QStringLiteral("asked by %1").arg(m.private_video_asked().viewer().user_id());
      } else if (m.has_mic_viewer()) {
        heard << QStringLiteral("viewer %1 %2")
                     .arg(m.mic_viewer().viewer().user_id())
                     .arg(m.mic_viewer().kind() == vr::MIC_VIEWER_ADDED ? "added" : "removed");
      } else if (m.has_private_mic_cut()) {
        heard << QStringLiteral("cut by %1").arg(m.private_mic_cut().owner().user_id());
      }
    }
    return heard;
  }
  // Null when no such message came, so callers assert first. The pointer leads into the outbox:
  // read it before Clear or further messages.
  const vr::ServerMessage* LastOf(SessionId session, vr::ServerMessage::BodyCase body) {
    const vr::ServerMessage* last = nullptr;
    for (const vr::ServerMessage& m : FOutbox.received[session]) {
      if (m.body_case() == body) last = &m;
    }
    return last;
  }
  // Empties the record of every session at once, not just that of the one being tested.
  void Clear() { FOutbox.received.clear(); }

  bool StreamOpen(uint32_t owner) const { return FMedia.streams.count({kRoom, owner}) != 0; }
  // False also when there is no stream, so a true result proves both that it exists and that it is
  // restricted. The StreamOpen test comes first because at() throws on a missing key.
  bool Restricted(uint32_t owner) const {
    return StreamOpen(owner) && FMedia.streams.at({kRoom, owner}).restricted;
  }
  // The order of the IDs changes here: the viewer comes first in this helper, but Admits takes the
  // owner before the viewer.
  bool Watches(uint32_t viewer, uint32_t owner) const {
    return FMedia.Admits(kRoom, owner, viewer);
  }
};

// Each private kind must behave alike when the microphone is taken: a window for its owner, a
// changed state for the others, and nobody else admitted yet.
TEST_F(PrivateMicTest, APrivateMicrophoneOpensARestrictedStreamForItsOwnerAlone) {
  for (int kind : {2, 3, 4}) {
    SCOPED_TRACE(kind);
    Open(QStringLiteral("kind%1.db").arg(kind));
    const SessionId owner = Enter(kOwner, "owner123");
    const SessionId alice = Enter(kAlice, "alice123");
    const SessionId bob = Enter(kBob, "bob123");
    Clear();
    TakeMic(bob, kind);
    EXPECT_EQ(Heard(bob), QStringList({QStringLiteral("opened 10006 kind %1 at 32768").arg(kind)}));
    // The others learn through the microphone state that Bob is on a private microphone, but no
    // window opens for them.
    for (SessionId other : {owner, alice}) {
      EXPECT_TRUE(Heard(other).isEmpty());
      const vr::ServerMessage* state = LastOf(other, vr::ServerMessage::kMicState);
      ASSERT_TRUE(state);
      EXPECT_EQ(state->mic_state().mic_state(), kind);
    }
    EXPECT_TRUE(Restricted(kBob));
    // The owner of the stream is admitted to it from the start; the room master gets no exception.
    EXPECT_TRUE(Watches(kBob, kBob));
    EXPECT_FALSE(Watches(kAlice, kBob));
    EXPECT_FALSE(Watches(kOwner, kBob));
  }
}

// One row holds the request and everything it should cause. An empty viewerHears doubles as the
// expectation that the viewer is not admitted.
struct WatchCase {
  const char* what;
  int kind;
  uint32_t viewer;
  const char* password;
  QStringList viewerHears;
  QStringList ownerHears;  // the owner is Bob
  QString notice;          // the viewer's last notice
};

TEST_F(PrivateMicTest, WatchingFollowsTheOwnersKind) {
  const WatchCase cases[] = {
      {"open to everybody admits a registered user",
       2,
       kAlice,
       "alice123",
       {"opened 10006 kind 2 at 32768"},
       {"viewer 10005 added"},
       {}},
      {"VIP only refuses a registered user",
       3,
       kAlice,
       "alice123",
       {},
       {},
       QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！")},
      {"VIP only admits a VIP",
       3,
       kOwner,
       "owner123",
       {"opened 10006 kind 3 at 32768"},
       {"viewer 10001 added"},
       {}},
      {"consent asks the owner and admits nobody yet",
       4,
       kOwner,
       "owner123",
       {},
       {"asked by 10001"},
       QStringLiteral("已向鲍勃(10006)发出私麦连接请求，请等候对方同意。")},
  };
  int n = 0;
  for (const WatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The increment comes first, so the four cases use watch1.db to watch4.db and none sees
    // another's members or microphones.
    Open(QStringLiteral("watch%1.db").arg(++n));
    const SessionId viewer = Enter(c.viewer, c.password);
    const SessionId bob = Enter(kBob, "bob123");
    TakeMic(bob, c.kind);
    Clear();
    RequestVideo(viewer, kBob);
    EXPECT_EQ(Heard(viewer), c.viewerHears);
    EXPECT_EQ(Heard(bob), c.ownerHears);
    EXPECT_EQ(LastNotice(viewer), c.notice);
    // Admission must match the window. With one line in viewerHears the viewer is expected in the
    // stream; in the consent case the list is empty, so it is not, although the question did reach
    // Bob.
    EXPECT_EQ(Watches(c.viewer, kBob), !c.viewerHears.isEmpty());
  }
}

TEST_F(PrivateMicTest, TheViewersWindowIsWhereTheRelayIs) {
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  TakeMic(bob, 2);
  Clear();
  RequestVideo(alice, kBob);
  const vr::ServerMessage* opened = LastOf(alice, vr::ServerMessage::kVideoOpened);
  ASSERT_TRUE(opened);
  // Nicknames travel as GBK bytes and must be decoded before they are compared with a QString.
  EXPECT_EQ(gbk::decode(QByteArray::fromStdString(opened->video_opened().user().nick())),
            QStringLiteral("鲍勃"));
  EXPECT_EQ(opened->video_opened().address(), kRelayAddress);
  EXPECT_EQ(opened->video_opened().second_address(), kRelaySecondAddress);
  EXPECT_EQ(opened->video_opened().port(), kRelayPort);
  // The owner's list gets the viewer's nickname, VIP kind and room role.
  const vr::ServerMessage* added = LastOf(bob, vr::ServerMessage::kMicViewer);
  ASSERT_TRUE(added);
  EXPECT_EQ(gbk::decode(QByteArray::fromStdString(added->mic_viewer().viewer().nick())),
            QStringLiteral("爱丽丝"));
  EXPECT_EQ(added->mic_viewer().viewer().vip_kind(), 100u);
  // The room role travels in extra; for Alice it is 1.
  EXPECT_EQ(added->mic_viewer().extra(), 1);
}

// Walks one microphone through its questions in turn: asked twice, refused, agreed too late, asked
// again and agreed. Each step builds on the state left by the one before, so the order matters.
TEST_F(PrivateMicTest, AConsentMicrophoneAdmitsOnlyWhomItsOwnerAgreedTo) {
  const SessionId owner = Enter(kOwner, "owner123");
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  TakeMic(bob, 4);
  Clear();
  RequestVideo(alice, kBob);
  RequestVideo(alice, kBob);  // asking again while waiting repeats nothing
  EXPECT_EQ(Heard(bob), QStringList({"asked by 10005"}));
  // An answer to a question never asked admits nobody.
  Answer(bob, kOwner, true);
  EXPECT_TRUE(Heard(owner).isEmpty());
  EXPECT_FALSE(Watches(kOwner, kBob));

  Answer(bob, kAlice, false);
  // The refusal reaches the viewer as a notice, which Heard leaves out; that is why her list is
  // still empty further down.
  EXPECT_EQ(LastNotice(alice), QStringLiteral("鲍勃(10006) 拒绝了您的私麦连接请求。"));
  EXPECT_FALSE(Watches(kAlice, kBob));
  // The question is answered: agreeing later changes nothing.
  Answer(bob, kAlice, true);
  EXPECT_TRUE(Heard(alice).isEmpty());
  EXPECT_FALSE(Watches(kAlice, kBob));

  // The refusal ended the first question, so a new request is needed before Bob's agreement can
  // count.
  RequestVideo(alice, kBob);
  Answer(bob, kAlice, true);
  EXPECT_EQ(Heard(alice), QStringList({"opened 10006 kind 4 at 32768"}));
  // Three requests from Alice make two questions: the second fell while the first was still open,
  // and the third came after the refusal.
  EXPECT_EQ(Heard(bob), QStringList({"asked by 10005", "asked by 10005", "viewer 10005 added"}));
  EXPECT_TRUE(Watches(kAlice, kBob));
  // Only the owner of the microphone can answer for it.
  RequestVideo(owner, kBob);
  // Alice is admitted by now, yet watching gives her no say: her answer concerns a microphone of
  // her own, and nobody has asked for that.
  Answer(alice, kOwner, true);
  EXPECT_FALSE(Watches(kOwner, kBob));
}

// Asked again while admitted, the window opens again (it may have been
// closed); the owner's list does not count the viewer twice.
TEST_F(PrivateMicTest, AskingAgainReopensTheWindowOnly) {
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  TakeMic(bob, 2);
  RequestVideo(alice, kBob);
  // Drops the first admission's lines, so Bob's list below stays empty only if the repeated
  // request adds no viewer.
  Clear();
  RequestVideo(alice, kBob);
  EXPECT_EQ(Heard(alice), QStringList({"opened 10006 kind 2 at 32768"}));
  EXPECT_TRUE(Heard(bob).isEmpty());
}

TEST_F(PrivateMicTest, CuttingAViewerTellsItAndStopsItsStream) {
  const SessionId owner = Enter(kOwner, "owner123");
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  TakeMic(bob, 2);
  RequestVideo(alice, kBob);
  // A second viewer is needed to show that a cut ends one admission and leaves the other alone.
  RequestVideo(owner, kBob);
  Clear();
  Cut(bob, kAlice);
  EXPECT_EQ(Heard(alice), QStringList({"cut by 10006"}));
  const vr::ServerMessage* cut = LastOf(alice, vr::ServerMessage::kPrivateMicCut);
  ASSERT_TRUE(cut);
  EXPECT_EQ(gbk::decode(QByteArray::fromStdString(cut->private_mic_cut().owner().nick())),
            QStringLiteral("鲍勃"));
  EXPECT_EQ(Heard(bob), QStringList({"viewer 10005 removed"}));
  EXPECT_TRUE(Heard(owner).isEmpty());
  EXPECT_FALSE(Watches(kAlice, kBob));
  EXPECT_TRUE(Watches(kOwner, kBob));
  // Cutting someone who does not watch, or cutting twice, does nothing.
  Clear();
  Cut(bob, kAlice);
  Cut(bob, kDeputy);
  Cut(alice, kOwner);  // not Alice's microphone
  EXPECT_TRUE(Heard(alice).isEmpty());
  EXPECT_TRUE(Heard(bob).isEmpty());
  EXPECT_TRUE(Heard(owner).isEmpty());
  EXPECT_TRUE(Watches(kOwner, kBob));
}

TEST_F(PrivateMicTest, AViewerWhoStopsWatchingLeavesTheOwnersList) {
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  TakeMic(bob, 2);
  RequestVideo(alice, kBob);
  Clear();
  StopVideo(alice, kBob);
  EXPECT_EQ(Heard(bob), QStringList({"viewer 10005 removed"}));
  EXPECT_TRUE(Heard(alice).isEmpty());  // its own window is closed already
  EXPECT_FALSE(Watches(kAlice, kBob));
  StopVideo(alice, kBob);
  // The record was not cleared, so the single line is still the one from the first stop; a
  // repeated stop adds no second removal.
  EXPECT_EQ(Heard(bob), QStringList({"viewer 10005 removed"}));
}

// Shared by two tables: the ways an owner's microphone can end, and, for the last three, the ways
// a viewer can go.
enum class Ending { LeavesTheMic, Dropped, LeavesTheRoom, LosesTheConnection, Kicked };

// ownerStays tells whether Bob is still in the room afterwards. Only then can he hear the closing
// lines and take a microphone again.
struct EndingCase {
  const char* what;
  Ending ending;
  bool ownerStays;
};

// However the owner's microphone ends, every viewer's window closes and
// the stream is gone; an owner still in the room hears it too.
TEST_F(PrivateMicTest, TheOwnersEndClosesEveryViewersWindow) {
  const EndingCase cases[] = {
      {"the owner leaves the microphone", Ending::LeavesTheMic, true},
      {"the room master drops the owner", Ending::Dropped, true},
      {"the owner leaves the room", Ending::LeavesTheRoom, false},
      {"the owner's connection is lost", Ending::LosesTheConnection, false},
      {"the room master kicks the owner", Ending::Kicked, false},
  };
  int n = 0;
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(QStringLiteral("end%1.db").arg(++n));
    const SessionId master = Enter(kOwner, "owner123");
    const SessionId alice = Enter(kAlice, "alice123");
    const SessionId deputy = Enter(kDeputy, "deputy123");
    const SessionId bob = Enter(kBob, "bob123");
    TakeMic(bob, 2);
    RequestVideo(alice, kBob);
    RequestVideo(deputy, kBob);
    Clear();
    // Declared ahead of the switch because a jump to a later case label may not pass over an
    // initialised local.
    vr::ClientMessage message;
    switch (c.ending) {
      case Ending::LeavesTheMic:
        LeaveMic(bob);
        break;
      case Ending::Dropped:
        message.mutable_mic_drop()->set_user_id(kBob);
        Ask(master, message);
        break;
      case Ending::LeavesTheRoom:
        message.mutable_leave();
        Ask(bob, message);
        break;
      case Ending::LosesTheConnection:
        // A lost connection brings no message from the client, so the hall is told directly.
        FHall->Disconnected(bob);
        break;
      case Ending::Kicked:
        // Action 1 with a user ID is the kick, sent by the room master's session.
        message.mutable_manage()->set_action(1);
        message.mutable_manage()->set_user_id(kBob);
        Ask(master, message);
        break;
    }
    for (SessionId viewer : {alice, deputy}) {
      EXPECT_EQ(Heard(viewer), QStringList({"closed 10006 at 32768"}));
    }
    // The master never asked to watch, so no closing line goes there, even when the master caused
    // the end.
    EXPECT_TRUE(Heard(master).isEmpty());
    EXPECT_FALSE(StreamOpen(kBob));
    if (c.ownerStays) {
      // Bob's list is emptied first, 10005 and then 10008, and his own window closes last.
      EXPECT_EQ(Heard(bob), QStringList({"viewer 10005 removed", "viewer 10008 removed",
                                         "closed 10006 at 32768"}));
      // A new private microphone starts with no viewers.
      TakeMic(bob, 2);
      EXPECT_TRUE(Restricted(kBob));
      EXPECT_FALSE(Watches(kAlice, kBob));
    }
  }
}

struct ViewerGoesCase {
  const char* what;
  Ending ending;
};

// Alice is admitted and the deputy still waits for consent when both go the same way. Only an
// admitted viewer may cause a removal line, so Bob must hear one line, not two.
TEST_F(PrivateMicTest, AViewerWhoGoesLeavesTheOwnersList) {
  const ViewerGoesCase cases[] = {
      {"the viewer leaves the room", Ending::LeavesTheRoom},
      {"the viewer's connection is lost", Ending::LosesTheConnection},
      {"the room master kicks the viewer", Ending::Kicked},
  };
  int n = 0;
  for (const ViewerGoesCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(QStringLiteral("viewer%1.db").arg(++n));
    const SessionId master = Enter(kOwner, "owner123");
    const SessionId alice = Enter(kAlice, "alice123");
    const SessionId deputy = Enter(kDeputy, "deputy123");
    const SessionId bob = Enter(kBob, "bob123");
    // Kind 4 is required here: with the other kinds nobody could be left waiting for an answer.
    TakeMic(bob, 4);
    RequestVideo(alice, kBob);
    Answer(bob, kAlice, true);
    RequestVideo(deputy, kBob);  // still waiting for the consent
    Clear();
    // One message serves both departures; for a kick, the second pass overwrites the user ID set
    // by the first.
    vr::ClientMessage message;
    for (SessionId going : {alice, deputy}) {
      // The cast relies on a session having the same number as its user ID here; the kick needs
      // the user ID.
      const uint32_t id = static_cast<uint32_t>(going);
      switch (c.ending) {
        case Ending::LeavesTheRoom:
          message.mutable_leave();
          Ask(going, message);
          break;
        case Ending::LosesTheConnection:
          FHall->Disconnected(going);
          break;
        // In this table the remaining value is Kicked.
        default:
          message.mutable_manage()->set_action(1);
          message.mutable_manage()->set_user_id(id);
          Ask(master, message);
          break;
      }
    }
    EXPECT_EQ(Heard(bob), QStringList({"viewer 10005 removed"}));
    EXPECT_FALSE(Watches(kAlice, kBob));
    // The waiting question went with the deputy: back in the room, its old
    // question is not an admission.
    const SessionId back = Enter(kDeputy, "deputy123");
    Answer(bob, kDeputy, true);
    EXPECT_TRUE(Heard(back).isEmpty());
    EXPECT_FALSE(Watches(kDeputy, kBob));
    EXPECT_TRUE(Restricted(kBob));
  }
}

// Covers the requests that fail before the microphone's kind matters: a hidden owner, a public
// microphone and an unknown ID.
TEST_F(PrivateMicTest, OnlyAPrivateMicrophoneOfSomeoneSeenCanBeWatched) {
  const SessionId patrol = Enter(kPatrol, "patrol123", kRoom, true);
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  TakeMic(patrol, 2);
  TakeMic(bob, 1);
  Clear();
  RequestVideo(alice, kPatrol);  // hidden: as if not there
  // The same text as for the unknown ID 99999 below, so the answer does not give away that a
  // hidden user is present.
  EXPECT_EQ(LastNotice(alice), QStringLiteral("对方不在房间里。"));
  RequestVideo(alice, kBob);  // a public microphone
  EXPECT_EQ(LastNotice(alice), QStringLiteral("对方没有上私麦。"));
  RequestVideo(alice, 99999);
  EXPECT_EQ(LastNotice(alice), QStringLiteral("对方不在房间里。"));
  EXPECT_TRUE(Heard(alice).isEmpty());
  EXPECT_FALSE(Watches(kAlice, kPatrol));
  // Those who may see hidden users may watch it.
  const SessionId owner = Enter(10000, "admin123");
  Clear();
  RequestVideo(owner, kPatrol);
  EXPECT_EQ(Heard(owner), QStringList({"opened 10003 kind 2 at 32768"}));
}

// The master's "邀请VIP私麦" puts a user on a VIP-only private microphone
// from wherever it was: the public microphone's stream ends for everyone,
// the viewers of another private kind lose their windows.
TEST_F(PrivateMicTest, AnInvitationToAVipMicrophoneOpensItsPrivateStream) {
  const SessionId master = Enter(kOwner, "owner123");
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  vr::ClientMessage invite;
  // The kind is set once and stays in the message; only the user ID changes between the two
  // invitations.
  invite.mutable_mic_invite()->set_kind(3);

  TakeMic(alice, 1);
  Clear();
  invite.mutable_mic_invite()->set_user_id(kAlice);
  Ask(master, invite);
  // The public window at slot 0 closes before the private one at 32768 opens. Alice is no VIP, yet
  // the invitation puts her on a VIP-only microphone.
  EXPECT_EQ(Heard(alice), QStringList({"closed 10005 at 0", "opened 10005 kind 3 at 32768"}));
  EXPECT_EQ(Heard(bob), QStringList({"closed 10005 at 0"}));
  EXPECT_TRUE(Restricted(kAlice));
  EXPECT_FALSE(Watches(kBob, kAlice));
  RequestVideo(bob, kAlice);
  EXPECT_TRUE(Watches(kBob, kAlice));

  TakeMic(bob, 2);
  RequestVideo(alice, kBob);
  Clear();
  invite.mutable_mic_invite()->set_user_id(kBob);
  Ask(master, invite);
  EXPECT_EQ(Heard(alice), QStringList({"closed 10006 at 32768"}));
  // The full order for an owner who changes kind: viewers removed, old window closed, new window
  // opened.
  EXPECT_EQ(Heard(bob), QStringList({"viewer 10005 removed", "closed 10006 at 32768",
                                     "opened 10006 kind 3 at 32768"}));
  EXPECT_FALSE(Watches(kAlice, kBob));
  RequestVideo(alice, kBob);  // not a VIP
  // Her admission belonged to the former kind 2 microphone and does not carry over; under kind 3 a
  // new request is refused.
  EXPECT_FALSE(Watches(kAlice, kBob));
}

// Sends the same drop message that works for the room master in the table of endings; from an
// ordinary member it must leave the stream as it was.
TEST_F(PrivateMicTest, CancellingAPrivateMicrophoneNeedsTheRight) {
  const SessionId alice = Enter(kAlice, "alice123");
  const SessionId bob = Enter(kBob, "bob123");
  TakeMic(bob, 2);
  vr::ClientMessage drop;
  drop.mutable_mic_drop()->set_user_id(kBob);
  Ask(alice, drop);
  EXPECT_EQ(LastNotice(alice), QStringLiteral("您没有执行此操作的权限。"));
  EXPECT_TRUE(Restricted(kBob));
}

// A member waiting in the public queue who takes a private microphone
// leaves the queue: a freed public place does not move it there.
TEST_F(PrivateMicTest, APrivateMicrophoneTakesTheMemberOutOfThePublicQueue) {
  const SessionId master = Enter(kOwner, "owner123");
  const SessionId patrol = Enter(kPatrol, "patrol123");
  const SessionId deputy = Enter(kDeputy, "deputy123");
  const SessionId bob = Enter(kBob, "bob123");
  // The first three take the public places in this order, so Bob, the fourth to ask, has to wait.
  for (SessionId session : {master, patrol, deputy, bob}) TakeMic(session, 1);
  Clear();
  TakeMic(bob, 2);
  LeaveMic(master);
  // The second line tells of the master's public stream ending. Had Bob still been queued, the
  // freed place would have brought him another opened line.
  EXPECT_EQ(Heard(bob), QStringList({"opened 10006 kind 2 at 32768", "closed 10001 at 0"}));
  EXPECT_TRUE(Restricted(kBob));
  const vr::ServerMessage* state = LastOf(patrol, vr::ServerMessage::kMicState);
  ASSERT_TRUE(state);
  // The last state the patrol saw is the master's change to 0. Moving Bob up would have sent a
  // later state about 10006.
  EXPECT_EQ(state->mic_state().user_id(), kOwner);
  EXPECT_EQ(state->mic_state().mic_state(), 0);
}

}  // namespace
