#pragma once
// The room's switches in the room protocol's RoomSettings, one field each,
// named by the key column of common/roomswitches.h.

#include "common/roomswitches.h"
#include "room.pb.h"

inline RoomSwitches SwitchesOf(const velora::room::RoomSettings& settings) {
  RoomSwitches switches;
#define VELORA_SWITCH_READ(Name, key, byDefault, checkBox, boxInverted) \
  switches.SetSwitch(RoomSwitch::Name, settings.key());
  VELORA_ROOM_SWITCHES(VELORA_SWITCH_READ)
#undef VELORA_SWITCH_READ
  return switches;
}

inline void WriteSwitches(const RoomSwitches& switches, velora::room::RoomSettings& settings) {
#define VELORA_SWITCH_WRITE(Name, key, byDefault, checkBox, boxInverted) \
  settings.set_##key(switches.Switch(RoomSwitch::Name));
  VELORA_ROOM_SWITCHES(VELORA_SWITCH_WRITE)
#undef VELORA_SWITCH_WRITE
}
