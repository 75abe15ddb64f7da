#pragma once
// Which badge picture (Dat/<code>.gif) stands beside a nickname in a chat
// line: the rank of the room role wins over the VIP kind; most users have
// none (a role is ranked by its low byte, its picture named by the whole
// code). The program's own lines and the engine's incoming lines use the
// same rule.

#include <cstdint>

constexpr bool IsRankedVip(uint16_t vipKind) {
  return (vipKind >= 1030 && vipKind <= 1090) || vipKind == 2025 || vipKind == 2030;
}

constexpr bool IsRankedRole(uint16_t role) {
  switch (role & 0xFF) {
    case 25:
    case 49:
    case 50:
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

// The picture's code, or -1 when the user has no badge.
constexpr int RankPictureCode(uint16_t role, uint16_t vipKind) {
  if (IsRankedRole(role)) return role;
  if (IsRankedVip(vipKind)) return vipKind;
  return -1;
}
