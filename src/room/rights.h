#pragma once
// The own user's rights in a room, decided from the own record, the room's
// settings and, for the user menu, the target user. Pure functions without
// widgets or engine so that the client and the service decide alike. The
// client's checks are the user's convenience; the service checks again.

#include <cstdint>
#include <optional>

#include "common/chatlimits.h"
#include "room/clientengine.h"
#include "room/roomrecords.h"

namespace rights {

// Terms of the rules.
bool IsVip(uint16_t vipKind);                // VIP kind above 1009
bool IsManagerRank(uint16_t role);           // temporary manager (29) and above
bool IsThousandSeriesVip(uint16_t vipKind);  // kinds 1000 to 1099

constexpr uint32_t GuestWaitMs = 10000;
constexpr uint32_t SendSpacingMs = 300;
constexpr uint32_t ShakeSpacingMs = 10000;
constexpr int ChatMaxLength = kChatMaxLength;

// Sending a chat line, checked in this order.
enum class SendRefusal { None, Muted, GuestWaiting, TooFast, TooLong };
SendRefusal CheckSendChat(bool ownMuted, uint16_t ownRole, uint32_t msSinceEntered,
                          uint32_t msSinceLastSend, int inputLength, int maxLength);

// Whether the room lets the line through (role 255 passes every switch).
bool ChatAllowed(bool whisper, const TRoomInfo& room, uint16_t ownRole);

enum class ShakeRefusal { None, NoRight, NoTarget, TooOften };
ShakeRefusal CheckShake(uint16_t ownRole, int64_t targetId, uint32_t msSinceLastShake);

// A member emotion may be sent by VIPs; free emotions (mark "1") by anyone.
bool MayInsertEmotion(uint16_t ownRole, uint16_t ownVipKind, bool freeEmotion);

enum class NoticeRefusal { None, NoRight, NotAllowed };
NoticeRefusal CheckRoomNotice(uint16_t ownRole, const TRoomInfo& room);

bool MayPlayDice(uint16_t ownVipKind);
// A room that does not allow dice still lets role 255 play.
bool DiceAllowedInRoom(bool roomAllowsDice, uint16_t ownRole);
bool MaySendLoudspeaker(uint16_t ownVipKind);
bool MayExchangePoints(uint16_t ownVipKind);
bool MayUseAutoReply(uint16_t ownVipKind);
// Roles above 235 get the notice menu from the loudspeaker button.
bool LoudspeakerOffersNoticeMenu(uint16_t ownRole);
bool MaySendSystemNotice(uint16_t ownRole);
bool MayOpenRoomSettings(uint16_t ownRole);
bool ShowsOwnerSettingButton(uint16_t ownRole);
bool MayDropFromMic(uint16_t ownRole);
bool MaySeeHiddenUsers(uint16_t ownRole);
bool MayManagePrivateMic(int16_t ownPrivateMic);
bool MayQueryUserDetail(uint16_t ownRole, uint16_t ownVipKind);

// Which fields of the room settings the own user may change, as the
// settings form narrows them (each a button and its edit). Deputies 3 and
// 4, the gift speed, the switches and the texts are left to everyone who
// may open the form.
struct TRoomSettingsRights {
  bool Master = true;  // the agent number
  bool Deputy[TRoomInfo::DeputyCount] = {true, true, true, true};
  bool Password = true;
  bool RoomName = true;

  bool operator==(const TRoomSettingsRights&) const = default;
};
TRoomSettingsRights RoomSettingsRights(uint16_t ownVipKind, uint16_t ownRole);

// What the user menu needs to know of the row it opens over.
struct TMenuTarget {
  uint32_t UserID = 0;
  uint16_t Role = 0;
  int16_t MicState = 0;
  bool IsMuted = false;
  int32_t SealImage = -1;
};

// The items of the user menu, in the order the menu state keeps them.
enum class MenuItem {
  AddMic,
  AddRoomManager,
  AddTmpManager,
  InquiryIP,
  DropUser,
  BlackUser,
  DropAndBlackUser,
  DropAndBlackIP,
  CancelPriMic,
  UserInfo,
  BanChat,
  AddVIPMic,
  SelectGiveUser,
  GiftAttachMessage,
  Seal,
  ClearSeal,
  SelectToChat,
  ReqMic,
  Count
};
constexpr int MenuItemCount = static_cast<int>(MenuItem::Count);

// Captions that depend on the target; Keep leaves the last one.
enum class TmpManagerCaption { Keep, Appoint, Cancel };

struct TMenuItemState {
  bool Visible = true;
  bool Enabled = true;
};

struct TUserMenuState {
  TMenuItemState Items[MenuItemCount];
  TmpManagerCaption TmpManager = TmpManagerCaption::Keep;
  bool BanChatUnmutes = false;  // caption "unmute" instead of "mute"
  bool AddMicStops = false;     // caption "stop hosting" instead of "invite"

  TMenuItemState& operator[](MenuItem item) { return Items[static_cast<int>(item)]; }
  const TMenuItemState& operator[](MenuItem item) const { return Items[static_cast<int>(item)]; }
};

// The menu over `target`, from the own record and the room's owners.
TUserMenuState UserMenuState(const TRoomSelfInfo& own, const TRoomInfo& room,
                             const TMenuTarget& target);

// The engine operation behind the items whose command depends on the target.
enum class MicAction { Invite, Drop };
MicAction HostingAction(int16_t targetMicState);
enum class TmpManagerAction { None, Add, Remove };
TmpManagerAction TmpManagerActionFor(uint16_t targetRole);
bool MayInviteToVipMic(int16_t targetMicState);

// The managing action behind each of the four managing items of the user
// menu, and back: the menu sends the action, the service checks the
// item's rights for it. None for other items and for unknown codes.
std::optional<TManageAction> ManageActionOf(MenuItem item);
std::optional<MenuItem> ManageItemOf(int32_t action);

// Rank: the role codes in their order, the site master (255) highest. A
// managing action (kick, black list, address block, mute, drop from a
// microphone, manager changes) is taken only against a user of lower
// rank, so nobody below the room owner or the site master can remove them.
// The service's protection; the user menu keeps its own rules.
bool OutranksForManaging(uint16_t ownRole, uint16_t targetRole);

// A hidden user is seen, with its streams and its news, only by those who
// may see hidden users; anyone else is seen by all.
bool MaySeeUser(bool targetHidden, uint16_t ownRole);

// The public microphone's queue: a room that does not let everyone queue
// still lets managers.
bool MayQueueForPublicMic(bool roomFreePublicMic, uint16_t ownRole);

// Private microphones (kinds 2 to 4). A room that does not let everyone
// take one still lets VIP users and managers.
bool MayTakePrivateMic(bool roomFreePrivateMic, uint16_t ownRole, uint16_t ownVipKind);

// What asking to watch a microphone of the owner's kind leads to: kind 2
// admits anyone, kind 3 VIP users only, kind 4 asks the owner first.
enum class PrivateViewing { NotPrivate, Admit, VipOnly, AskOwner };
PrivateViewing PrivateViewingFor(int16_t ownerMicKind, uint16_t viewerVipKind);

}  // namespace rights
