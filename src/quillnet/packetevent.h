#pragma once
// Carries one received packet from a session's worker thread to its hidden
// receiver on the GUI thread. Each event counts itself in a counter shared
// with the worker while it waits, so the worker can stop posting when the
// GUI thread falls far behind.

#include <QEvent>
#include <atomic>
#include <memory>

#include "quillnet/transportpacket.h"

class PacketEvent : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 10);

  PacketEvent(std::unique_ptr<TransportPacket> packet, std::shared_ptr<std::atomic<int>> waiting)
      : QEvent(kType), FPacket(std::move(packet)), FWaiting(std::move(waiting)) {
    FWaiting->fetch_add(1);
  }
  ~PacketEvent() override { FWaiting->fetch_sub(1); }
  PacketEvent(const PacketEvent&) = delete;
  PacketEvent& operator=(const PacketEvent&) = delete;

  // Hands the packet over; the event holds nothing afterwards.
  std::unique_ptr<TransportPacket> TakePacket() { return std::move(FPacket); }

 private:
  std::unique_ptr<TransportPacket> FPacket;
  std::shared_ptr<std::atomic<int>> FWaiting;
};
