#pragma once
// The lobby port: an ENet host serviced by a thread of its own, answering
// the lobby and bank messages of every connected client. Application
// packets start with the transport's identifier byte; a packet without it,
// or one the dispatcher refuses, is dropped with a log line. Each peer has
// a budget of requests, so one peer's flood leaves the others served.

#include <enet/enet.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "common/ticks.h"
#include "quillnet/quillnet.h"
#include "service/lobby/lobbydispatcher.h"
#include "service/lobby/sessionlimits.h"

struct LobbyServerOptions {
  std::string bindAddress = "127.0.0.1";
  uint16_t port = 7400;  // 0: the kernel picks one
  size_t maxPeers = 1024;
  // Requests a peer may send at once, and how many a second after that.
  uint32_t burstRequests = 20;
  uint32_t requestsPerSecond = 10;
  // A whole packet of the transport is its identifier and at most the
  // largest payload; a session logs in or asks the bank within seconds.
  SessionLimits sessions{64, kQuillnetMaxPayload + 1, 64 * 1024, 5000};
  const Clock* clock = &SystemClock::Instance();
};

class LobbyServer {
 public:
  LobbyServer(const LobbyDispatcher& dispatcher, LobbyServerOptions options);
  ~LobbyServer();
  LobbyServer(const LobbyServer&) = delete;
  LobbyServer& operator=(const LobbyServer&) = delete;

  // Binds the port and starts serving; false with the reason in error.
  bool Start(std::string& error);
  // The port bound (the kernel's choice when the options said 0).
  uint16_t Port() const { return FPort; }
  // Ends every session with the closing notice and stops the thread.
  void Stop();

 private:
  struct Peer;

  void Serve();
  void Handle(const ENetEvent& event);
  void Receive(ENetPeer* peer, const ENetPacket& packet);
  void Drop(Peer& state, const std::string& reason);
  void Reply(ENetPeer* peer, const QByteArray& message);
  void Goodbye();
  void DropOverdue();

  const LobbyDispatcher& FDispatcher;
  LobbyServerOptions FOptions;
  ENetHost* FHost = nullptr;  // the serving thread's while it runs
  uint16_t FPort = 0;
  uint32_t FNextPeerId = 1;     // serving thread only
  SessionDeadlines FDeadlines;  // serving thread only
  std::atomic<bool> FStop{false};
  std::thread FThread;
};
