#pragma once
// A small ENet server on a free loopback port, serviced by its own thread,
// that records what it sees and does what the test asks.

#include <enet/enet.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct ServerEvent {
  enum Kind { Connected, Received, Disconnected } kind;
  Bytes data;          // Received
  uint32_t value = 0;  // Disconnected: the value the disconnect carried
};

class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  bool Running() const { return FHost != nullptr; }
  uint16_t Port() const { return FPort; }

  // Answer every received message with the same bytes.
  void SetEcho(bool on);
  // Sends the messages to every connected client in one flush.
  void SendToAll(const std::vector<Bytes>& messages);
  // Ends every connection on purpose, with the given value.
  void DisconnectAll(uint32_t value);
  // Goes away without a word: clients only notice by their time-out.
  void Vanish();

  std::vector<ServerEvent> Events() const;
  std::vector<Bytes> Messages() const;
  int Count(ServerEvent::Kind kind) const;
  // Blocks the calling thread (without running its event loop) until the
  // condition holds or the bound passes; true when it held. The condition
  // is tried at every change and every few milliseconds.
  bool WaitFor(const std::function<bool(TestServer&)>& condition, int boundMs = 15000);
  // True when every reliable message sent to the clients was acknowledged.
  bool AllDelivered();

 private:
  void Serve();
  void Run(std::function<void(ENetHost*)> command);
  void Record(ServerEvent event);

  ENetHost* FHost = nullptr;
  uint16_t FPort = 0;
  std::thread FThread;
  bool FEcho = false;  // server thread only

  mutable std::mutex FLock;  // guards everything below
  mutable std::condition_variable FChanged;
  bool FStop = false;
  std::vector<std::function<void(ENetHost*)>> FCommands;
  std::vector<ServerEvent> FEvents;
};

// One UDP datagram as it reached a port.
struct Datagram {
  uint16_t sourcePort = 0;
  Bytes data;
};

// A loopback UDP port where something is bound but nothing ever answers.
// It keeps what arrives for the test to look at.
class SilentPort {
 public:
  SilentPort();
  ~SilentPort();
  uint16_t Port() const { return FPort; }
  // Every datagram that arrived since the last call, in order of arrival.
  // Never blocks.
  std::vector<Datagram> Take();

 private:
  ENetSocket FSocket = ENET_SOCKET_NULL;
  uint16_t FPort = 0;
};
