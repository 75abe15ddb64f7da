/*
 * Checks the lookups that turn numeric user codes into Chinese display names, the title built from
 * several of them, and the premium test. The tables mix known codes with unknown neighbours,
 * because an unknown code must give empty text, or for microphones a fixed fallback.
 */
#include "common/names.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(Names, CodeTablesNameKnownCodesAndNothingElse) {
  struct Case {
    // One pointer type lets three lookups share a table, since lambdas without captures convert to
    // it. The role lambda narrows to eight bits, so role codes here must not exceed 255.
    QString (*name)(uint16_t);
    uint16_t code;
    const char* expected;
  };
  const auto role = [](uint16_t c) { return RoleName(static_cast<uint8_t>(c)); };
  const auto vip = [](uint16_t c) { return VipKindName(c); };
  const auto star = [](uint16_t c) { return StarKindName(c); };
  const Case cases[] = {
      {role, 1, "注册用户"},
      {role, 29, "临时管理员"},
      {role, 49, "副室主"},
      {role, 255, "站长"},
      {role, 0, ""},
      {role, 2, ""},
      {role, 254, ""},
      {vip, 100, "注册用户"},
      {vip, 1010, "蓝色VIP"},
      {vip, 1090, "超级小游客"},
      {vip, 2015, "最佳MC"},
      {vip, 2500, "代理"},
      {vip, 0, ""},
      {vip, 1000, ""},
      {vip, 2016, ""},
      {star, 2016, "鲜花之星"},
      {star, 2023, "飞机之星"},
      {star, 2015, ""},
      {star, 2024, ""},
      {star, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name(c.code), U(c.expected)) << c.code;
}

TEST(Names, MicrophoneKindsAndEveryOtherCodeIsNotOnAMicrophone) {
  EXPECT_EQ(MicKindName(1), U("公麦"));
  EXPECT_EQ(MicKindName(2), U("私麦(所有人可连接麦)"));
  EXPECT_EQ(MicKindName(3), U("私麦(仅VIP可连接麦)"));
  EXPECT_EQ(MicKindName(4), U("私麦(需确认可连接麦)"));
  // Unlike the other lookups, this one has a name for unknown and negative codes too, never an
  // empty text.
  for (int32_t other : {0, 5, -1, 100}) EXPECT_EQ(MicKindName(other), U("不在麦")) << other;
}

TEST(Names, UserTitleCombinesKindRoleAndStar) {
  struct Case {
    uint8_t role;
    uint16_t vip;
    uint16_t star;
    const char* expected;
  };
  // The VIP kind comes first, except that roles such as 49, 50 and 100 replace it; role 30 does
  // not. A star goes in brackets after that name, or stands bare when there is none.
  const Case cases[] = {
      {0, 1010, 2016, "蓝色VIP(鲜花之星)"},  // VIP kind with a star
      {50, 1010, 2016, "室主(鲜花之星)"},    // the owner's role wins over the VIP kind
      {50, 1070, 0, "室主"},
      {49, 1060, 0, "副室主"},
      {100, 2030, 2020, "城主(啤酒之星)"},
      {200, 0, 0, "城后"},
      {1, 0, 0, "注册用户"},  // no VIP kind: the role's name
      {30, 0, 2017, "房间管理员(香水之星)"},
      {0, 0, 2020, "啤酒之星"},  // neither kind nor role: the star alone
      {0, 0, 0, ""},
      {30, 1020, 0, "黄色VIP"},  // other roles do not override
  };
  // The role is cast to int because a uint8_t would be printed as a character.
  for (const Case& c : cases) {
    EXPECT_EQ(UserTitle(c.role, c.vip, c.star), U(c.expected))
        << int(c.role) << " " << c.vip << " " << c.star;
  }
}

TEST(Names, PremiumUsersByKindOrByCityRole) {
  for (uint16_t vip : {1022, 1023, 1040, 1050, 1060, 1070, 1080}) {
    EXPECT_TRUE(IsPremiumUser(0, vip)) << vip;
  }
  // Role 50 is passed on purpose: owning a room does not make a user premium, while roles 100 and
  // 200 do, whatever kind they are paired with below.
  for (uint16_t vip : {0, 100, 1010, 1020, 1030, 1090, 2010, 2500}) {
    EXPECT_FALSE(IsPremiumUser(50, vip)) << vip;
  }
  EXPECT_TRUE(IsPremiumUser(100, 0));
  EXPECT_TRUE(IsPremiumUser(200, 1010));
  EXPECT_FALSE(IsPremiumUser(255, 1010));
}

}  // namespace
