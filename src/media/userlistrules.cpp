/*
 * Turns a user's role, VIP kind, star kind and states into a sort key, three picture columns, tab
 * membership, counters and hint texts, using no widget. The kinds are looked up in switch tables,
 * and the results are then overridden in a fixed order in which the later rule wins.
 * PlaceUserIcons and UserPriority apply these orders separately, so a new kind or role usually
 * needs an entry for its priority and another for its picture. The counters hold no list of users
 * and stay right only if every change is reported with the old and new value.
 */
#include "media/userlistrules.h"

#include "common/names.h"

namespace {

// Both ends count. It is applied to star kinds and, in VipRankBase, to VIP kinds as well.
bool IsStar(uint16_t starKind) { return starKind >= 2016 && starKind <= 2023; }

int16_t VipPriority(uint16_t vipKind) {
  switch (vipKind) {
    case 1010:
      return 60;
    case 1020:
      return 65;
    case 1022:
      return 51;
    case 1023:
      return 46;
    case 1030:
      return 210;
    case 1040:
      return 220;
    case 1050:
      return 230;
    case 1060:
      return 50;
    case 1070:
      return 45;
    case 1080:
      return 43;
    case 1090:
      return 12;
    case 2010:
      return 70;
    case 2011:
      return 80;
    case 2012:
      return 90;
    case 2013:
      return 100;
    case 2014:
      return 110;
    case 2015:
      return 120;
    case 2025:
      return 150;
    case 2030:
      return 155;
    case 2500:
      return 68;
    default:
      // Unlisted kinds get 10, below every listed one.
      return 10;
  }
}

// The role's own priority, or -1 when the role keeps the VIP-based one.
int RolePriority(uint16_t role) {
  switch (role) {
    case 25:
      return 68;
    case 49:
      return 160;
    case 50:
      return 170;
    case 60:
      return 20;
    case 70:
      return 30;
    case 80:
      return 32;
    case 100:
      return 280;
    case 200:
      return 270;
    case 235:
      return 35;
    case 255:
      return 40;
    default:
      return -1;
  }
}

// Gives the first of four consecutive pictures, as TIconAnim::Animated runs from base to base + 3:
// 83 means 83 to 86. -1 stands for no rank picture.
int VipRankBase(uint16_t vipKind) {
  switch (vipKind) {
    case 100:
      return 47;
    case 1010:
      return 59;
    case 1020:
      return 51;
    case 1022:
      return 79;
    case 1023:
      return 155;
    case 1030:
      return 55;
    case 1040:
      return 71;
    case 1050:
      return 75;
    case 1060:
      return 79;
    case 1070:
      return 155;
    case 1080:
      return 163;
    case 1090:
      return 47;
    case 2010:
      return 83;
    case 2011:
      return 87;
    case 2012:
      return 91;
    case 2013:
      return 95;
    case 2014:
      return 99;
    case 2015:
      return 103;
    case 2025:
      return 115;
    case 2030:
      return 119;
    case 2500:
      return 127;
    default:
      return IsStar(vipKind) ? 107 : -1;
  }
}

int RoleRankBase(uint16_t role) {
  switch (role) {
    case 25:
      return 127;
    case 50:
      return 127;
    case 60:
      return 131;
    case 70:
      return 135;
    case 80:
      return 159;
    case 100:
      return 143;
    case 200:
      return 147;
    case 235:
      return 67;
    case 255:
      return 139;
    default:
      return -1;
  }
}

// Later lines win: VipKind 2012 gives 91, a star kind of 2020 raises it to 107, and role 60 makes
// it 131. VipKind 2500 ends at 127 whatever the role.
int RankBase(const TRoomUser& u) {
  int base = VipRankBase(u.VipKind);
  if (IsStar(u.StarKind)) base = 107;
  const int byRole = RoleRankBase(u.Role);
  if (byRole >= 0) base = byRole;
  if (u.VipKind == 2500) base = 127;
  return base;
}

constexpr int kMutedPicture = 39;
constexpr int kCameraPicture = 41;
// Equal to the camera picture because states start at 1: state 1 shows 42, the picture after it.
constexpr int kMicPictureBase = 41;
constexpr int kLastFace = 38;

}  // namespace

int16_t UserPriority(uint16_t role, uint16_t vipKind, uint16_t starKind) {
  int16_t value = VipPriority(vipKind);
  // Only VIP kinds 2000 to 2099 gain from a star, and the value is never lowered: 2011 goes from
  // 80 to 130, while 2025 keeps its 150.
  if (IsStar(starKind) && vipKind / 100 == 20 && value < 130) value = 130;
  const int byRole = RolePriority(role);
  // The role's value replaces the other even when it is smaller: role 60 puts a user of priority
  // 130 at 20.
  if (byRole >= 0) value = static_cast<int16_t>(byRole);
  return value;
}

bool HasManagerMarkFor(uint16_t role, uint16_t vipKind) {
  // These VIP kinds rule the mark out before the role is looked at.
  switch (vipKind) {
    case 1022:
    case 1023:
    case 1040:
    case 1050:
    case 1060:
    case 1070:
    case 1080:
      return false;
    default:
      break;
  }
  const int low = role & 0xFF;
  return role > 24 && low != 49 && low != 50 && low != 100 && low != 200;
}

bool IsPremiumRoomUser(const TRoomUser& user) {
  return IsPremiumUser(static_cast<uint8_t>(user.Role & 0xFF), user.VipKind);
}

TIconAnim MicIcon(const TRoomUser& user) {
  // An active microphone takes precedence over the camera, and shows for premium users too.
  if (user.MicState >= 1) return TIconAnim::Static(kMicPictureBase + user.MicState);
  if (user.HasCamera && !IsPremiumRoomUser(user)) return TIconAnim::Static(kCameraPicture);
  return TIconAnim::None();
}

void PlaceUserIcons(TRoomUser& u) {
  const int base = RankBase(u);
  const TIconAnim rank = base >= 0 ? TIconAnim::Animated(base) : TIconAnim::None();
  TIconAnim& rankColumn = u.Icons[ucRank];
  TIconAnim& headColumn = u.Icons[ucHead];
  // Set apart from the other columns, as neither premium status nor muting changes it.
  u.Icons[ucMic] = MicIcon(u);
  if (IsPremiumRoomUser(u)) {
    rankColumn = TIconAnim::None();
    // The rank moves to the head column here because the rank column is empty; muting hides it.
    headColumn = u.IsMuted ? TIconAnim::Static(kMutedPicture) : rank;
  } else {
    rankColumn = rank;
    // A face outside 0 to 38 falls back to picture 0, so it cannot run into the muted, camera or
    // microphone pictures.
    const int face = u.Face >= 0 && u.Face <= kLastFace ? u.Face : 0;
    headColumn = TIconAnim::Static(u.IsMuted ? kMutedPicture : face);
  }
  // These two roles come last, so their pictures replace the muted sign and a premium user's rank
  // as well.
  if (u.Role == 49) headColumn = TIconAnim::Animated(123);
  if (u.Role == 50) headColumn = TIconAnim::Animated(151);
}

bool ListedAsManager(int role) { return role >= 25 && role <= 255; }
bool IsOnMic(int micState) { return micState >= 1 && micState <= 20; }

bool ShownInTab(const TRoomUser& user, int tab) {
  switch (tab) {
    case 1:
      return ListedAsManager(user.Role);
    case 2:
      return IsOnMic(user.MicState);
    // Tab 0 and any unknown number show everybody.
    default:
      return true;
  }
}

void TUserCounts::Count(const TRoomUser& user, int delta) {
  // The three tests are independent: a user with an ID of 0 or less is left out of All but can
  // still count as manager or on mic.
  if (user.UserID > 0) All += delta;
  if (ListedAsManager(user.Role)) Managers += delta;
  if (IsOnMic(user.MicState)) OnMic += delta;
}

void TUserCounts::MicChanged(int16_t oldState, int16_t newState) {
  // Going from 0 to 2 adds one, 2 to 3 changes nothing, and 3 to 0 takes one away.
  if (oldState <= 0 && newState > 0) ++OnMic;
  if (oldState > 0 && newState <= 0) --OnMic;
}

void TUserCounts::RoleChanged(uint16_t oldRole, uint16_t newRole) {
  // From role 30 to 60 both lines apply and cancel out; from 30 to 20 only the first does.
  if (oldRole > 24) --Managers;
  if (newRole > 24) ++Managers;
}

QString UserHintText(const TRoomUser& user, int column) {
  const bool premium = IsPremiumRoomUser(user);
  const auto role = static_cast<uint8_t>(user.Role & 0xFF);
  switch (column) {
    case ucRank:
      // The rank column is empty for premium users, so their title appears only over the head
      // picture.
      return premium ? QString() : UserTitle(role, user.VipKind, user.StarKind);
    case ucHead:
      return UserTitle(role, user.VipKind, user.StarKind);
    case ucMic:
      if (premium) return {};
      // Follows the order of MicIcon, so that the hint names the picture shown.
      if (user.MicState > 0) return MicKindName(user.MicState);
      return user.HasCamera ? QStringLiteral("摄像头") : QString();
    case ucNickName:
    case ucID:
      return QStringLiteral("%1\r(%2)").arg(user.NickName).arg(user.UserID);
    default:
      return {};
  }
}
