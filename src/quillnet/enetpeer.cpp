/*
 * Runs one ENet connection on a service thread that other threads steer through a box of commands.
 * Public calls fill FCommands through Leave; each round of ServiceLoop empties the box, carries it
 * out, pumps ENet and waits for a socket or the end of the slice. Events gather in FBatch, which
 * Pump moves to FReceived for Receive. FServer and FConnected together tell the state: no peer, an
 * attempt under way, or an open connection. Startup must succeed before commands are accepted, and
 * Shutdown joins the thread before it frees the host.
 */
#include "quillnet/enetpeer.h"

#include <algorithm>
#include <chrono>

#include "quillnet/quillnet.h"

namespace {
// How long the service thread waits on its sockets when nothing happens:
// ENet's retransmissions and pings need it back this often.
constexpr uint32_t kServiceSliceMs = 5;
constexpr uint32_t kOccasionalPingMs = ENET_PEER_PING_INTERVAL;
constexpr size_t kChannelCount = 1;

// The static runs enet_initialize once, even with several threads calling, and remembers a failure
// too: every later Startup then fails.
bool InitializeEnetOnce() {
  static const bool initialized = enet_initialize() == 0;
  return initialized;
}

std::unique_ptr<TransportPacket> CodePacket(uint8_t code) {
  auto packet = std::make_unique<TransportPacket>();
  packet->data.push_back(code);
  return packet;
}
}  // namespace

// The thread must be joined here, as destroying a joinable std::thread terminates the process.
EnetPeer::~EnetPeer() { Shutdown(0); }

bool EnetPeer::Startup(size_t maxConnections, uint16_t localPort) {
  if (FThread.joinable() || FHost || !InitializeEnetOnce()) return false;
  ENetAddress local{};
  local.host = ENET_HOST_ANY;
  local.port = localPort;
  // At least one peer slot is needed for the outgoing connection; the two zeros leave the
  // bandwidth unlimited.
  FHost = enet_host_create(&local, std::max<size_t>(maxConnections, 1), kChannelCount, 0, 0);
  if (!FHost) return false;
  if (!FWaker.Open()) {
    enet_host_destroy(FHost);
    FHost = nullptr;
    return false;
  }
  // Started last, because ServiceLoop uses the host and the waker from its first round.
  FThread = std::thread(&EnetPeer::ServiceLoop, this);
  return true;
}

bool EnetPeer::Connect(const std::string& host, uint16_t port, int attempts, uint32_t intervalMs,
                       uint32_t timeoutMs) {
  return Leave([&](Commands& commands) {
    // A second Connect before the thread empties the box replaces the first; messages, in
    // contrast, pile up in order.
    commands.connect = ConnectRequest{host, port, std::max(attempts, 1), intervalMs, timeoutMs};
  });
}

bool EnetPeer::Send(const uint8_t* data, size_t length, PacketPriority, PacketReliability,
                    uint8_t channel) {
  if (!data || length == 0 || channel >= kChannelCount) return false;
  return Leave([&](Commands& commands) { commands.outgoing.emplace_back(data, data + length); });
}

std::unique_ptr<TransportPacket> EnetPeer::Receive() { return FReceived.Take(); }

void EnetPeer::PushBackPacket(std::unique_ptr<TransportPacket> packet) {
  FReceived.PushFront(std::move(packet));
}

void EnetPeer::SetOccasionalPing(bool on) {
  Leave([&](Commands& commands) { commands.ping = on; });
}

void EnetPeer::Shutdown(uint32_t blockMs) {
  if (!FThread.joinable()) return;
  Leave([&](Commands& commands) {
    commands.stop = true;
    commands.shutdownBlockMs = blockMs;
  });
  // The thread uses the host until ServiceLoop returns, so the join has to come before the
  // destroy. Packets already in FReceived can still be taken afterwards.
  FThread.join();
  enet_host_destroy(FHost);
  FHost = nullptr;
  FServer = nullptr;
  FConnected = false;
}

bool EnetPeer::Leave(const std::function<void(Commands&)>& change) {
  if (!FThread.joinable()) return false;
  {
    std::lock_guard lock(FCommandLock);
    change(FCommands);
  }
  // Woken after the lock is released, so the service thread does not run straight into a held
  // lock.
  FWaker.Wake();
  return true;
}

EnetPeer::Commands EnetPeer::TakeCommands() {
  std::lock_guard lock(FCommandLock);
  Commands taken = std::move(FCommands);
  // Moving from an optional leaves it engaged, so without this reset the same connect request
  // would be carried out again in the next round.
  FCommands = Commands{};
  return taken;
}

void EnetPeer::ServiceLoop() {
  for (;;) {
    // The box is worked off in a fixed order, not in the order of the calls. Messages go before
    // stop, so those left before Shutdown are queued ahead of the goodbye; messages taken together
    // with a connect request are dropped, as the connection is not open yet.
    Commands commands = TakeCommands();
    if (commands.ping) {
      FPingOn = *commands.ping;
      ApplyPing();
    }
    if (commands.connect) BeginConnect(*commands.connect);
    for (const auto& data : commands.outgoing) SendToServer(data);
    if (commands.stop) {
      Goodbye(commands.shutdownBlockMs);
      return;
    }
    Pump();
    WaitForWork();
  }
}

void EnetPeer::BeginConnect(const ConnectRequest& request) {
  if (FServer) {  // the one connection is taken
    Emit(transportcode::kConnectionAttemptFailed);
    return;
  }
  ENetAddress address{};
  // Resolving a host name can block, which holds up this thread but not the caller of Connect.
  if (request.host.empty() || enet_address_set_host(&address, request.host.c_str()) != 0) {
    Emit(transportcode::kConnectionAttemptFailed);
    return;
  }
  address.port = request.port;
  FServerAddress = address;
  FAttemptsLeft = request.attempts;
  FIntervalMs = request.intervalMs;
  FTimeoutMs = request.timeoutMs;
  NextAttempt();
}

// Spends one attempt per call. With 3 attempts, BeginConnect starts the first, two disconnect
// events start the others, and the third such event finds 0 left and reports the failure.
void EnetPeer::NextAttempt() {
  if (FAttemptsLeft <= 0) {
    Emit(transportcode::kConnectionAttemptFailed);
    return;
  }
  --FAttemptsLeft;
  FServer = enet_host_connect(FHost, &FServerAddress, kChannelCount, 0);
  if (!FServer) {
    Emit(transportcode::kConnectionAttemptFailed);
    return;
  }
  // An attempt that sees no answer for the interval ends with a disconnect
  // event, which starts the next one.
  enet_peer_timeout(FServer, ENET_PEER_TIMEOUT_LIMIT, FIntervalMs, FIntervalMs);
}

void EnetPeer::SendToServer(const std::vector<uint8_t>& data) {
  if (!FServer || !FConnected) return;
  ENetPacket* packet = enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE);
  // ENet takes over the packet only when the send succeeds; otherwise it must be freed here.
  if (packet && enet_peer_send(FServer, 0, packet) != 0) enet_packet_destroy(packet);
}

void EnetPeer::Pump() {
  ENetEvent event;
  while (enet_host_service(FHost, &event, 0) > 0) Handle(event);
  enet_host_flush(FHost);
  // The whole round is handed over at once, so the queue's lock is taken once rather than per
  // event.
  FReceived.Append(std::move(FBatch));
  FBatch.clear();
}

void EnetPeer::Handle(const ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (event.peer != FServer) {  // nobody may connect to us
        enet_peer_disconnect_now(event.peer, 0);
        return;
      }
      FConnected = true;
      // Replaces the attempt interval, which NextAttempt had set as this peer's time-out.
      enet_peer_timeout(FServer, ENET_PEER_TIMEOUT_LIMIT, FTimeoutMs, FTimeoutMs);
      ApplyPing();
      Emit(transportcode::kConnectionAccepted);
      return;
    case ENET_EVENT_TYPE_RECEIVE: {
      const ENetPacket* packet = event.packet;
      // Lower first bytes are kept for the codes Emit makes, so a message from the wire cannot
      // pass for a connection event.
      if (event.peer == FServer && FConnected && packet->dataLength > 0 &&
          packet->data[0] >= transportcode::kFirstUserCode) {
        auto received = std::make_unique<TransportPacket>();
        received->data.assign(packet->data, packet->data + packet->dataLength);
        FBatch.push_back(std::move(received));
      }
      enet_packet_destroy(event.packet);
      return;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
      if (event.peer != FServer) return;
      FServer = nullptr;
      // The peer went away before it ever connected: the attempt failed, and the session hears of
      // it only when none are left.
      if (!FConnected) {
        NextAttempt();
        return;
      }
      FConnected = false;
      // A graceful disconnect carries a value; a time-out carries 0.
      Emit(event.data != 0 ? transportcode::kDisconnectionNotification
                           : transportcode::kConnectionLost);
      return;
    case ENET_EVENT_TYPE_NONE:
      return;
  }
}

void EnetPeer::Emit(uint8_t code) { FBatch.push_back(CodePacket(code)); }

void EnetPeer::ApplyPing() {
  if (!FServer || !FConnected) return;
  // A quarter of the time-out leaves room for several pings before the connection counts as lost:
  // 10000 ms gives 2500, while 1000 gives 250 and is raised to kOccasionalPingMs.
  const uint32_t keepAlive = std::max<uint32_t>(FTimeoutMs / 4, kOccasionalPingMs);
  enet_peer_ping_interval(FServer, FPingOn ? kOccasionalPingMs : keepAlive);
}

// A command left after TakeCommands is not missed: its byte already waits in the waker's socket,
// so the select returns at once. Without the drain that socket would stay readable and the loop
// would spin.
void EnetPeer::WaitForWork() {
  ENetSocketSet readable;
  ENET_SOCKETSET_EMPTY(readable);
  ENET_SOCKETSET_ADD(readable, FHost->socket);
  ENET_SOCKETSET_ADD(readable, FWaker.Socket());
  const ENetSocket highest = std::max(FHost->socket, FWaker.Socket());
  if (enet_socketset_select(highest, &readable, nullptr, kServiceSliceMs) > 0 &&
      ENET_SOCKETSET_CHECK(readable, FWaker.Socket()))
    FWaker.Drain();
}

void EnetPeer::Goodbye(uint32_t blockMs) {
  if (!FServer) return;
  if (!FConnected || blockMs == 0) {
    // Sends the notice at once and produces no disconnect event, so there is nothing to wait for.
    enet_peer_disconnect_now(FServer, kQuillnetDisconnectNotice);
    FServer = nullptr;
    return;
  }
  enet_peer_disconnect_later(FServer, kQuillnetDisconnectNotice);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(blockMs);
  ENetEvent event;
  while (FServer) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    const int result = enet_host_service(FHost, &event, static_cast<enet_uint32>(left));
    if (result < 0) break;
    if (result == 0) continue;
    // Late messages are no longer delivered, but each one still has to be freed.
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == FServer) FServer = nullptr;
  }
  // The time ran out or the service failed: the peer is dropped locally without a further notice.
  if (FServer) enet_peer_reset(FServer);
  FServer = nullptr;
}
