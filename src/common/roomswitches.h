#pragma once
// The room's switches: the on/off settings an owner sets in the room
// settings form and every room window obeys. They pass through every layer -
// the store's rooms table, the room protocol's RoomSettings, the engine's
// TRoomInfo, the settings form's check boxes - and each layer reads the one
// list below, so a switch is added by adding its row (and, because they are
// schemas, its field in room.proto's RoomSettings and a store migration for
// its column).
//
// A row is X(Name, key, byDefault, checkBox, boxInverted):
//   Name         the switch: RoomSwitch::Name, Name() and SetName() of
//                RoomSwitches and TRoomInfo
//   key          the store's column and the RoomSettings field
//   byDefault    its value in a new room
//   checkBox     the room settings form's check box
//   boxInverted  the box shows the opposite (the "屏蔽" boxes)
// TRoomInfo keeps them one byte each from offset 121, in row order.

#include <array>
#include <cstddef>

#define VELORA_ROOM_SWITCHES(X)                                             \
  X(AllowDice, allow_dice, true, "chkBet", false)                           \
  X(FreePublicMic, free_public_mic, true, "chkFreeAddPubMic", false)        \
  X(FreePrivateMic, free_private_mic, true, "chkFreeAddPriMic", false)      \
  X(RoomClosed, room_closed, false, "chkCloseRoom", false)                  \
  X(AllowColorWord, allow_color_word, true, "chkSendColorWord", false)      \
  X(AllowPublicChat, allow_public_chat, true, "chkDisablePubChat", true)    \
  X(AllowPrivateChat, allow_private_chat, true, "chkDisablePriChat", true)  \
  X(AllowRoomNotice, allow_room_notice, true, "chkDisableRoomNotice", true) \
  X(ShowEnterLeave, show_enter_leave, true, "chkDisableEnterInfo", true)

enum class RoomSwitch : int {
#define VELORA_SWITCH_ENUM(Name, key, byDefault, checkBox, boxInverted) Name,
  VELORA_ROOM_SWITCHES(VELORA_SWITCH_ENUM)
#undef VELORA_SWITCH_ENUM
};

// One switch as the layers that name it by text or loop over it read it.
struct RoomSwitchRow {
  RoomSwitch id;
  const char* key;
  bool byDefault;
  const char* checkBox;
  bool boxInverted;
};

inline constexpr RoomSwitchRow kRoomSwitchRows[] = {
#define VELORA_SWITCH_ROW(Name, key, byDefault, checkBox, boxInverted) \
  {RoomSwitch::Name, #key, byDefault, checkBox, boxInverted},
    VELORA_ROOM_SWITCHES(VELORA_SWITCH_ROW)
#undef VELORA_SWITCH_ROW
};

inline constexpr std::size_t kRoomSwitchCount = std::size(kRoomSwitchRows);

// Declares Name() and SetName(bool) for every switch over the class's own
// Switch(RoomSwitch) and SetSwitch(RoomSwitch, bool).
#define VELORA_SWITCH_ACCESSORS(Name, key, byDefault, checkBox, boxInverted) \
  bool Name() const { return Switch(RoomSwitch::Name); }                     \
  void Set##Name(bool on) { SetSwitch(RoomSwitch::Name, on); }

// A room's switches as a value, each at its default until set.
class RoomSwitches {
 public:
  constexpr RoomSwitches() {
    for (std::size_t i = 0; i < kRoomSwitchCount; ++i) FOn[i] = kRoomSwitchRows[i].byDefault;
  }

  constexpr bool Switch(RoomSwitch which) const { return FOn[static_cast<std::size_t>(which)]; }
  constexpr void SetSwitch(RoomSwitch which, bool on) { FOn[static_cast<std::size_t>(which)] = on; }
  VELORA_ROOM_SWITCHES(VELORA_SWITCH_ACCESSORS)

  bool operator==(const RoomSwitches&) const = default;

 private:
  std::array<bool, kRoomSwitchCount> FOn{};
};
