// The online counts of the lobby and search pages in the whole
// velora-service program: users entering, leaving and dropping out of the
// rooms through the room port, as the pages then show them.

#include <enet/enet.h>

#include <QRegularExpression>
#include <chrono>
#include <list>
#include <map>

#include "room.pb.h"
#include "serviceprogram.h"
#include "tests/service/web_fixture.h"

namespace {

namespace vr = velora::room;
using SteadyClock = std::chrono::steady_clock;

constexpr int kBoundMs = 5000;

enet_uint32 MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<enet_uint32>(left) : 0;
}

SteadyClock::time_point DeadlineIn(int ms) {
  return SteadyClock::now() + std::chrono::milliseconds(ms);
}

// A plain ENet client of the room port, driven by the test's thread.
class RoomClient {
 public:
  RoomClient() {
    static const bool initialized = enet_initialize() == 0;
    if (initialized) FHost = enet_host_create(nullptr, 1, 1, 0, 0);
  }
  ~RoomClient() {
    Drop();
    if (FHost) enet_host_destroy(FHost);
  }
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  // True once the service admitted the user.
  bool Enter(uint16_t port, int64_t user, const std::string& password, int64_t room,
             bool hidden = false) {
    if (!Connect(port)) return false;
    vr::ClientMessage message;
    vr::EnterRequest* enter = message.mutable_enter();
    enter->set_room_id(static_cast<uint32_t>(room));
    enter->set_user_id(static_cast<uint32_t>(user));
    enter->set_login_digest(Digest(password));
    enter->set_hidden(hidden);
    if (!Send(message)) return false;
    const auto deadline = DeadlineIn(kBoundMs);
    while (!FEnded && !FEntered && SteadyClock::now() < deadline)
      Pump(static_cast<int>(MillisecondsLeft(deadline)));
    return FEntered;
  }

  // Asks to leave the room; true once the service ended the session.
  bool Leave() {
    vr::ClientMessage message;
    message.mutable_leave();
    return Send(message) && WaitUntilEnded();
  }

  // Ends the connection without a word, as a client that crashed does.
  void Drop() {
    if (!FPeer || FEnded) return;
    enet_peer_disconnect_now(FPeer, 0);
    enet_host_flush(FHost);
    FEnded = true;
  }

  bool WaitUntilEnded() {
    const auto deadline = DeadlineIn(kBoundMs);
    while (!FEnded && SteadyClock::now() < deadline)
      Pump(static_cast<int>(MillisecondsLeft(deadline)));
    return FEnded;
  }

  // Serves the connection for up to `ms`, returning at the first event.
  void Pump(int ms) {
    if (!FPeer || FEnded) return;
    ENetEvent event;
    if (enet_host_service(FHost, &event, static_cast<enet_uint32>(ms)) <= 0) return;
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) FEnded = true;
    if (event.type != ENET_EVENT_TYPE_RECEIVE) return;
    vr::ServerMessage message;
    if (message.ParseFromArray(event.packet->data, static_cast<int>(event.packet->dataLength)) &&
        message.has_enter_result())
      FEntered = message.enter_result().ok();
    enet_packet_destroy(event.packet);
  }

 private:
  bool Connect(uint16_t port) {
    if (!FHost || FPeer) return false;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    FPeer = enet_host_connect(FHost, &address, 1, 0);
    if (!FPeer) return false;
    const auto deadline = DeadlineIn(kBoundMs);
    ENetEvent event;
    while (enet_host_service(FHost, &event, MillisecondsLeft(deadline)) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) return true;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    return false;
  }

  bool Send(const vr::ClientMessage& message) {
    if (!FPeer || FEnded) return false;
    const std::string bytes = message.SerializeAsString();
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(FPeer, 0, packet) != 0) {
      enet_packet_destroy(packet);
      return false;
    }
    enet_host_flush(FHost);
    return true;
  }

  ENetHost* FHost = nullptr;
  ENetPeer* FPeer = nullptr;
  bool FEntered = false;
  bool FEnded = false;
};

using Counts = std::map<int64_t, int>;

// The online count of every room row on a page; a room listed twice with
// two counts reads -1.
Counts OnlineCounts(const std::string& html) {
  Counts counts;
  const QRegularExpression row(
      QStringLiteral("<tr><td>(\\d+)</td>.*<span class=\"online\">(\\d+)</span>"));
  auto rows = row.globalMatch(QString::fromStdString(html));
  while (rows.hasNext()) {
    const auto match = rows.next();
    const int64_t room = match.captured(1).toLongLong();
    const int online = match.captured(2).toInt();
    const auto [at, added] = counts.emplace(room, online);
    if (!added && at->second != online) at->second = -1;
  }
  return counts;
}

std::string Text(const Counts& counts) {
  std::string text;
  for (const auto& [room, online] : counts)
    text += std::to_string(room) + ":" + std::to_string(online) + " ";
  return text;
}

// Demo accounts and rooms of the service's seed data.
struct DemoUser {
  int64_t number;
  const char* password;
};
constexpr DemoUser kViewer{10001, "owner123"};
constexpr DemoUser kAlice{10005, "alice123"};
constexpr DemoUser kBob{10006, "bob123"};
constexpr DemoUser kHost{10007, "host123"};
constexpr DemoUser kPatrol{10003, "patrol123"};  // may enter hidden
constexpr int64_t kPlainRoom = 1001;
constexpr int64_t kPasswordRoom = 1002;
constexpr int64_t kQuietRoom = 1003;

class WebOnline : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FProgram = std::make_unique<TServiceProgram>(TServiceProgram::WriteKernelPortsConfig(FDir));
    ASSERT_TRUE(FProgram->WaitUntilReady());
    FWeb = std::make_unique<httplib::Client>("127.0.0.1", FProgram->WebPort());
    FWeb->set_read_timeout(10, 0);
  }

  RoomClient& Enter(DemoUser user, int64_t room, bool hidden = false) {
    RoomClient& client = FClients.emplace_back();
    EXPECT_TRUE(client.Enter(FProgram->RoomPort(), user.number, user.password, room, hidden))
        << "user " << user.number << " could not enter room " << room;
    return client;
  }

  Counts PageCounts(const std::string& path) {
    const auto page = FWeb->Get(path.c_str());
    if (!page || page->status != 200) return {};
    return OnlineCounts(page->body);
  }
  Counts HallCounts() { return PageCounts(HallPath(kViewer.number, Digest(kViewer.password))); }

  // Waits until the lobby page shows the counts, serving every client
  // meanwhile; the last counts seen are in `FLastSeen`.
  bool HallShows(const Counts& expected) {
    const auto deadline = DeadlineIn(kBoundMs);
    do {
      FLastSeen = HallCounts();
      if (FLastSeen == expected) return true;
      for (RoomClient& client : FClients) client.Pump(10);
    } while (SteadyClock::now() < deadline);
    return false;
  }

  QTemporaryDir FDir;
  std::unique_ptr<TServiceProgram> FProgram;
  std::unique_ptr<httplib::Client> FWeb;
  std::list<RoomClient> FClients;
  Counts FLastSeen;
};

TEST_F(WebOnline, PagesCountTheUsersInEachRoomUntilTheyLeaveOrDrop) {
  EXPECT_TRUE(HallShows({{kPlainRoom, 0}, {kPasswordRoom, 0}, {kQuietRoom, 0}})) << Text(FLastSeen);

  RoomClient& alice = Enter(kAlice, kPlainRoom);
  EXPECT_TRUE(HallShows({{kPlainRoom, 1}, {kPasswordRoom, 0}, {kQuietRoom, 0}})) << Text(FLastSeen);
  const std::string search = "/mini/search.html?text=1001&user=" + std::to_string(kViewer.number) +
                             "&key=" + Digest(kViewer.password);
  EXPECT_EQ(PageCounts(search), (Counts{{kPlainRoom, 1}}));

  RoomClient& bob = Enter(kBob, kPlainRoom);
  Enter(kHost, kQuietRoom);
  EXPECT_TRUE(HallShows({{kPlainRoom, 2}, {kPasswordRoom, 0}, {kQuietRoom, 1}})) << Text(FLastSeen);

  ASSERT_TRUE(alice.Leave());
  EXPECT_TRUE(HallShows({{kPlainRoom, 1}, {kPasswordRoom, 0}, {kQuietRoom, 1}})) << Text(FLastSeen);
  bob.Drop();
  EXPECT_TRUE(HallShows({{kPlainRoom, 0}, {kPasswordRoom, 0}, {kQuietRoom, 1}})) << Text(FLastSeen);
}

TEST_F(WebOnline, AUserWhoEntersAgainIsCountedOnce) {
  RoomClient& first = Enter(kAlice, kPlainRoom);
  RoomClient& again = Enter(kAlice, kPlainRoom);
  // The first session is sent away; its end must not take the second
  // one's place from the count.
  ASSERT_TRUE(first.WaitUntilEnded());
  EXPECT_TRUE(HallShows({{kPlainRoom, 1}, {kPasswordRoom, 0}, {kQuietRoom, 0}})) << Text(FLastSeen);
  ASSERT_TRUE(again.Leave());
  EXPECT_TRUE(HallShows({{kPlainRoom, 0}, {kPasswordRoom, 0}, {kQuietRoom, 0}})) << Text(FLastSeen);
}

TEST_F(WebOnline, HiddenUsersAreNotCounted) {
  Enter(kAlice, kPlainRoom);
  RoomClient& patrol = Enter(kPatrol, kPlainRoom, true);
  // The hall counts an entry before its answer leaves the service, so the
  // page already shows whatever the hidden entry changed.
  EXPECT_EQ(HallCounts(), (Counts{{kPlainRoom, 1}, {kPasswordRoom, 0}, {kQuietRoom, 0}}));
  ASSERT_TRUE(patrol.Leave());
  EXPECT_EQ(HallCounts(), (Counts{{kPlainRoom, 1}, {kPasswordRoom, 0}, {kQuietRoom, 0}}));
  Enter(kPatrol, kQuietRoom, true);
  EXPECT_EQ(HallCounts(), (Counts{{kPlainRoom, 1}, {kPasswordRoom, 0}, {kQuietRoom, 0}}));
}

}  // namespace
