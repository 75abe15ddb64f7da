// Private microphones with engines of the Chatkern library on a real
// velora-service: who gets a window, what the owner's list hears, and who
// the service's media relay sends the owner's packets to.

#include <gtest/gtest.h>

#include "room_mediasocket.h"

using namespace roomtest;

namespace {

using mediarelay::PacketType;

// Checks that the service's decision about who may watch also governs the packets its relay passes
// on. Each test starts its own service, enters clients, puts Bob on a private microphone and
// follows the requests through the engines' events. Media sockets then present the engines'
// tickets to the relay, and numbered or named frames show who receives Bob's stream. Events on
// different clients arrive independently, so they are waited for one by one.
const QString kPrivateSlot = QStringLiteral("32768");

// Searches every window event received so far, so it stays true after a window has closed; it
// tells whether one was ever opened.
bool HasVideoOf(const Client& client, uint32_t owner) {
  for (const Event& event : client.sink.Named("OnVideoOpen")) {
    if (event.Arg(1) == QString::number(owner)) return true;
  }
  return false;
}

// The viewer's answer from the relay to a view hello for the stream.
std::optional<PacketType> WatchHello(MediaSocket& socket, Client& viewer, uint32_t stream) {
  // Takes a new ticket on each call. A missing ticket or a silent relay gives no value, so a
  // comparison with Refused also proves that the relay answered.
  const auto ticket = TicketOf(viewer, stream);
  return ticket ? socket.Hello(PacketType::ViewHello, ticket->data()) : std::nullopt;
}

TEST(RoomPrivateMicVip, AVipMicrophoneRefusesARegisteredUserAndAdmitsAVip) {
  ServiceProcess service;
  ASSERT_TRUE(service.Start());
  Client bob;
  Client alice;
  Client owner;
  ASSERT_TRUE(bob.Enter(service, kBob, kPlainRoom));
  ASSERT_TRUE(alice.Enter(service, kAlice, kPlainRoom));
  ASSERT_TRUE(owner.Enter(service, kOwner, kPlainRoom));
  bob.engine->RequestMic(3);
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnVideoOpen") && alice.sink.Has("OnMicState"); }));
  const QString port = QString::number(service.MediaPort());
  const QString address = QString::number(Loopback());
  // The first argument is 1 in the owner's own window and 0 in a viewer's, as the room master's
  // event shows further down.
  EXPECT_EQ(
      bob.sink.Named("OnVideoOpen").back().args,
      QStringList({"1", "10006", "鲍勃", "1", "1070", "3", kPrivateSlot, address, "0", port}));
  EXPECT_EQ(alice.sink.Named("OnMicState").back().args, QStringList({"10006", "3"}));
  EXPECT_FALSE(HasVideoOf(alice, kBob.id));  // no window until asked

  alice.engine->RequestPrivateVideo(kBob.id);
  ASSERT_TRUE(WaitFor([&] {
    return alice.sink.LineWith(QStringLiteral("注册用户暂时无法使用此功能，请升级成VIP用户！"));
  }));
  owner.engine->RequestPrivateVideo(kBob.id);
  ASSERT_TRUE(WaitFor([&] { return HasVideoOf(owner, kBob.id) && bob.sink.Has("OnMicViewer"); }));
  EXPECT_EQ(
      owner.sink.Named("OnVideoOpen").back().args,
      QStringList({"0", "10006", "鲍勃", "1", "1070", "3", kPrivateSlot, address, "0", port}));
  // The owner's list: ID, nickname, VIP kind, room role (the room's master),
  // added.
  EXPECT_EQ(bob.sink.Named("OnMicViewer").back().args,
            QStringList({"10001", "房主小王", "1020", "50", "1"}));
  // Checked again after the room master's admission, which must not open a window for Alice.
  EXPECT_FALSE(HasVideoOf(alice, kBob.id));

  // The relay sends Bob's packets to the owner; Alice's ticket is valid for
  // the room but does not admit her to the stream.
  MediaSocket publisher(service.MediaPort());
  MediaSocket ownerSocket(service.MediaPort());
  MediaSocket aliceSocket(service.MediaPort());
  const auto publishing = TicketOf(bob, kBob.id);
  ASSERT_TRUE(publishing);
  // The hellos come before the frame, since the relay can pass it on only to sockets it has
  // already accepted.
  ASSERT_EQ(publisher.Hello(PacketType::PublishHello, publishing->data()), PacketType::Accepted);
  ASSERT_EQ(WatchHello(ownerSocket, owner, kBob.id), PacketType::Accepted);
  EXPECT_EQ(WatchHello(aliceSocket, alice, kBob.id), PacketType::Refused);
  publisher.Send(Rtp("vip-frame"));
  EXPECT_EQ(ownerSocket.Receive(), Rtp("vip-frame"));
  // HasPending does not wait, so it is asked only after the other socket has its copy of the
  // frame.
  EXPECT_FALSE(aliceSocket.HasPending());
}

// Follows one consent microphone through its whole life: four requests, three agreed and one
// refused, then a viewer cut, a viewer stopping and the owner leaving. The later steps depend on
// the admissions made earlier.
TEST(RoomPrivateMicConsent, AdmitsOnlyAfterAgreeAndACutViewerStopsReceiving) {
  ServiceProcess service;
  ASSERT_TRUE(service.Start());
  Client bob;
  Client alice;
  Client deputy;
  Client patrol;
  Client owner;
  ASSERT_TRUE(bob.Enter(service, kBob, kPlainRoom));
  ASSERT_TRUE(alice.Enter(service, kAlice, kPlainRoom));
  ASSERT_TRUE(deputy.Enter(service, kDeputy, kPlainRoom));
  ASSERT_TRUE(patrol.Enter(service, kPatrol, kPlainRoom));
  ASSERT_TRUE(owner.Enter(service, kOwner, kPlainRoom));
  bob.engine->RequestMic(4);
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Has("OnVideoOpen"); }));
  MediaSocket publisher(service.MediaPort());
  const auto publishing = TicketOf(bob, kBob.id);
  ASSERT_TRUE(publishing);
  ASSERT_EQ(publisher.Hello(PacketType::PublishHello, publishing->data()), PacketType::Accepted);

  for (Client* viewer : {&alice, &deputy, &patrol, &owner}) {
    viewer->engine->RequestPrivateVideo(kBob.id);
  }
  ASSERT_TRUE(WaitFor([&] {
    return bob.sink.LineWith("rm:agree_10005") && bob.sink.LineWith("rm:agree_10008") &&
           bob.sink.LineWith("rm:agree_10003") && bob.sink.LineWith("rm:agree_10001");
  }));
  // The question reaches Bob as a line of HTML with links to agree and refuse, each carrying the
  // viewer's ID.
  const QString question = bob.sink.LineWith("rm:agree_10005")->Arg(0);
  EXPECT_TRUE(question.contains(QStringLiteral("<span id=\"action_10005\">")));
  EXPECT_TRUE(question.contains(QStringLiteral("rm:refuse_10005")));
  ASSERT_TRUE(WaitFor([&] {
    return alice.sink.LineWith(QStringLiteral("已向鲍勃(10006)发出私麦连接请求，请等候对方同意。"));
  }));
  MediaSocket aliceSocket(service.MediaPort());
  MediaSocket deputySocket(service.MediaPort());
  MediaSocket ownerSocket(service.MediaPort());
  EXPECT_EQ(WatchHello(aliceSocket, alice, kBob.id), PacketType::Refused);  // not yet
  EXPECT_FALSE(HasVideoOf(alice, kBob.id));

  bob.engine->AnswerPrivateVideo(kAlice.id, 1);
  bob.engine->AnswerPrivateVideo(kDeputy.id, 1);
  bob.engine->AnswerPrivateVideo(kPatrol.id, 1);
  // The second argument is the decision: 1 agrees, 0 refuses.
  bob.engine->AnswerPrivateVideo(kOwner.id, 0);
  ASSERT_TRUE(WaitFor([&] {
    return HasVideoOf(alice, kBob.id) && HasVideoOf(deputy, kBob.id) &&
           HasVideoOf(patrol, kBob.id) &&
           owner.sink.LineWith(QStringLiteral("鲍勃(10006) 拒绝了您的私麦连接请求。"));
  }));
  EXPECT_EQ(alice.sink.Named("OnVideoOpen").back().Arg(5), "4");
  EXPECT_EQ(alice.sink.Named("OnVideoOpen").back().Arg(6), kPrivateSlot);
  EXPECT_FALSE(HasVideoOf(owner, kBob.id));
  // The same socket was refused before the consent; a refusal does not stop it from saying hello
  // again.
  ASSERT_EQ(WatchHello(aliceSocket, alice, kBob.id), PacketType::Accepted);
  ASSERT_EQ(WatchHello(deputySocket, deputy, kBob.id), PacketType::Accepted);
  EXPECT_EQ(WatchHello(ownerSocket, owner, kBob.id), PacketType::Refused);
  publisher.Send(Rtp("frame-1"));
  EXPECT_EQ(aliceSocket.Receive(), Rtp("frame-1"));
  EXPECT_EQ(deputySocket.Receive(), Rtp("frame-1"));

  bob.engine->CutMicViewer(kAlice.id);
  ASSERT_TRUE(WaitFor([&] { return alice.sink.Has("OnPrivateMicCut"); }));
  EXPECT_EQ(alice.sink.Named("OnPrivateMicCut").back().args, QStringList({"10006", "鲍勃"}));
  ASSERT_TRUE(WaitFor([&] {
    const auto viewers = bob.sink.Named("OnMicViewer");
    // Earlier admissions already left events ending in 1, so the wait looks at the newest event's
    // last argument, where 0 means removed. The empty check guards back().
    return !viewers.empty() && viewers.back().Arg(4) == "0";
  }));
  EXPECT_EQ(bob.sink.Named("OnMicViewer").back().args,
            QStringList({"10005", "爱丽丝", "100", "1", "0"}));
  // The relay sends in order: once the deputy has the next frame, anything
  // sent to Alice would have arrived.
  publisher.Send(Rtp("frame-2"));
  EXPECT_EQ(deputySocket.Receive(), Rtp("frame-2"));
  EXPECT_FALSE(aliceSocket.HasPending());
  // The cut takes away the admission itself, not just the running delivery: a new hello is refused
  // as well.
  EXPECT_EQ(WatchHello(aliceSocket, alice, kBob.id), PacketType::Refused);

  // The patrol stops watching: Bob's list loses it, the relay its binding.
  MediaSocket patrolSocket(service.MediaPort());
  // The patrol was agreed to earlier but says hello only now; the frame to both then proves the
  // binding before it is taken away.
  ASSERT_EQ(WatchHello(patrolSocket, patrol, kBob.id), PacketType::Accepted);
  publisher.Send(Rtp("to-both"));
  EXPECT_EQ(patrolSocket.Receive(), Rtp("to-both"));
  EXPECT_EQ(deputySocket.Receive(), Rtp("to-both"));
  patrol.engine->CloseUserVideo(kBob.id);
  // Waits for the ID, because the newest event, Alice's removal, already ends in 0 and would
  // satisfy a wait on that argument at once.
  ASSERT_TRUE(WaitFor([&] { return bob.sink.Named("OnMicViewer").back().Arg(0) == "10003"; }));
  EXPECT_EQ(bob.sink.Named("OnMicViewer").back().Arg(4), "0");
  publisher.Send(Rtp("frame-3"));
  EXPECT_EQ(deputySocket.Receive(), Rtp("frame-3"));
  EXPECT_FALSE(patrolSocket.HasPending());
  EXPECT_EQ(WatchHello(patrolSocket, patrol, kBob.id), PacketType::Refused);

  // Bob leaves the microphone: the deputy's window closes.
  bob.engine->LeaveMic();
  ASSERT_TRUE(WaitFor([&] { return deputy.sink.Has("OnVideoClose"); }));
  EXPECT_EQ(deputy.sink.Named("OnVideoClose").back().args, QStringList({"10006", kPrivateSlot}));
  // Neither was still a viewer when the microphone ended, so no closing event is due to them.
  EXPECT_FALSE(alice.sink.Has("OnVideoClose"));
  EXPECT_FALSE(patrol.sink.Has("OnVideoClose"));
}

}  // namespace
