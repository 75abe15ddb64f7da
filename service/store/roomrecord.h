#pragma once
// A room as the store keeps it: its settings switches, its four texts and
// the port of the room server that hosts it.

#include <array>
#include <cstdint>
#include <string>

#include "common/roomswitches.h"

struct RoomRecord {
  int64_t number = 0;
  std::string name;
  std::string password;  // empty for an open room; a room setting, shown to its owner
  int64_t master = 0;
  std::array<int64_t, 4> deputies{};  // 0 = none
  int giftSpeed = 100;
  RoomSwitches switches;  // each at its default for a new room
  std::string welcome;
  std::array<std::string, 3> notices;
  int serverPort = 10086;

  bool HasPassword() const { return !password.empty(); }
};

// The two kinds of room managers the store records per room.
enum class ManagerKind : int { Temporary = 29, Room = 30 };
