#pragma once
// The rooms server on the room port: an ENet host with its own thread,
// which owns the host and the room hall. Each connected peer is one
// session. A malformed or oversized message drops its peer with a log
// line; everyone else is served on.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <enet/enet.h>

#include "service/lobby/sessionlimits.h"
#include "service/rooms/roomhall.h"

namespace rooms {

struct RoomServiceOptions {
  HallOptions hall;
  size_t maxPeers = 4000;
  // The largest message a client may send, in bytes.
  size_t maxMessageBytes = 16 * 1024;
  // Sessions per address, the largest packet ENet reassembles or sends
  // (a client's messages are held to maxMessageBytes after that; the
  // service's own, a room's settings with its notices, may be longer) and
  // the time a session has to enter a room.
  SessionLimits sessions{64, 64 * 1024, 256 * 1024, 5000};
};

class RoomService : private RoomOutbox {
 public:
  explicit RoomService(Store& store, RoomServiceOptions options = {});
  ~RoomService() override;
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  // Binds the host (port 0: the kernel picks one) and starts the thread.
  bool Start(const std::string& bindAddress, uint16_t port);
  // The bound port, once started.
  uint16_t Port() const { return FPort; }
  // Says goodbye to every peer and stops the thread.
  void Stop();
  // Users an ordinary user sees in the room now; callable from any thread.
  int OnlineCount(int64_t room) const { return FHall.Online().Of(room); }

 private:
  void Run();
  void Handle(ENetEvent& event);
  void Drop(ENetPeer* peer, const std::string& why);
  void DropOverdue();
  void Answered(SessionId session, const std::function<void()>& work);
  void TellBusy(SessionId session);
  ENetPeer* PeerOf(SessionId session) const;

  void Send(SessionId session, const velora::room::ServerMessage& message) override;
  void Broadcast(const std::vector<SessionId>& sessions,
                 const velora::room::ServerMessage& message) override;
  void Disconnect(SessionId session) override;

  RoomServiceOptions FOptions;
  RoomHall FHall;
  ENetHost* FHost = nullptr;
  uint16_t FPort = 0;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  // Network thread only.
  SessionId FNextSession = 1;
  std::map<SessionId, ENetPeer*> FPeers;
  SessionDeadlines FDeadlines;
};

}  // namespace rooms
