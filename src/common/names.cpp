/*
 * Turns numeric user codes into display names through constant tables, and combines them into one
 * title. Every name function goes through the same linear lookup, whose empty result means an
 * unknown code. UserTitle relies on that empty text to fall back from one name to the next, so a
 * code added to a table also changes titles.
 */
#include "common/names.h"

namespace {

struct NamedCode {
  int code;
  const char* name;  // UTF-8
};

constexpr NamedCode kRoleNames[] = {
    {1, "注册用户"}, {25, "代理"},  {29, "临时管理员"}, {30, "房间管理员"}, {49, "副室主"},
    {50, "室主"},    {60, "区长"},  {70, "巡管"},       {80, "运营"},       {100, "城主"},
    {200, "城后"},   {235, "客服"}, {255, "站长"},
};

constexpr NamedCode kVipKindNames[] = {
    {100, "注册用户"},  {1010, "蓝色VIP"},  {1020, "黄色VIP"},  {1022, "体验超管"},
    {1023, "体验至尊"}, {1030, "大亨"},     {1040, "超级大亨"}, {1050, "财主"},
    {1060, "超管"},     {1070, "至尊"},     {1080, "尊龙"},     {1090, "超级小游客"},
    {2010, "一星主持"}, {2011, "二星主持"}, {2012, "三星主持"}, {2013, "四星主持"},
    {2014, "五星主持"}, {2015, "最佳MC"},   {2025, "超级主持"}, {2030, "风云天后"},
    {2500, "代理"},
};

constexpr NamedCode kStarKindNames[] = {
    {2016, "鲜花之星"}, {2017, "香水之星"}, {2018, "香吻之星"}, {2019, "猪头之星"},
    {2020, "啤酒之星"}, {2021, "钻戒之星"}, {2022, "跑车之星"}, {2023, "飞机之星"},
};

constexpr NamedCode kMicKindNames[] = {
    {1, "公麦"},
    {2, "私麦(所有人可连接麦)"},
    {3, "私麦(仅VIP可连接麦)"},
    {4, "私麦(需确认可连接麦)"},
};

constexpr const char kNotOnMicrophone[] = "不在麦";

// N is deduced from the array, so a table can grow without a separate length to maintain.
template <std::size_t N>
QString Lookup(const NamedCode (&table)[N], int code) {
  for (const NamedCode& entry : table) {
    if (entry.code == code) return QString::fromUtf8(entry.name);
  }
  return {};
}

}  // namespace

QString RoleName(uint8_t role) { return Lookup(kRoleNames, role); }

QString VipKindName(uint16_t vipKind) { return Lookup(kVipKindNames, vipKind); }

QString StarKindName(uint16_t starKind) { return Lookup(kStarKindNames, starKind); }

QString MicKindName(int32_t kind) {
  const QString name = Lookup(kMicKindNames, kind);
  return name.isEmpty() ? QString::fromUtf8(kNotOnMicrophone) : name;
}

// Role 50 with VIP 1070 gives "室主", but role 1 with VIP 1070 and star 2016 gives "至尊(鲜花之星)". Role
// 25 with VIP 0 has no VIP name and falls back to "代理".
QString UserTitle(uint8_t role, uint16_t vipKind, uint16_t starKind) {
  // The owners and the city couple are titled by their role whatever VIP
  // kind they hold; everybody else by the VIP kind, then by the role.
  const bool titledByRole = role == 49 || role == 50 || role == 100 || role == 200;
  QString title = titledByRole ? RoleName(role) : VipKindName(vipKind);
  if (title.isEmpty()) title = RoleName(role);
  const QString star = StarKindName(starKind);
  // With neither a VIP nor a role name, the star name stands alone without brackets.
  if (title.isEmpty()) return star;
  if (star.isEmpty()) return title;
  return title + "(" + star + ")";
}

// The listed VIP kinds are not a range: 1030 and 1090 are left out. Roles 100 and 200 qualify
// under any VIP kind, while 49 and 50, though titled by role, do not qualify by role.
bool IsPremiumUser(uint8_t role, uint16_t vipKind) {
  switch (vipKind) {
    case 1022:
    case 1023:
    case 1040:
    case 1050:
    case 1060:
    case 1070:
    case 1080:
      return true;
    default:
      return role == 100 || role == 200;
  }
}
