#pragma once
// The address of a room link in the service's pages, as the lobby window
// reads it:
//
//   room:<number>,<server address>,<port>,<password flag>[,<hidden flag>]
//
// The ordinary link leaves the hidden flag out, so the client itself asks
// the users who may enter hidden; the hidden link sets it to 1 and enters
// without asking.

#include <string>

#include "service/store/webqueries.h"

namespace web {

enum class Entry { Ordinary, Hidden };

std::string RoomLinkAddress(const RoomListing& room, const std::string& serverAddress, Entry entry);

}  // namespace web
