#pragma once
// How many room windows a user may have open at once, and who may enter a
// room hidden. Roles are compared by their low byte, as everywhere.

#include <cstdint>

// True when a user with Role and VipKind may open one more room window
// while OpenRooms are open.
bool MayOpenAnotherRoom(int openRooms, uint16_t role, uint16_t vipKind);

// The most room windows a VIP kind allows; -1 for no limit.
int RoomLimitOfVipKind(uint16_t vipKind);

// Users who may enter a room hidden: they are asked whether to, and a room
// password is never asked of them.
bool MayEnterHidden(uint16_t role, uint16_t vipKind);
