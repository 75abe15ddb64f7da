// Two engines of the Chatkern library in one room of a real velora-service:
// the microphone taker's stream as both see it, with tickets that the
// service's media relay accepts.

#include <gtest/gtest.h>

#include "room_mediasocket.h"

using namespace roomtest;

namespace {

TEST(RoomVideo, BothEnginesSeeTheTakersStreamOnTheRelayAndItsEnd) {
  ServiceProcess service;
  ASSERT_TRUE(service.Start());
  ASSERT_NE(service.MediaPort(), 0);
  Client owner;
  Client alice;
  ASSERT_TRUE(owner.Enter(service, kOwner, kPlainRoom));
  ASSERT_TRUE(alice.Enter(service, kAlice, kPlainRoom));
  alice.engine->RequestMic(1);
  ASSERT_TRUE(
      WaitFor([&] { return owner.sink.Has("OnVideoOpen") && alice.sink.Has("OnVideoOpen"); }));

  // isOwn, user, nickname, role, VIP kind, microphone kind, slot, address,
  // second address, port
  const QString port = QString::number(service.MediaPort());
  const QString address = QString::number(Loopback());
  const QStringList seen = {"10005", "爱丽丝", "1", "100", "1", "0", address, "0", port};
  EXPECT_EQ(owner.sink.Named("OnVideoOpen").back().args, QStringList({"0"}) + seen);
  EXPECT_EQ(alice.sink.Named("OnVideoOpen").back().args, QStringList({"1"}) + seen);

  // Tickets: the own stream's and the watched one's, each with its holder.
  const auto publishing = TicketOf(alice, kAlice.id);
  const auto watching = TicketOf(owner, kAlice.id);
  ASSERT_TRUE(publishing && watching);
  const auto own = mediarelay::DecodeTicket(publishing->data(), publishing->size());
  const auto other = mediarelay::DecodeTicket(watching->data(), watching->size());
  EXPECT_EQ(own->streamUserId, kAlice.id);
  EXPECT_EQ(own->holderUserId, kAlice.id);
  EXPECT_EQ(other->streamUserId, kAlice.id);
  EXPECT_EQ(other->holderUserId, kOwner.id);
  EXPECT_NE(own->secret, mediarelay::Secret{});
  EXPECT_NE(own->secret, other->secret);
  uint8_t small[mediarelay::kTicketBytes - 1];
  EXPECT_EQ(alice.engine->GetMediaTicket(kAlice.id, small, sizeof small), 0);

  // The relay takes them: Alice's packets reach the owner.
  MediaSocket publisher(service.MediaPort());
  MediaSocket viewer(service.MediaPort());
  ASSERT_EQ(publisher.Hello(mediarelay::PacketType::PublishHello, publishing->data()),
            mediarelay::PacketType::Accepted);
  ASSERT_EQ(viewer.Hello(mediarelay::PacketType::ViewHello, watching->data()),
            mediarelay::PacketType::Accepted);
  const std::string rtp = Rtp("a frame");
  publisher.Send(rtp);
  EXPECT_EQ(viewer.Receive(), rtp);

  alice.engine->LeaveMic();
  ASSERT_TRUE(
      WaitFor([&] { return owner.sink.Has("OnVideoClose") && alice.sink.Has("OnVideoClose"); }));
  EXPECT_EQ(owner.sink.Named("OnVideoClose").back().args, QStringList({"10005", "0"}));
  EXPECT_EQ(alice.sink.Named("OnVideoClose").back().args, QStringList({"10005", "0"}));
  // The stream is gone from the relay too.
  EXPECT_EQ(viewer.Hello(mediarelay::PacketType::ViewHello, watching->data()),
            mediarelay::PacketType::Refused);

  // A left room leaves no ticket behind.
  owner.engine->LeaveRoom();
  EXPECT_FALSE(TicketOf(owner, kAlice.id));
}

// A hidden holder's stream on the relay: a ticket for it is easily made by
// anyone in the room, but only those who may see hidden users are admitted.
TEST(RoomVideo, AHiddenHoldersStreamAdmitsOnlyThoseWhoMaySeeHiddenUsers) {
  ServiceProcess service;
  ASSERT_TRUE(service.Start());
  Client patrol;
  Client watcher;
  Client alice;
  ASSERT_TRUE(patrol.Enter(service, kPatrol, kPlainRoom, "", true));
  ASSERT_TRUE(watcher.Enter(service, kService, kPlainRoom));
  ASSERT_TRUE(alice.Enter(service, kAlice, kPlainRoom));
  patrol.engine->RequestMic(1);
  ASSERT_TRUE(WaitFor([&] { return watcher.sink.Has("OnVideoOpen"); }));
  EXPECT_FALSE(alice.sink.Has("OnVideoOpen"));

  const auto publishing = TicketOf(patrol, kPatrol.id);
  const auto seeing = TicketOf(watcher, kPatrol.id);
  const auto guessing = TicketOf(alice, kPatrol.id);
  ASSERT_TRUE(publishing && seeing && guessing);
  MediaSocket publisher(service.MediaPort());
  MediaSocket allowed(service.MediaPort());
  MediaSocket refused(service.MediaPort());
  ASSERT_EQ(publisher.Hello(mediarelay::PacketType::PublishHello, publishing->data()),
            mediarelay::PacketType::Accepted);
  EXPECT_EQ(allowed.Hello(mediarelay::PacketType::ViewHello, seeing->data()),
            mediarelay::PacketType::Accepted);
  EXPECT_EQ(refused.Hello(mediarelay::PacketType::ViewHello, guessing->data()),
            mediarelay::PacketType::Refused);
  publisher.Send(Rtp("hidden frame"));
  EXPECT_EQ(allowed.Receive(), Rtp("hidden frame"));
  EXPECT_FALSE(refused.HasPending());
}

}  // namespace
