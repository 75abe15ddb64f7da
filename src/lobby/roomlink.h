#pragma once
// Room links of the lobby page: "room:" + fields separated by ",":
//   0 room number, 1 unused, 2 port, 3 password flag, 4 hidden flag.
// "room:123,x,9000,0,1" is room 123 on port 9000, hidden, without password;
// "room:123" is room 123 on the room service's usual port.

#include <QString>
#include <cstdint>
#include <optional>

struct TRoomLink {
  static constexpr uint16_t kDefaultPort = 10086;

  int64_t RoomID = 0;  // 0 when the field is no number; negative links open nothing
  uint16_t Port = kDefaultPort;
  bool AsksPassword = false;  // field 3 is "1"
  // Field 4 decides hidden entry only when the link has it; otherwise the
  // lobby decides by the user's rights.
  bool HasHiddenField = false;
  bool Hidden = false;
};

// The link's fields when the address is a room link (its part before the
// first ":" is "room"), nothing for any other address.
std::optional<TRoomLink> ParseRoomLink(const QString& address);
