#pragma once
// One packet the transport hands out. Its first byte says what it is: a
// transport event (connected, failed, notice, lost) or an application
// message whose first byte is the application's identifier.

#include <cstdint>
#include <vector>

namespace transportcode {
inline constexpr uint8_t kConnectionAccepted = 16;
inline constexpr uint8_t kConnectionAttemptFailed = 17;
inline constexpr uint8_t kDisconnectionNotification = 21;
inline constexpr uint8_t kConnectionLost = 22;
// Received payloads whose first byte is below this are refused, so a
// server cannot make its data look like one of the events above.
inline constexpr uint8_t kFirstUserCode = 133;
}  // namespace transportcode

struct TransportPacket {
  std::vector<uint8_t> data;
};
