#include "platform/chatkern/roomconnection.h"

#include <string>

namespace chatkern {

namespace {
constexpr size_t kChannelCount = 1;
// Often enough for ENet's retransmissions and time-outs; arrivals do not
// wait for it, the socket notifier reads them.
constexpr int kHousekeepingMs = 50;
// A service answer larger than this is not ours.
constexpr size_t kMaxMessageBytes = 256 * 1024;

bool InitializeEnetOnce() {
  static const bool initialized = enet_initialize() == 0;
  return initialized;
}
}  // namespace

TRoomConnection::TRoomConnection(Handlers handlers, TRoomTimings timings)
    : FHandlers(std::move(handlers)), FTimings(timings) {
  FTimer.setInterval(kHousekeepingMs);
  connect(&FTimer, &QTimer::timeout, this, &TRoomConnection::Service);
}

TRoomConnection::~TRoomConnection() {
  Close();
  FNotifier.reset();
  if (FHost) enet_host_destroy(FHost);
}

bool TRoomConnection::EnsureHost() {
  if (FHost) return true;
  if (!InitializeEnetOnce()) return false;
  FHost = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
  if (!FHost) return false;
  FNotifier =
      std::make_unique<QSocketNotifier>(static_cast<qintptr>(FHost->socket), QSocketNotifier::Read);
  connect(FNotifier.get(), &QSocketNotifier::activated, this, &TRoomConnection::Service);
  return true;
}

void TRoomConnection::Open(std::vector<uint32_t> servers, uint16_t port) {
  Close();
  FServers = std::move(servers);
  FNextServer = 0;
  FPort = port;
  if (!EnsureHost()) {
    FServers.clear();
  }
  FTimer.start();
  FOpening = true;
  TryNext();
  FOpening = false;
}

void TRoomConnection::TryNext() {
  while (FNextServer < FServers.size()) {
    ENetAddress address{};
    address.host = FServers[FNextServer++];  // ENet keeps it in network order too
    address.port = FPort;
    FPeer = enet_host_connect(FHost, &address, kChannelCount, 0);
    if (!FPeer) continue;
    enet_peer_timeout(FPeer, ENET_PEER_TIMEOUT_LIMIT, FTimings.attemptMs, FTimings.attemptMs);
    enet_host_flush(FHost);
    return;
  }
  FTimer.stop();
  if (!FOpening) {
    if (!FDetached && FHandlers.unreachable) FHandlers.unreachable();
    return;
  }
  // Nothing to try at all: the answer must not arrive inside Open, which
  // the room calls from code that does not expect its own events yet.
  const uint64_t generation = FGeneration;
  QTimer::singleShot(0, this, [this, generation] {
    if (generation == FGeneration && !FDetached && FHandlers.unreachable) FHandlers.unreachable();
  });
}

void TRoomConnection::Close() {
  ++FGeneration;
  if (FPeer && FHost) {
    if (FConnected) {
      enet_peer_disconnect_now(FPeer, 1);
    } else {
      enet_peer_reset(FPeer);
    }
    enet_host_flush(FHost);
  }
  Forget();
  FServers.clear();
  FTimer.stop();
}

void TRoomConnection::Forget() {
  FPeer = nullptr;
  FConnected = false;
}

void TRoomConnection::Detach() {
  // The handlers stay as they are: one of them may be running right now.
  Close();
  FDetached = true;
  deleteLater();
}

void TRoomConnection::Send(const velora::room::ClientMessage& message) {
  if (!FConnected || !FPeer) return;
  const std::string bytes = message.SerializeAsString();
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (!packet) return;
  if (enet_peer_send(FPeer, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return;
  }
  enet_host_flush(FHost);
}

void TRoomConnection::Service() {
  // A handler may close or reopen the session; ENet must not be entered
  // again from inside its own event loop.
  if (!FHost || FInService || FDetached) return;
  FInService = true;
  ENetEvent event;
  while (FHost && !FDetached && enet_host_service(FHost, &event, 0) > 0) Handle(event);
  if (FHost) enet_host_flush(FHost);
  FInService = false;
}

void TRoomConnection::Handle(const ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (event.peer != FPeer) return;
      FConnected = true;
      enet_peer_timeout(FPeer, ENET_PEER_TIMEOUT_LIMIT, FTimings.idleTimeoutMs,
                        FTimings.idleTimeoutMs);
      if (!FDetached && FHandlers.connected) FHandlers.connected();
      return;
    case ENET_EVENT_TYPE_RECEIVE: {
      velora::room::ServerMessage message;
      const bool ours =
          event.peer == FPeer && FConnected && event.packet->dataLength <= kMaxMessageBytes &&
          message.ParseFromArray(event.packet->data, static_cast<int>(event.packet->dataLength));
      enet_packet_destroy(event.packet);
      if (ours && !FDetached && FHandlers.message) FHandlers.message(message);
      return;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
      if (event.peer != FPeer) return;
      if (!FConnected) {  // this server did not answer: the next one
        FPeer = nullptr;
        TryNext();
        return;
      }
      Forget();
      FTimer.stop();
      if (!FDetached && FHandlers.lost) FHandlers.lost();
      return;
    case ENET_EVENT_TYPE_NONE:
      return;
  }
}

}  // namespace chatkern
