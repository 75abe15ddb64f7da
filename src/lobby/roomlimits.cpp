/*
 * Decides from a role's low byte and a VIP kind whether another room may be opened and whether
 * hidden entry is allowed. For opening rooms, a role without a limit settles the matter before the
 * VIP kind is looked at.
 */
#include "lobby/roomlimits.h"

namespace {
constexpr int kNoLimit = -1;

// Drops the high byte: role 326 (0x146) counts as 70.
uint8_t RoleCode(uint16_t role) { return static_cast<uint8_t>(role & 0xFF); }

bool RoleHasNoRoomLimit(uint8_t role) {
  switch (role) {
    case 60:
    case 70:
    case 80:
    case 100:
    case 200:
    case 235:
    case 255:
      return true;
    default:
      return false;
  }
}
}  // namespace

int RoomLimitOfVipKind(uint16_t vipKind) {
  if ((vipKind >= 1040 && vipKind <= 1090) || vipKind == 2025 || vipKind == 2030) return kNoLimit;
  if (vipKind == 1030 || (vipKind >= 2013 && vipKind <= 2023)) return 3;
  switch (vipKind) {
    case 1010:
    case 1020:
    case 2010:
    case 2011:
    case 2012:
      return 2;
    default:
      return 1;
  }
}

bool MayOpenAnotherRoom(int openRooms, uint16_t role, uint16_t vipKind) {
  if (RoleHasNoRoomLimit(RoleCode(role))) return true;
  const int limit = RoomLimitOfVipKind(vipKind);
  // Kind 1010 allows 2: with one room open another may be opened, with two it may not.
  return limit == kNoLimit || openRooms < limit;
}

bool MayEnterHidden(uint16_t role, uint16_t vipKind) {
  switch (RoleCode(role)) {
    case 70:
    case 80:
    case 235:
    case 255:
      return true;
    case 10:
      return vipKind >= 1040;
    default:
      return false;
  }
}
