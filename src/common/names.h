#pragma once
// Display names of the codes the lobby server, the bank server and the room
// engine send for a user: room role, VIP kind, gift-star kind and
// microphone kind, and the one-line title built from them.

#include <QString>
#include <cstdint>

// Each gives an empty text for a code it does not know.
QString RoleName(uint8_t role);
QString VipKindName(uint16_t vipKind);
QString StarKindName(uint16_t starKind);

// Every code that is no microphone kind (0 included) reads "not on a
// microphone".
QString MicKindName(int32_t kind);

// The title shown in hints, the lobby and the user search: the VIP kind
// name (the role's name for owners and the city couple, or when the VIP
// kind has none), followed by the star name in brackets when there is one.
QString UserTitle(uint8_t role, uint16_t vipKind, uint16_t starKind);

// The users whose rights go beyond the ordinary VIP kinds.
bool IsPremiumUser(uint8_t role, uint16_t vipKind);
