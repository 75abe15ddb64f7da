/*
 * Checks the two room rules, how many rooms a user may have open and who may enter hidden, against
 * tables of roles and VIP kinds.
 */
#include "lobby/roomlimits.h"

#include <gtest/gtest.h>

namespace {

// The most rooms a user may have open: the first count at which another
// room is refused (-1: never refused up to 50).
int MostRooms(uint16_t role, uint16_t vipKind) {
  // Kind 1010 allows opening at 0 and 1 and refuses at 2, so the result is 2.
  for (int open = 0; open <= 50; ++open) {
    if (!MayOpenAnotherRoom(open, role, vipKind)) return open;
  }
  return -1;
}

TEST(RoomLimits, VipKindsAllowOneTwoThreeOrAnyRooms) {
  struct Case {
    uint16_t Vip;
    int Most;
  };
  // VIP kinds are matched one by one, not by range: 1030 gives three rooms and 1040 no limit, but
  // 1035 between them gives one.
  const Case cases[] = {
      {0, 1},     {100, 1},  {1000, 1}, {1010, 2},  {1020, 2},  {2010, 2},  {2011, 2},
      {2012, 2},  {1030, 3}, {2013, 3}, {2016, 3},  {2023, 3},  {1040, -1}, {1050, -1},
      {1090, -1}, {1091, 1}, {2024, 1}, {2025, -1}, {2030, -1}, {2500, 1},  {1035, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MostRooms(1, c.Vip), c.Most) << "VIP kind " << c.Vip;
  }
}

TEST(RoomLimits, StaffRolesAreNeverLimitedWhateverTheHighByte) {
  for (uint16_t role : {60, 70, 80, 100, 200, 235, 255, 0x0100 | 255, 0x0200 | 60}) {
    EXPECT_EQ(MostRooms(role, 0), -1) << "role " << role;
  }
  // With VIP kind 0 these fall back to a single room.
  for (uint16_t role : {0, 1, 25, 29, 30, 49, 50, 0x0100 | 1}) {
    EXPECT_EQ(MostRooms(role, 0), 1) << "role " << role;
  }
}

TEST(RoomLimits, HiddenEntryBelongsToStaffAndToRole10WithHighVip) {
  struct Case {
    uint16_t Role;
    uint16_t Vip;
    bool Hidden;
  };
  // Roles 60, 100 and 200 have no room limit, yet may not enter hidden. Role 10 may from kind
  // 1040, not at 1030.
  const Case cases[] = {
      {70, 0, true},          {80, 0, true},
      {235, 0, true},         {255, 0, true},
      {0x0100 | 70, 0, true}, {10, 1040, true},
      {10, 1090, true},       {10, 1030, false},
      {10, 0, false},         {1, 1080, false},
      {60, 1080, false},      {100, 0, false},
      {200, 0, false},        {0x0100 | 10, 1040, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayEnterHidden(c.Role, c.Vip), c.Hidden) << "role " << c.Role << " VIP " << c.Vip;
  }
}

}  // namespace
