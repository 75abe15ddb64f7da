/*
 * Drives the service's ports over loopback with ENet in two ways. A RoomProbe belongs to the
 * calling thread: Connect comes first, then messages are sent and polled for, and its host is
 * serviced only during such calls. A SessionCrowd opens many sessions from one address and hands
 * its host to a thread of its own, which reports through atomic counters. Both share a single
 * initialization of ENet, and every wait has a bound.
 */
#include "fault_probes.h"

#include <chrono>

#include "common/digest.h"

namespace vr = velora::room;

namespace {
// The static runs enet_initialize once per process, even with several threads calling. A failure
// is remembered, and later callers get false too.
bool InitializeEnetOnce() {
  static const bool initialized = enet_initialize() == 0;
  return initialized;
}
}  // namespace

RoomProbe::RoomProbe() {
  if (InitializeEnetOnce()) FHost = enet_host_create(nullptr, 1, 1, 0, 0);
}

RoomProbe::~RoomProbe() {
  // Tells the service at once and raises no event to wait for. It must precede the destruction of
  // the host, which owns the peer.
  if (FPeer && !FDisconnected) enet_peer_disconnect_now(FPeer, 0);
  if (FHost) enet_host_destroy(FHost);
}

bool RoomProbe::Connect(uint16_t port, int boundMs) {
  if (!FHost) return false;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  FPeer = enet_host_connect(FHost, &address, 1, 0);
  ENetEvent event;
  // The first event decides: a refused attempt arrives as a disconnection, and a timeout returns
  // 0.
  return FPeer && enet_host_service(FHost, &event, static_cast<enet_uint32>(boundMs)) > 0 &&
         event.type == ENET_EVENT_TYPE_CONNECT;
}

// Needs a successful Connect, as FPeer is used unchecked.
bool RoomProbe::Send(const vr::ClientMessage& message) {
  const std::string bytes = message.SerializeAsString();
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet || enet_peer_send(FPeer, 0, packet) != 0) return false;
  // Without the flush the packet would stay queued until the host is next serviced.
  enet_host_flush(FHost);
  return true;
}

std::optional<vr::ServerMessage> RoomProbe::Next(int boundMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  ENetEvent event;
  while (!FDisconnected && std::chrono::steady_clock::now() < end) {
    // Short slices of 20 ms keep the overrun of the bound small.
    if (enet_host_service(FHost, &event, 20) <= 0) continue;
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) FDisconnected = true;
    if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
    vr::ServerMessage message;
    const bool parsed =
        message.ParseFromArray(event.packet->data, static_cast<int>(event.packet->dataLength));
    // A received packet belongs to the receiver. The parsed message has its own data, so the
    // packet can go first; one that does not parse is skipped.
    enet_packet_destroy(event.packet);
    if (parsed) return message;
  }
  return std::nullopt;
}

std::optional<vr::ServerMessage> RoomProbe::NextOf(vr::ServerMessage::BodyCase body, int boundMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (std::chrono::steady_clock::now() < end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    // The cast rounds down: with 0.4 ms left it gives 0, and Next(0) would return without polling.
    // Adding 1 avoids that.
    std::optional<vr::ServerMessage> message = Next(static_cast<int>(left.count()) + 1);
    if (!message) return std::nullopt;
    // Messages of other kinds are consumed here and cannot be asked for later.
    if (message->body_case() == body) return message;
  }
  return std::nullopt;
}

// A refusal is a result whose ok() is false; nothing means that sending failed or no answer came.
std::optional<vr::EnterResult> RoomProbe::Enter(uint32_t user, const std::string& password,
                                                uint32_t room, const std::string& roomPassword) {
  vr::ClientMessage message;
  vr::EnterRequest* enter = message.mutable_enter();
  enter->set_user_id(user);
  enter->set_room_id(room);
  enter->set_login_digest(PasswordDigest(QString::fromStdString(password)).toStdString());
  enter->set_room_password(roomPassword);
  if (!Send(message)) return std::nullopt;
  const auto answer = NextOf(vr::ServerMessage::kEnterResult);
  if (!answer) return std::nullopt;
  return answer->enter_result();
}

SessionCrowd::SessionCrowd(const char* fromAddress, uint16_t port, size_t sessions) {
  if (!InitializeEnetOnce()) return;
  ENetAddress local{};
  enet_address_set_host_ip(&local, fromAddress);
  FHost = enet_host_create(&local, sessions, 1, 0, 0);
  if (!FHost) return;
  ENetAddress server{};
  enet_address_set_host_ip(&server, "127.0.0.1");
  server.port = port;
  // This only starts the attempts; the handshakes proceed in Run. The thread starts last, and from
  // then on it alone uses the host until it is joined.
  for (size_t i = 0; i < sessions; ++i) enet_host_connect(FHost, &server, 1, 0);
  FThread = std::thread(&SessionCrowd::Run, this);
}

SessionCrowd::~SessionCrowd() {
  // Stop, join, destroy: freeing the host earlier would pull it from under Run.
  FStop = true;
  if (FThread.joinable()) FThread.join();
  if (FHost) enet_host_destroy(FHost);
}

void SessionCrowd::Run() {
  ENetEvent event;
  while (!FStop) {
    while (enet_host_service(FHost, &event, 10) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) ++FAccepted;
      // A refused attempt also ends as a disconnection; only the ones that
      // had been accepted count as ended.
      if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer->data) ++FEnded;
      // Any non-null value would do as the mark. Slots are not reused, since connections are
      // opened only in the constructor.
      if (event.type == ENET_EVENT_TYPE_CONNECT) event.peer->data = event.peer;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
  }
}

bool WaitUntil(const std::function<bool()>& condition, int boundMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  // The condition is tested before the clock, so one that already holds succeeds even with a bound
  // of 0.
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
