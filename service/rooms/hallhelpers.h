#pragma once
// Small helpers the room hall's files share.

#include <cstdint>
#include <string>

#include "media/mickind.h"
#include "room/roomrecords.h"
#include "service/store/roomrecord.h"

namespace rooms::hall {

inline constexpr char kModule[] = "rooms";
inline constexpr uint32_t kOneDayMs = 86400000;

inline bool IsPublicMic(int state) { return state == mickind::kPublic; }
inline bool IsPrivateMic(int state) { return mickind::IsPrivate(state); }

// The slot value of a private microphone's video notices: the window's
// place with this bit set, so one field tells the two kinds apart.
inline constexpr uint16_t kPrivateVideoSlot = 0x8000;

// The room's switches as the rights rules read them.
TRoomInfo InfoOf(const RoomRecord& record);

std::string Trimmed(const std::string& text);

}  // namespace rooms::hall
