// Session exhaustion: one address that opens a thousand sessions and only
// answers pings must leave the ports open to everyone else, and a session
// that never proves itself gives its slot back.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <string>

#include "common/lobbymessages.h"
#include "fault_probes.h"
#include "lobbyclient.h"
#include "lobbyfixture.h"
#include "serviceprogram.h"

namespace {

constexpr uint32_t kAlice = 10005;
constexpr char kAlicePassword[] = "alice123";
constexpr uint32_t kHall = 1001;

// Nothing means no session, no answer or one that cannot be decoded. A refused login does return a
// result, with its reason in ErrorText.
std::optional<TLoginResult> LogIn(uint16_t port) {
  LobbyClient client;
  if (!client.Connect(port)) return std::nullopt;
  const auto answer = client.Ask(
      TLoginRequest::ForAccount(QString::number(kAlice), kAlicePassword, 1234, QString()).Encode());
  if (!answer) return std::nullopt;
  return TLoginResult::Decode(answer->constData(), static_cast<size_t>(answer->size()));
}

TEST(FaultSessions, AThousandIdleSessionsFromOneAddressLeaveEveryoneElseServed) {
  QTemporaryDir dir;
  // With 64 sessions allowed per address, both crowds below ask for far more than they may have.
  TServiceProgram service(
      TServiceProgram::WriteKernelPortsConfig(dir, "sessions_per_address = 64\n"));
  ASSERT_TRUE(service.WaitUntilReady()) << service.Errors().toStdString();

  SessionCrowd lobbyCrowd("127.0.0.2", service.LobbyPort(), 1024);
  SessionCrowd roomCrowd("127.0.0.2", service.RoomPort(), 4000);
  ASSERT_TRUE(lobbyCrowd.Made() && roomCrowd.Made());
  // The crowd has every slot it can get before the real user comes.
  ASSERT_TRUE(WaitUntil([&] { return lobbyCrowd.Accepted() == 64 && roomCrowd.Accepted() == 64; }))
      << lobbyCrowd.Accepted() << " lobby and " << roomCrowd.Accepted() << " room sessions";

  const std::optional<TLoginResult> login = LogIn(service.LobbyPort());
  ASSERT_TRUE(login.has_value());
  EXPECT_TRUE(login->ErrorText.isEmpty()) << login->ErrorText.toStdString();
  // An empty error text alone could come from a login as someone else, so the account is checked
  // too.
  EXPECT_EQ(login->UserNumber, static_cast<int32_t>(kAlice));

  RoomProbe room;
  ASSERT_TRUE(room.Connect(service.RoomPort()));
  const auto entry = room.Enter(kAlice, kAlicePassword, kHall);
  ASSERT_TRUE(entry.has_value());
  EXPECT_TRUE(entry->ok()) << entry->reason();
  // Never more than the limit from the crowd's address.
  EXPECT_EQ(lobbyCrowd.Accepted(), 64);
  // Read again after the login and the entry, to show that the waiting attempts gained no slot
  // meanwhile.
  EXPECT_EQ(roomCrowd.Accepted(), 64);
}

class FaultDeadlines : public LobbyFixture {};

TEST_F(FaultDeadlines, ALobbySessionThatNeverLogsInIsDroppedAtItsDeadline) {
  StartServer();
  // Two sessions of the same age on the test's clock: one just says hello, the other logs in.
  // Whatever parts them at the deadline is the login.
  LobbyClient idle;
  LobbyClient working;
  ASSERT_TRUE(idle.Connect(Port()));
  ASSERT_TRUE(working.Connect(Port()));
  // A hello is answered but proves nothing.
  ASSERT_TRUE(idle.Ask(TLobbyHello().Encode()).has_value());
  const auto answer = working.Ask(
      TLoginRequest::ForAccount(QString::number(kAlice), kAlicePassword, 1234, QString()).Encode());
  ASSERT_TRUE(answer.has_value());

  // The deadline is 5000 ms on the test's clock: at 4999 the session must still stand, and one
  // more millisecond ends it. The 300 is real time, given to a wrong disconnection to show itself.
  FClock.Advance(4999);
  EXPECT_FALSE(idle.WaitForDisconnect(300)) << "dropped before its deadline";
  FClock.Advance(1);
  EXPECT_TRUE(idle.WaitForDisconnect());
  // The logged-in session stays.
  EXPECT_FALSE(working.WaitForDisconnect(300));
}

}  // namespace

namespace {

// Sessions from one address that each send one message far past the
// protocol's size: ENet refuses it before it buffers it.
class OversizedSenders {
 public:
  // Blocks until every session is connected or ten seconds have passed. Each one is handed its
  // message as soon as it connects, while the others may still be connecting.
  OversizedSenders(const char* from, uint16_t port, size_t sessions, size_t bytes) {
    ENetAddress local{};
    enet_address_set_host_ip(&local, from);
    FHost = enet_host_create(&local, sessions, 1, 0, 0);
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;
    for (size_t i = 0; i < sessions; ++i) enet_host_connect(FHost, &server, 1, 0);
    const std::string payload(bytes, 'x');
    ENetEvent event;
    size_t connected = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (connected < sessions && std::chrono::steady_clock::now() < end) {
      if (enet_host_service(FHost, &event, 10) <= 0) continue;
      if (event.type != ENET_EVENT_TYPE_CONNECT) continue;
      ++connected;
      ENetPacket* packet =
          enet_packet_create(payload.data(), payload.size(), ENET_PACKET_FLAG_RELIABLE);
      // ENet takes over a packet only when the send succeeds; after a failure it is still the
      // caller's to free.
      if (enet_peer_send(event.peer, 0, packet) != 0) enet_packet_destroy(packet);
    }
    // Less than the number asked for when time ran out, so callers must check it.
    FConnected = connected;
  }
  ~OversizedSenders() { enet_host_destroy(FHost); }
  size_t Connected() const { return FConnected; }
  // Keeps sending for a while.
  void Pump(int ms) {
    ENetEvent event;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      while (enet_host_service(FHost, &event, 5) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      }
    }
  }

 private:
  ENetHost* FHost = nullptr;
  size_t FConnected = 0;
};

TEST(FaultPacketSize, SixtyHugeMessagesAtOnceCostTheServiceNoMemory) {
  QTemporaryDir dir;
  TServiceProgram service(TServiceProgram::WriteKernelPortsConfig(dir));
  ASSERT_TRUE(service.WaitUntilReady()) << service.Errors().toStdString();
  // Taken once the service is ready, so that its start-up memory is not counted as growth.
  const long before = service.ResidentKiB();
  {
    OversizedSenders rooms("127.0.0.2", service.RoomPort(), 30, 4 * 1024 * 1024);
    OversizedSenders lobby("127.0.0.3", service.LobbyPort(), 30, 4 * 1024 * 1024);
    // With fewer sessions the load would be smaller and the memory check easier to pass.
    ASSERT_EQ(rooms.Connected() + lobby.Connected(), 60u);
    rooms.Pump(1500);
    lobby.Pump(500);
    // Sixty messages of 4 MiB would take 240 MiB if buffered; the limit is 16 MiB. It is measured
    // while the senders still exist, before the end of their sessions could free anything.
    EXPECT_LT(service.ResidentKiB() - before, 16 * 1024) << "KiB grown";
  }
  // The service serves on.
  RoomProbe room;
  ASSERT_TRUE(room.Connect(service.RoomPort()));
  const auto entry = room.Enter(kAlice, kAlicePassword, kHall);
  ASSERT_TRUE(entry.has_value());
  EXPECT_TRUE(entry->ok());
}

}  // namespace
