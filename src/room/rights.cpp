/*
 * Decides what the own user may do in a room by comparing role and VIP codes with fixed thresholds
 * and lists, keeping no state between calls. Simple questions give a bool, while the send, shake
 * and notice checks return the first refusal that applies. The user menu is built in passes in
 * which later ones overwrite earlier ones, so the order of its steps is part of the rules.
 */
#include "room/rights.h"

#include <initializer_list>

#include "media/mickind.h"

namespace rights {
namespace {

bool OneOf(int value, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == value) return true;
  }
  return false;
}

bool IsGuest(uint16_t role) { return role <= 1; }

}  // namespace

bool IsVip(uint16_t vipKind) { return vipKind > 1009; }
bool IsManagerRank(uint16_t role) { return role >= 29; }
bool IsThousandSeriesVip(uint16_t vipKind) { return vipKind / 100 == 10; }

SendRefusal CheckSendChat(bool ownMuted, uint16_t ownRole, uint32_t msSinceEntered,
                          uint32_t msSinceLastSend, int inputLength, int maxLength) {
  if (ownMuted) return SendRefusal::Muted;
  // The wait binds roles 0 and 1 only: a guest is refused at 9999 ms after entering and passes
  // this test at 10000.
  if (IsGuest(ownRole) && msSinceEntered < GuestWaitMs) return SendRefusal::GuestWaiting;
  if (msSinceLastSend < SendSpacingMs) return SendRefusal::TooFast;
  if (inputLength > maxLength) return SendRefusal::TooLong;
  return SendRefusal::None;
}

bool ChatAllowed(bool whisper, const TRoomInfo& room, uint16_t ownRole) {
  if (ownRole == 255) return true;
  return whisper ? room.AllowPrivateChat() : room.AllowPublicChat();
}

ShakeRefusal CheckShake(uint16_t ownRole, int64_t targetId, uint32_t msSinceLastShake) {
  if (ownRole < 10) return ShakeRefusal::NoRight;
  if (targetId <= 0) return ShakeRefusal::NoTarget;
  if (msSinceLastShake < ShakeSpacingMs) return ShakeRefusal::TooOften;
  return ShakeRefusal::None;
}

bool MayInsertEmotion(uint16_t ownRole, uint16_t ownVipKind, bool freeEmotion) {
  if (freeEmotion) return true;
  // The bar is lower than IsVip: kind 101 with role 2 passes here, although IsVip starts at 1010.
  return !(IsGuest(ownRole) || ownVipKind <= 100);
}

NoticeRefusal CheckRoomNotice(uint16_t ownRole, const TRoomInfo& room) {
  if (ownRole < 30) return NoticeRefusal::NoRight;
  // With the room's notice switch off, roles 30 to 234 are refused and 235 and above still pass.
  if (!room.AllowRoomNotice() && ownRole <= 234) return NoticeRefusal::NotAllowed;
  return NoticeRefusal::None;
}

bool MayPlayDice(uint16_t ownVipKind) { return IsVip(ownVipKind); }
bool DiceAllowedInRoom(bool roomAllowsDice, uint16_t ownRole) {
  return roomAllowsDice || ownRole == 255;
}
bool MaySendLoudspeaker(uint16_t ownVipKind) { return IsVip(ownVipKind); }
bool MayExchangePoints(uint16_t ownVipKind) { return IsVip(ownVipKind); }
bool MayUseAutoReply(uint16_t ownVipKind) { return IsVip(ownVipKind); }
bool LoudspeakerOffersNoticeMenu(uint16_t ownRole) { return ownRole >= 236; }
bool MaySendSystemNotice(uint16_t ownRole) { return ownRole >= 235; }
bool MayOpenRoomSettings(uint16_t ownRole) { return ownRole >= 49; }
bool ShowsOwnerSettingButton(uint16_t ownRole) { return OneOf(ownRole, {49, 50, 235, 255}); }
bool MayDropFromMic(uint16_t ownRole) { return ownRole > 29; }
// An exact list, not a threshold: role 70 sees hidden users, while 100 and 200 do not.
bool MaySeeHiddenUsers(uint16_t ownRole) { return OneOf(ownRole, {70, 235, 255}); }
bool MayManagePrivateMic(int16_t ownPrivateMic) { return ownPrivateMic > 1; }

bool MayQueryUserDetail(uint16_t ownRole, uint16_t ownVipKind) {
  // The series test caps the second range, so kinds 1060 to 1099 pass and a kind such as 2010 does
  // not; above the series only 2025 is accepted.
  return ownRole >= 235 || ownVipKind == 2025 ||
         (ownVipKind >= 1060 && IsThousandSeriesVip(ownVipKind));
}

// Starts with every field open and closes some. Role 49 loses deputies 1 and 2 by the role test,
// while role 100 loses them with the password and the room name. The final step opens the master
// field for role 255 and restores nothing else, so VIP kind 1060 still narrows that role.
TRoomSettingsRights RoomSettingsRights(uint16_t ownVipKind, uint16_t ownRole) {
  TRoomSettingsRights may;
  may.Master = false;
  if (OneOf(ownVipKind, {1060, 1070}) || OneOf(ownRole, {100, 200})) {
    may.Deputy[0] = may.Deputy[1] = false;
    may.Password = may.RoomName = false;
  }
  if (ownRole < 50) may.Deputy[0] = may.Deputy[1] = false;
  if (ownRole == 255) may.Master = true;
  return may;
}

namespace {

void SetEnabled(TUserMenuState& s, std::initializer_list<MenuItem> items, bool enabled) {
  for (MenuItem item : items) s[item].Enabled = enabled;
}

// The twelve items only managers see.
constexpr MenuItem ManagerItems[] = {
    MenuItem::AddMic,           MenuItem::AddRoomManager, MenuItem::AddTmpManager,
    MenuItem::InquiryIP,        MenuItem::DropUser,       MenuItem::BlackUser,
    MenuItem::DropAndBlackUser, MenuItem::DropAndBlackIP, MenuItem::CancelPriMic,
    MenuItem::UserInfo,         MenuItem::BanChat,        MenuItem::AddVIPMic};

// Deputies are numbered from 1, and an empty slot reads as 0, so ownId must be a real, non-zero
// id.
bool IsRoomOwnerOrDeputy(uint32_t ownId, const TRoomInfo& room) {
  if (ownId == room.MasterID()) return true;
  for (int n = 1; n <= TRoomInfo::DeputyCount; ++n) {
    if (ownId == room.DeputyID(n)) return true;
  }
  return false;
}

}  // namespace

// Visible and Enabled are set separately, and an item can end up enabled yet hidden. The passes
// run from the target's state through the own row and the own role to the VIP kind and ownership;
// moving one changes who wins.
TUserMenuState UserMenuState(const TRoomSelfInfo& own, const TRoomInfo& room,
                             const TMenuTarget& target) {
  TUserMenuState s;
  const uint16_t role = own.Role();
  const uint16_t vip = own.VipKind();
  const bool series1000 = IsThousandSeriesVip(vip);

  for (MenuItem item : ManagerItems) s[item].Visible = IsManagerRank(role);
  for (auto& item : s.Items) item.Enabled = true;

  // A target above 29 leaves the caption at Keep, and the item is disabled below.
  if (target.Role == 29) {
    s.TmpManager = TmpManagerCaption::Cancel;
  } else if (target.Role < 29) {
    s.TmpManager = TmpManagerCaption::Appoint;
  }
  s[MenuItem::AddTmpManager].Enabled = target.Role <= 29;
  s.BanChatUnmutes = target.IsMuted;
  s.AddMicStops = target.MicState == 1;
  SetEnabled(s, {MenuItem::CancelPriMic, MenuItem::ReqMic}, target.MicState > 1);
  // Overrides the manager pass above: roles 29 to 234 see the other manager items but not this
  // one.
  s[MenuItem::UserInfo].Visible = role >= 235;

  // Over the own row everything is closed first and four items reopened. Three of those are
  // decided again just below, so only UserInfo keeps the value set here.
  if (target.UserID == own.UserID()) {
    for (auto& item : s.Items) item.Enabled = false;
    SetEnabled(s, {MenuItem::InquiryIP, MenuItem::UserInfo, MenuItem::Seal, MenuItem::ClearSeal},
               true);
  }
  // Exactly one of the two seal items is enabled: a negative image means no seal, while 0 already
  // counts as one.
  s[MenuItem::Seal].Enabled = target.SealImage < 0;
  s[MenuItem::ClearSeal].Enabled = target.SealImage >= 0;
  s[MenuItem::InquiryIP].Enabled = (vip >= 1070 && series1000) || role >= 50;

  // The three role passes only take items away, and they add up. Role 29 skips this one and so can
  // keep DropUser and BanChat; roles 30 to 48 lose just the third list; from 49 on none applies.
  if (role < 29) {
    SetEnabled(s,
               {MenuItem::AddMic, MenuItem::CancelPriMic, MenuItem::AddTmpManager,
                MenuItem::BanChat, MenuItem::DropUser, MenuItem::BlackUser,
                MenuItem::DropAndBlackUser, MenuItem::DropAndBlackIP, MenuItem::AddVIPMic},
               false);
  }
  if (role < 30) {
    SetEnabled(
        s,
        {MenuItem::AddMic, MenuItem::CancelPriMic, MenuItem::AddTmpManager, MenuItem::BlackUser,
         MenuItem::DropAndBlackUser, MenuItem::DropAndBlackIP, MenuItem::AddVIPMic},
        false);
  }
  if (role < 49) {
    SetEnabled(s,
               {MenuItem::CancelPriMic, MenuItem::BlackUser, MenuItem::DropAndBlackUser,
                MenuItem::DropAndBlackIP, MenuItem::AddVIPMic},
               false);
  }
  // Must follow the role passes, since it gives kinds 1060 to 1099 back what a low role has just
  // lost. Visibility is untouched, so below role 29 these items stay hidden.
  if (vip >= 1060 && series1000) SetEnabled(s, {MenuItem::CancelPriMic, MenuItem::AddVIPMic}, true);
  if (vip >= 1080 && series1000)
    SetEnabled(s, {MenuItem::BlackUser, MenuItem::DropAndBlackUser}, true);

  // Both items start closed, whatever the passes above left, and are reopened only by the
  // conditions that follow. AddRoomManager has three ways in; DropAndBlackIP has only the first.
  s[MenuItem::AddRoomManager].Enabled = false;
  s[MenuItem::DropAndBlackIP].Visible = false;
  // Roles are matched exactly, so a code between the listed ones, such as 236, does not qualify by
  // being higher.
  if (OneOf(role, {49, 50, 70, 80, 100, 200, 235, 255}) || vip == 1080 || vip == 1090) {
    s[MenuItem::AddRoomManager].Enabled = true;
    s[MenuItem::DropAndBlackIP].Visible = true;
    s[MenuItem::DropAndBlackIP].Enabled = true;
  }
  if (IsRoomOwnerOrDeputy(own.UserID(), room)) s[MenuItem::AddRoomManager].Enabled = true;
  // Kind 1070 gains AddRoomManager here but not DropAndBlackIP, which the list above grants to
  // 1080 and 1090.
  if (vip == 1070 || vip == 1080) s[MenuItem::AddRoomManager].Enabled = true;
  return s;
}

MicAction HostingAction(int16_t targetMicState) {
  return targetMicState == 1 ? MicAction::Drop : MicAction::Invite;
}

TmpManagerAction TmpManagerActionFor(uint16_t targetRole) {
  if (targetRole < 29) return TmpManagerAction::Add;
  if (targetRole == 29) return TmpManagerAction::Remove;
  return TmpManagerAction::None;
}

bool MayInviteToVipMic(int16_t targetMicState) { return targetMicState != 3; }

namespace {
struct TManageItem {
  TManageAction action;
  MenuItem item;
};
// Read in both directions by the two lookups below, so each action and each item may appear once
// only; a pair left out yields nullopt both ways.
constexpr TManageItem kManageItems[] = {
    {TManageAction::Kick, MenuItem::DropUser},
    {TManageAction::KickAndBlacklist, MenuItem::DropAndBlackUser},
    {TManageAction::KickAndBlockIp, MenuItem::DropAndBlackIP},
    {TManageAction::Blacklist, MenuItem::BlackUser},
};
}  // namespace

std::optional<TManageAction> ManageActionOf(MenuItem item) {
  for (const TManageItem& entry : kManageItems) {
    if (entry.item == item) return entry.action;
  }
  return std::nullopt;
}

std::optional<MenuItem> ManageItemOf(int32_t action) {
  for (const TManageItem& entry : kManageItems) {
    // The raw code is compared with each known action instead of being cast to the enum, so an
    // unknown number ends in nullopt.
    if (CodeOf(entry.action) == action) return entry.item;
  }
  return std::nullopt;
}

// Strictly greater, so equals cannot manage each other: 50 against 50 is refused, 50 against 49
// passes.
bool OutranksForManaging(uint16_t ownRole, uint16_t targetRole) { return ownRole > targetRole; }

bool MaySeeUser(bool targetHidden, uint16_t ownRole) {
  return !targetHidden || MaySeeHiddenUsers(ownRole);
}

bool MayQueueForPublicMic(bool roomFreePublicMic, uint16_t ownRole) {
  return roomFreePublicMic || IsManagerRank(ownRole);
}

bool MayTakePrivateMic(bool roomFreePrivateMic, uint16_t ownRole, uint16_t ownVipKind) {
  return roomFreePrivateMic || IsVip(ownVipKind) || IsManagerRank(ownRole);
}

// Only the viewer's VIP kind counts, not the role, so a manager without a kind of 1010 or more
// gets VipOnly on a VIP microphone. Any kind outside the three private ones gives NotPrivate.
PrivateViewing PrivateViewingFor(int16_t ownerMicKind, uint16_t viewerVipKind) {
  switch (ownerMicKind) {
    case mickind::kPrivateAll:
      return PrivateViewing::Admit;
    case mickind::kPrivateVip:
      return IsVip(viewerVipKind) ? PrivateViewing::Admit : PrivateViewing::VipOnly;
    case mickind::kPrivateConsent:
      return PrivateViewing::AskOwner;
    default:
      return PrivateViewing::NotPrivate;
  }
}

}  // namespace rights
