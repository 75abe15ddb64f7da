/*
 * Runs an ENet host on a thread of its own, so that a test can play the server while its client
 * runs elsewhere. While Serve loops, the host is worked on by that thread alone: other threads
 * queue closures with Run, and the loop takes them out under FLock and runs them between short
 * service calls. Events come back through Record, which stores them under the same lock and wakes
 * WaitFor. SilentPort is the opposite, a bound socket without a thread that is read only when
 * asked.
 */
#include "testserver.h"

#include <chrono>
#include <future>

namespace {
ENetAddress Loopback() {
  ENetAddress address{};
  address.host = ENET_HOST_TO_NET_32(0x7F000001u);
  // Port 0 lets the system pick a free one; BoundPort asks for it afterwards.
  address.port = 0;
  return address;
}

uint16_t BoundPort(ENetSocket socket) {
  ENetAddress address{};
  return enet_socket_get_address(socket, &address) == 0 ? address.port : 0;
}
}  // namespace

TestServer::TestServer() {
  static const bool initialized = enet_initialize() == 0;
  if (!initialized) return;
  const ENetAddress address = Loopback();
  FHost = enet_host_create(&address, 8, 1, 0, 0);
  if (!FHost) return;
  FPort = BoundPort(FHost->socket);
  FThread = std::thread(&TestServer::Serve, this);
}

TestServer::~TestServer() {
  {
    // The lock is let go before the join, since Serve needs it to see FStop; holding it here would
    // deadlock.
    std::lock_guard lock(FLock);
    FStop = true;
  }
  if (FThread.joinable()) FThread.join();
  if (FHost) enet_host_destroy(FHost);
}

void TestServer::SetEcho(bool on) {
  Run([this, on](ENetHost*) { FEcho = on; });
}

void TestServer::SendToAll(const std::vector<Bytes>& messages) {
  // Copied into the command, which may run after the caller has returned.
  Run([messages](ENetHost* host) {
    for (const Bytes& message : messages)
      enet_host_broadcast(
          host, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
  });
}

void TestServer::DisconnectAll(uint32_t value) {
  Run([value](ENetHost* host) {
    for (size_t i = 0; i < host->peerCount; ++i)
      if (host->peers[i].state == ENET_PEER_STATE_CONNECTED)
        enet_peer_disconnect(&host->peers[i], value);
  });
}

void TestServer::Vanish() {
  {
    std::lock_guard lock(FLock);
    FStop = true;
  }
  if (FThread.joinable()) FThread.join();
  // Destroying the host resets its peers without telling them.
  if (FHost) enet_host_destroy(FHost);
  // Null keeps the destructor from destroying the host again and makes Running false.
  FHost = nullptr;
}

bool TestServer::AllDelivered() {
  std::promise<bool> answer;
  // Needs the server thread running, as only that thread fulfils the promise; waiting on the
  // future keeps answer alive until then.
  Run([&answer](ENetHost* host) {
    bool delivered = true;
    for (size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer& peer = host->peers[i];
      if (peer.state != ENET_PEER_STATE_CONNECTED) continue;
      delivered = delivered && enet_list_empty(&peer.outgoingCommands) &&
                  enet_list_empty(&peer.sentReliableCommands);
    }
    answer.set_value(delivered);
  });
  return answer.get_future().get();
}

std::vector<ServerEvent> TestServer::Events() const {
  std::lock_guard lock(FLock);
  return FEvents;
}

std::vector<Bytes> TestServer::Messages() const {
  std::vector<Bytes> messages;
  for (const ServerEvent& event : Events())
    if (event.kind == ServerEvent::Received) messages.push_back(event.data);
  return messages;
}

int TestServer::Count(ServerEvent::Kind kind) const {
  int count = 0;
  for (const ServerEvent& event : Events()) count += event.kind == kind ? 1 : 0;
  return count;
}

bool TestServer::WaitFor(const std::function<bool(TestServer&)>& condition, int boundMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (!condition(*this)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The condition ran without FLock because Events, Count and AllDelivered take it themselves,
    // and std::mutex is not recursive.
    std::unique_lock lock(FLock);
    // A notification missed between the check and this wait costs about 5 ms, not the whole bound.
    FChanged.wait_for(lock, std::chrono::milliseconds(5));
  }
  return true;
}

void TestServer::Run(std::function<void(ENetHost*)> command) {
  std::lock_guard lock(FLock);
  FCommands.push_back(std::move(command));
}

void TestServer::Record(ServerEvent event) {
  {
    std::lock_guard lock(FLock);
    FEvents.push_back(std::move(event));
  }
  FChanged.notify_all();
}

void TestServer::Serve() {
  for (;;) {
    std::vector<std::function<void(ENetHost*)>> commands;
    {
      std::lock_guard lock(FLock);
      // Commands still queued when FStop is seen are dropped.
      if (FStop) return;
      commands.swap(FCommands);
    }
    for (auto& command : commands) command(FHost);
    ENetEvent event;
    // Waiting at most 2 ms bounds the delay before a new command runs.
    if (enet_host_service(FHost, &event, 2) <= 0) continue;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        Record({ServerEvent::Connected, {}, 0});
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        // Copied first: ENet owns the packet once it is echoed, and destroying it frees the bytes.
        Bytes data(event.packet->data, event.packet->data + event.packet->dataLength);
        if (FEcho)
          enet_peer_send(event.peer, 0, event.packet);
        else
          enet_packet_destroy(event.packet);
        Record({ServerEvent::Received, std::move(data), 0});
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        Record({ServerEvent::Disconnected, {}, event.data});
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
}

SilentPort::SilentPort() {
  FSocket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  const ENetAddress address = Loopback();
  if (FSocket != ENET_SOCKET_NULL && enet_socket_bind(FSocket, &address) == 0 &&
      enet_socket_set_option(FSocket, ENET_SOCKOPT_NONBLOCK, 1) == 0)
    FPort = BoundPort(FSocket);
}

std::vector<Datagram> SilentPort::Take() {
  std::vector<Datagram> arrived;
  // FPort is set only once the socket was created, bound and made non-blocking, so no read below
  // can block.
  if (FPort == 0) return arrived;
  uint8_t data[ENET_PROTOCOL_MAXIMUM_MTU];
  for (;;) {
    ENetBuffer buffer;  // its field order differs between platforms
    buffer.data = data;
    buffer.dataLength = sizeof data;
    ENetAddress source{};
    const int length = enet_socket_receive(FSocket, &source, &buffer, 1);
    if (length <= 0) return arrived;  // nothing more waiting (or the socket failed)
    arrived.push_back({source.port, Bytes(data, data + length)});
  }
}

SilentPort::~SilentPort() {
  if (FSocket != ENET_SOCKET_NULL) enet_socket_destroy(FSocket);
}
