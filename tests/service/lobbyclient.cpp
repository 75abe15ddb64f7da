/*
 * Drives one ENet connection from the calling thread: nothing is sent or received in the
 * background, so packets arrive only while a method services the host. Connect has to succeed
 * before anything can be sent. Send adds the identifier byte and Next strips it, while SendRaw
 * bypasses it. When the server ends the session, Next records that and drops the peer, after which
 * sends and waits fail at once.
 */
#include "lobbyclient.h"

#include <chrono>

namespace {

constexpr uint8_t kApplicationMessage = 133;

// The static is initialized once even when several threads create clients together, as the
// concurrent bank test does.
bool InitializeEnetOnce() {
  static const bool initialized = enet_initialize() == 0;
  return initialized;
}

using SteadyClock = std::chrono::steady_clock;

// A passed deadline gives 0, which makes ENet poll without waiting. A negative value cast to
// unsigned would become a wait of weeks.
enet_uint32 MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
  return left > 0 ? static_cast<enet_uint32>(left) : 0;
}

}  // namespace

LobbyClient::LobbyClient() {
  if (InitializeEnetOnce()) FHost = enet_host_create(nullptr, 1, 1, 0, 0);
}

LobbyClient::~LobbyClient() {
  Disconnect();
  if (FHost) enet_host_destroy(FHost);
}

bool LobbyClient::Connect(uint16_t port, int boundMs) {
  if (!FHost) return false;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  FPeer = enet_host_connect(FHost, &address, 1, 0);
  if (!FPeer) return false;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(boundMs);
  ENetEvent event;
  while (enet_host_service(FHost, &event, MillisecondsLeft(deadline)) > 0) {
    if (event.type == ENET_EVENT_TYPE_CONNECT) return true;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) break;
  }
  // Frees the host's single peer slot, so that Connect can be tried again.
  enet_peer_reset(FPeer);
  FPeer = nullptr;
  return false;
}

bool LobbyClient::Send(const QByteArray& message) {
  QByteArray packet(1, static_cast<char>(kApplicationMessage));
  packet.append(message);
  return SendRaw(packet);
}

bool LobbyClient::SendRaw(const QByteArray& bytes) {
  if (!FPeer || FDisconnected || bytes.isEmpty()) return false;
  ENetPacket* packet = enet_packet_create(bytes.constData(), static_cast<size_t>(bytes.size()),
                                          ENET_PACKET_FLAG_RELIABLE);
  // ENet owns the packet once it is queued; after a failed send it is still ours to destroy.
  if (enet_peer_send(FPeer, 0, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  enet_host_flush(FHost);
  return true;
}

std::optional<QByteArray> LobbyClient::Next(int boundMs) {
  if (!FPeer || FDisconnected) return std::nullopt;
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(boundMs);
  ENetEvent event;
  for (;;) {
    const int result = enet_host_service(FHost, &event, MillisecondsLeft(deadline));
    if (result <= 0) return std::nullopt;
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      FDisconnected = true;
      FDisconnectValue = event.data;
      // ENet has already reset the peer when it reports the disconnect, so the pointer must not be
      // used again.
      FPeer = nullptr;
      return std::nullopt;
    }
    if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
    const ENetPacket* packet = event.packet;
    std::optional<QByteArray> message;
    if (packet->dataLength > 0 && packet->data[0] == kApplicationMessage)
      message = QByteArray(reinterpret_cast<const char*>(packet->data) + 1,
                           static_cast<qsizetype>(packet->dataLength - 1));
    enet_packet_destroy(event.packet);
    if (message) return message;
  }
}

// The next message is taken as the answer without matching it to the request, so an unread earlier
// answer would be returned instead.
std::optional<QByteArray> LobbyClient::Ask(const QByteArray& message, int boundMs) {
  if (!Send(message)) return std::nullopt;
  return Next(boundMs);
}

bool LobbyClient::WaitForDisconnect(int boundMs) {
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(boundMs);
  while (!FDisconnected && SteadyClock::now() < deadline) {
    if (!FPeer) return FDisconnected;
    // Messages that arrive during this wait are discarded.
    Next(static_cast<int>(MillisecondsLeft(deadline)));
  }
  return FDisconnected;
}

void LobbyClient::Disconnect() {
  if (!FPeer) return;
  enet_peer_disconnect_now(FPeer, 0);
  enet_host_flush(FHost);
  FPeer = nullptr;
}

bool LobbyClient::DisconnectGracefully(int boundMs) {
  if (!FPeer) return false;
  enet_peer_disconnect_later(FPeer, 0);
  const auto deadline = SteadyClock::now() + std::chrono::milliseconds(boundMs);
  ENetEvent event;
  while (enet_host_service(FHost, &event, MillisecondsLeft(deadline)) > 0) {
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      FPeer = nullptr;
      return true;
    }
  }
  // After a timeout FPeer is kept, so the destructor still closes the connection.
  return false;
}
