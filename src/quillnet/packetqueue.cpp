/*
 * Keeps received packets in a locked deque: they join at the back and leave at the front, where a
 * returned packet also goes.
 */
#include "quillnet/packetqueue.h"

void PacketQueue::Append(std::vector<std::unique_ptr<TransportPacket>> packets) {
  if (packets.empty()) return;
  std::lock_guard lock(FLock);
  for (auto& packet : packets) FPackets.push_back(std::move(packet));
}

std::unique_ptr<TransportPacket> PacketQueue::Take() {
  std::lock_guard lock(FLock);
  // Null means empty without doubt, since PushFront refuses null packets.
  if (FPackets.empty()) return nullptr;
  auto packet = std::move(FPackets.front());
  FPackets.pop_front();
  return packet;
}

void PacketQueue::PushFront(std::unique_ptr<TransportPacket> packet) {
  if (!packet) return;
  std::lock_guard lock(FLock);
  FPackets.push_front(std::move(packet));
}
