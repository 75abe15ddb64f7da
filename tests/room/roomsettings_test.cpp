// The rules of the room settings form without the form: the gift speed
// list and which fields the own role and VIP kind leave open.
#include <gtest/gtest.h>

#include <vector>

#include "room/giftspeed.h"
#include "room/rights.h"

namespace {

// Two pure mappings are checked by table: a stored speed to a list item and back, and a VIP kind
// with a role to the set of open fields. The speed mapping is many to one, so its round trip
// starts from the item, the direction in which nothing is lost. The rights are compared field by
// field, so that a failure tells both the row and the field.
TEST(GiftSpeed, StoredSpeedChoosesTheListItem) {
  struct Case {
    const char* name;
    qint32 speed;
    int index;
  };
  // The rows sit on both sides of each limit: 68 still gives item 1 and 67 already gives 2.
  const std::vector<Case> cases = {
      {"slow and above", 1000, 0},
      {"slow", 200, 0},
      {"just below slow", 199, 1},
      {"medium", 100, 1},
      {"medium's floor", 68, 1},
      {"just below medium", 67, 2},
      {"fast", 66, 2},
      {"fast's floor", 41, 2},
      {"very fast", 40, 3},
      {"very fast's floor", 21, 3},
      {"fastest", 20, 4},
      {"none", 0, 4},
      {"negative", -5, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(GiftSpeedIndex(c.speed), c.index) << c.name;
}

TEST(GiftSpeed, ListItemGivesItsSpeedAndNoChoiceGivesNone) {
  const qint32 speeds[] = {200, 100, 66, 40, 20};
  for (int index = 0; index < 5; ++index) {
    EXPECT_EQ(GiftSpeedOf(index), speeds[index]);
    EXPECT_EQ(GiftSpeedIndex(GiftSpeedOf(index)), index) << "the item does not read back";
  }
  // Speed 0 reads back as item 4, so "no choice" does not survive a round trip.
  EXPECT_EQ(GiftSpeedOf(-1), 0);
  EXPECT_EQ(GiftSpeedOf(5), 0);
}

TEST(RoomSettingsRights, NarrowedByRoleAndVipKind) {
  struct Case {
    const char* name;
    uint16_t vipKind;
    uint16_t role;
    rights::TRoomSettingsRights expected;
  };
  const rights::TRoomSettingsRights all{false, {true, true, true, true}, true, true};
  const rights::TRoomSettingsRights deputy{false, {false, false, true, true}, true, true};
  const rights::TRoomSettingsRights agentKind{false, {false, false, true, true}, false, false};
  // The narrower set wins when role and kind both narrow: role 49 alone keeps the password, but
  // not in kind 1060. Master depends on role 255 and stays true in kind 1070.
  const std::vector<Case> cases = {
      {"owner", 100, 50, all},
      {"site staff", 100, 235, all},
      {"site master", 100, 255, {true, {true, true, true, true}, true, true}},
      {"deputy owner", 100, 49, deputy},
      {"owner of VIP kind 1060", 1060, 50, agentKind},
      {"owner of VIP kind 1070", 1070, 50, agentKind},
      {"owner of VIP kind 1080", 1080, 50, all},
      {"role 100", 100, 100, agentKind},
      {"role 200", 1010, 200, agentKind},
      {"deputy of VIP kind 1060", 1060, 49, agentKind},
      {"site master of VIP kind 1070", 1070, 255, {true, {false, false, true, true}, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rights::TRoomSettingsRights may = rights::RoomSettingsRights(c.vipKind, c.role);
    EXPECT_EQ(may.Master, c.expected.Master);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(may.Deputy[i], c.expected.Deputy[i]) << "deputy " << i + 1;
    EXPECT_EQ(may.Password, c.expected.Password);
    EXPECT_EQ(may.RoomName, c.expected.RoomName);
  }
}

}  // namespace
