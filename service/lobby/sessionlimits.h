#pragma once
// Limits every ENet port of the service puts on its sessions, so that one
// address cannot take every slot, no message is reassembled past the
// protocol's size, and a session that never proves who it is gives its
// slot back after a few seconds.

#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

struct SessionLimits {
  // Sessions one IP address may hold at once.
  size_t sessionsPerAddress = 64;
  // The largest packet a session may send or receive, whole: ENet refuses
  // fragments that announce more before it buffers them.
  size_t maxPacketBytes = 16 * 1024;
  // Bytes of packets waiting to be handed over, per session.
  size_t maxWaitingBytes = 256 * 1024;
  // Time a session has to log in (lobby) or enter a room (rooms).
  uint32_t proofDeadlineMs = 5000;
};

// Sets the limits on a freshly made host.
void ApplySessionLimits(ENetHost& host, const SessionLimits& limits);

// The sessions that have not yet proved themselves, with the tick they
// opened at. Serving thread only.
class SessionDeadlines {
 public:
  explicit SessionDeadlines(uint32_t deadlineMs) : FDeadlineMs(deadlineMs) {}

  void Opened(ENetPeer* peer, uint32_t now) { FOpened[peer] = now; }
  // Logged in or entered: no deadline any more.
  void Proven(ENetPeer* peer) { FOpened.erase(peer); }
  void Closed(ENetPeer* peer) { FOpened.erase(peer); }
  // The sessions past their deadline; they are forgotten here.
  std::vector<ENetPeer*> TakeOverdue(uint32_t now);
  size_t Waiting() const { return FOpened.size(); }

 private:
  uint32_t FDeadlineMs;
  std::map<ENetPeer*, uint32_t> FOpened;
};
