// Bad input to the room service: a peer that sends what is not a room
// message, or one too large, is dropped with a log line; the others are
// served on.

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <string>

#include "room.pb.h"
#include "room_testkit.h"

using namespace roomtest;

namespace {

// A bare ENet client, to send bytes no engine would.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port) {
    enet_initialize();
    FHost = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetAddress address{};
    address.host = Loopback();
    address.port = port;
    FPeer = enet_host_connect(FHost, &address, 1, 0);
  }
  ~RawPeer() { enet_host_destroy(FHost); }

  // Services the host until the event comes or the time is up.
  bool WaitFor(ENetEventType type, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    ENetEvent event;
    while (timer.elapsed() < timeoutMs) {
      if (enet_host_service(FHost, &event, 50) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == type) return true;
    }
    return false;
  }

  void Send(const std::string& bytes) {
    enet_peer_send(FPeer, 0,
                   enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(FHost);
  }

 private:
  ENetHost* FHost = nullptr;
  ENetPeer* FPeer = nullptr;
};

std::string OversizedChat() {
  velora::room::ClientMessage message;
  // Past the room protocol's 16 KB, within what the transport reassembles:
  // the service itself refuses it. Longer ones the transport refuses.
  message.mutable_chat()->set_html(std::string(32 * 1024, 'x'));
  return message.SerializeAsString();
}

TEST(RoomBadInput, MalformedOrOversizedMessageDropsThatPeerOnly) {
  ServiceProcess service;
  ASSERT_TRUE(service.Start());
  Client owner, bob;
  ASSERT_TRUE(owner.Enter(service, kOwner, kPlainRoom));
  ASSERT_TRUE(bob.Enter(service, kBob, kPlainRoom));

  const std::string garbage[] = {std::string("\xff\xff\xff\xff\x0f", 5), OversizedChat()};
  for (const std::string& bytes : garbage) {
    RawPeer raw(service.RoomPort());
    ASSERT_TRUE(raw.WaitFor(ENET_EVENT_TYPE_CONNECT));
    raw.Send(bytes);
    EXPECT_TRUE(raw.WaitFor(ENET_EVENT_TYPE_DISCONNECT));
  }
  ASSERT_TRUE(WaitFor([&] { return service.Log().count(QStringLiteral("dropped peer")) == 2; }));
  EXPECT_TRUE(service.Log().contains(QStringLiteral("malformed message")));
  EXPECT_TRUE(service.Log().contains(QStringLiteral("oversized message")));

  // The others are served on.
  owner.engine->SendChatText(0, "", 0, 0, Gbk(QStringLiteral("还在吗")).constData());
  ASSERT_TRUE(WaitFor([&] { return bob.sink.LineWith(QStringLiteral("还在吗")) != nullptr; }));
  Client alice;
  EXPECT_TRUE(alice.Enter(service, kAlice, kPlainRoom));
  EXPECT_FALSE(owner.sink.Has("OnDisconnect"));
}

}  // namespace
