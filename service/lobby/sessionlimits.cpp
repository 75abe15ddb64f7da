/*
 * Copies the limits into ENet's host fields and collects the sessions whose time to prove
 * themselves has run out.
 */
#include "service/lobby/sessionlimits.h"

#include "common/ticks.h"

void ApplySessionLimits(ENetHost& host, const SessionLimits& limits) {
  host.duplicatePeers = limits.sessionsPerAddress;
  host.maximumPacketSize = limits.maxPacketBytes;
  host.maximumWaitingData = limits.maxWaitingBytes;
}

std::vector<ENetPeer*> SessionDeadlines::TakeOverdue(uint32_t now) {
  std::vector<ENetPeer*> overdue;
  for (auto it = FOpened.begin(); it != FOpened.end();) {
    // A session exactly at its deadline is already overdue.
    if (TicksBetween(it->second, now) >= FDeadlineMs) {
      overdue.push_back(it->first);
      // erase returns the next entry, so this branch must not advance the iterator.
      it = FOpened.erase(it);
    } else {
      ++it;
    }
  }
  return overdue;
}
