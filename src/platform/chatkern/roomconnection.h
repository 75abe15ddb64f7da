#pragma once
// The engine's side of one room session: an ENet client host serviced on
// the thread that made it (the GUI thread), driven by a socket notifier so
// that a packet is read as soon as it reaches the socket, and by a short
// timer for ENet's own retransmissions, pings and time-outs. The servers
// are tried in the order given; each gets one connection attempt.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <enet/enet.h>

#include "room.pb.h"

namespace chatkern {

struct TRoomTimings {
  uint32_t attemptMs = 3000;  // per server
  uint32_t idleTimeoutMs = 5000;
};

class TRoomConnection : public QObject {
 public:
  struct Handlers {
    std::function<void()> connected;
    // Every server was tried and none answered.
    std::function<void()> unreachable;
    std::function<void(const velora::room::ServerMessage&)> message;
    // The open session ended (graceful or timed out).
    std::function<void()> lost;
  };

  explicit TRoomConnection(Handlers handlers, TRoomTimings timings = {});
  ~TRoomConnection() override;

  // Servers as IPv4 addresses in network byte order.
  void Open(std::vector<uint32_t> servers, uint16_t port);
  // Says goodbye to the server (once, unacknowledged) and forgets it.
  void Close();
  bool IsOpen() const { return FConnected; }
  // Sends at once; a message without an open session is dropped.
  void Send(const velora::room::ClientMessage& message);
  // For an owner that goes away, possibly from inside one of the handlers:
  // closes, calls nothing any more and frees itself from the event loop
  // (so a handler that is running returns into a living object).
  void Detach();

 private:
  bool EnsureHost();
  void TryNext();
  void Service();
  void Handle(const ENetEvent& event);
  void Forget();

  Handlers FHandlers;
  TRoomTimings FTimings;
  ENetHost* FHost = nullptr;
  ENetPeer* FPeer = nullptr;
  bool FConnected = false;
  std::vector<uint32_t> FServers;
  size_t FNextServer = 0;
  uint16_t FPort = 0;
  std::unique_ptr<QSocketNotifier> FNotifier;
  QTimer FTimer;
  bool FInService = false;
  bool FDetached = false;  // the owner is gone: call nothing
  bool FOpening = false;
  uint64_t FGeneration = 0;  // counts Close calls; a late answer of an old attempt is dropped
};

}  // namespace chatkern
