#include "service/rooms/roomservice.h"

#include <array>

#include "service/log.h"
#include "service/rooms/roomtexts.h"

namespace rooms {

namespace vr = velora::room;

namespace {
constexpr char kModule[] = "rooms";
constexpr size_t kChannelCount = 1;
// The thread looks at the stop flag at least this often; arrivals wake it
// at once.
constexpr enet_uint32 kWaitMs = 20;
// The kernel caps this at its own limit (net.core.rmem_max).
constexpr int kSocketBufferBytes = 8 * 1024 * 1024;
// The goodbye value of a server that ends a session.
constexpr enet_uint32 kGoodbye = 1;

bool InitializeEnetOnce() {
  static const bool initialized = enet_initialize() == 0;
  return initialized;
}

std::string PeerText(const ENetPeer* peer) {
  std::array<char, 64> host{};
  enet_address_get_host_ip(&peer->address, host.data(), host.size());
  return std::string(host.data()) + ":" + std::to_string(peer->address.port);
}

SessionId SessionOf(const ENetPeer* peer) {
  return static_cast<SessionId>(reinterpret_cast<uintptr_t>(peer->data));
}
}  // namespace

RoomService::RoomService(Store& store, RoomServiceOptions options)
    : FOptions(std::move(options)),
      FHall(store, *this, FOptions.hall),
      FDeadlines(FOptions.sessions.proofDeadlineMs) {
  if (!FOptions.hall.clock) FOptions.hall.clock = &SystemClock::Instance();
}

RoomService::~RoomService() { Stop(); }

bool RoomService::Start(const std::string& bindAddress, uint16_t port) {
  if (FHost || !InitializeEnetOnce()) return false;
  ENetAddress address{};
  address.port = port;
  if (bindAddress.empty()) {
    address.host = ENET_HOST_ANY;
  } else if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
    return false;
  }
  FHost = enet_host_create(&address, FOptions.maxPeers, kChannelCount, 0, 0);
  if (!FHost) return false;
  ApplySessionLimits(*FHost, FOptions.sessions);
  // One line to a full room comes back as an acknowledgement from every
  // member at once: ENet's default buffer would drop most of them (and
  // with them connection requests), so ask for room for a burst.
  enet_socket_set_option(FHost->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
  enet_socket_set_option(FHost->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
  FPort = FHost->address.port;
  FStop = false;
  FThread = std::thread(&RoomService::Run, this);
  servicelog::Info(kModule, "rooms listening on port " + std::to_string(FPort));
  return true;
}

void RoomService::Stop() {
  if (!FThread.joinable()) return;
  FStop = true;
  FThread.join();
  enet_host_destroy(FHost);
  FHost = nullptr;
}

void RoomService::Run() {
  ENetEvent event;
  while (!FStop) {
    int got = enet_host_service(FHost, &event, kWaitMs);
    while (got > 0) {
      Handle(event);
      got = enet_host_service(FHost, &event, 0);
    }
    Answered(0, [this] { FHall.Tick(); });
    DropOverdue();
    enet_host_flush(FHost);
  }
  for (const auto& [session, peer] : FPeers) enet_peer_disconnect_now(peer, kGoodbye);
  enet_host_flush(FHost);
  FPeers.clear();
}

void RoomService::Handle(ENetEvent& event) {
  ENetPeer* peer = event.peer;
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      const SessionId session = FNextSession++;
      peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(session));
      FPeers[session] = peer;
      FDeadlines.Opened(peer, FOptions.hall.clock->Now());
      Answered(session, [&] { FHall.Connected(session, peer->address.host); });
      return;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      const size_t length = event.packet->dataLength;
      vr::ClientMessage message;
      const bool tooLong = length > FOptions.maxMessageBytes;
      const bool parsed = !tooLong && length > 0 &&
                          message.ParseFromArray(event.packet->data, static_cast<int>(length)) &&
                          message.body_case() != vr::ClientMessage::BODY_NOT_SET;
      enet_packet_destroy(event.packet);
      if (!parsed) {
        Drop(peer, tooLong ? "oversized message (" + std::to_string(length) + " bytes)"
                           : "malformed message");
        return;
      }
      const SessionId session = SessionOf(peer);
      Answered(session, [&] { FHall.Received(session, message); });
      return;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      const SessionId session = SessionOf(peer);
      FDeadlines.Closed(peer);
      if (FPeers.erase(session)) Answered(0, [&] { FHall.Disconnected(session); });
      peer->data = nullptr;
      return;
    }
    case ENET_EVENT_TYPE_NONE:
      return;
  }
}

void RoomService::Drop(ENetPeer* peer, const std::string& why) {
  servicelog::Warning(kModule, "dropped peer " + PeerText(peer) + ": " + why);
  const SessionId session = SessionOf(peer);
  FDeadlines.Closed(peer);
  enet_peer_disconnect_now(peer, kGoodbye);
  peer->data = nullptr;
  if (FPeers.erase(session)) Answered(0, [&] { FHall.Disconnected(session); });
}

// A session that has not entered a room within the deadline gives its
// slot back.
void RoomService::DropOverdue() {
  const uint32_t now = FOptions.hall.clock->Now();
  size_t dropped = 0;
  for (ENetPeer* peer : FDeadlines.TakeOverdue(now)) {
    const SessionId session = SessionOf(peer);
    if (FHall.HasEntered(session)) continue;
    enet_peer_disconnect_now(peer, kGoodbye);
    peer->data = nullptr;
    if (FPeers.erase(session)) Answered(0, [&] { FHall.Disconnected(session); });
    ++dropped;
  }
  if (dropped > 0)
    servicelog::Warning(
        kModule, std::to_string(dropped) + " sessions dropped: no entry within the deadline");
}

// A store fault (a database another process holds past the bounded wait,
// a full disk) is answered, never thrown past the hall: the store's own
// transaction has rolled back, the user hears that the server is busy,
// and the service serves on. Session 0: nobody to tell.
void RoomService::Answered(SessionId session, const std::function<void()>& work) {
  try {
    work();
  } catch (const StoreError& error) {
    servicelog::Error(kModule, std::string("store fault: ") + error.what());
    TellBusy(session);
  } catch (const std::exception& error) {
    servicelog::Error(kModule, std::string("fault: ") + error.what());
    TellBusy(session);
  }
}

void RoomService::TellBusy(SessionId session) {
  if (session == 0 || !PeerOf(session)) return;
  vr::ServerMessage message;
  if (FHall.HasEntered(session)) {
    message.mutable_notice()->set_kind(vr::NOTICE_SYSTEM);
    message.mutable_notice()->set_text(ToWire(texts::kServerBusy));
    Send(session, message);
    return;
  }
  // An entry that could not be checked is refused; the client may try again.
  message.mutable_enter_result()->set_ok(false);
  message.mutable_enter_result()->set_reason(ToWire(texts::kServerBusy));
  Send(session, message);
  Disconnect(session);
}

ENetPeer* RoomService::PeerOf(SessionId session) const {
  const auto found = FPeers.find(session);
  return found != FPeers.end() ? found->second : nullptr;
}

void RoomService::Send(SessionId session, const vr::ServerMessage& message) {
  Broadcast({session}, message);
}

void RoomService::Broadcast(const std::vector<SessionId>& sessions,
                            const vr::ServerMessage& message) {
  if (sessions.empty()) return;
  const std::string bytes = message.SerializeAsString();
  if (bytes.size() > FOptions.sessions.maxPacketBytes) {
    servicelog::Error(kModule, "a message of " + std::to_string(bytes.size()) +
                                   " bytes is longer than the transport takes; not sent");
    return;
  }
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return;
  for (SessionId session : sessions) {
    if (ENetPeer* peer = PeerOf(session)) enet_peer_send(peer, 0, packet);
  }
  // ENet frees a packet that some peer took; one nobody took is ours.
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void RoomService::Disconnect(SessionId session) {
  if (ENetPeer* peer = PeerOf(session)) enet_peer_disconnect_later(peer, kGoodbye);
}

}  // namespace rooms
