#pragma once
// The transport's receive queue, shared by its service thread (which
// appends) and the session's worker thread (which takes, and may give a
// packet back at the head). Every member takes the lock.

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "quillnet/transportpacket.h"

class PacketQueue {
 public:
  // Appends the packets in their order, under one lock, so a reader sees
  // all or none of them.
  void Append(std::vector<std::unique_ptr<TransportPacket>> packets);
  // The oldest packet, or null when the queue is empty.
  std::unique_ptr<TransportPacket> Take();
  // Puts a packet back so that it is the next one taken.
  void PushFront(std::unique_ptr<TransportPacket> packet);

 private:
  std::mutex FLock;  // guards FPackets
  std::deque<std::unique_ptr<TransportPacket>> FPackets;
};
