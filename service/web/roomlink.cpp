/*
 * Builds the text of a room link from a room's listing.
 */
#include "service/web/roomlink.h"

namespace web {

std::string RoomLinkAddress(const RoomListing& room, const std::string& serverAddress,
                            Entry entry) {
  // Room 1001 on "host", port 8000, with a password, entered hidden: "room:1001,host,8000,1,1".
  std::string address = "room:" + std::to_string(room.number) + "," + serverAddress + "," +
                        std::to_string(room.serverPort) + "," + (room.hasPassword ? "1" : "0");
  if (entry == Entry::Hidden) address += ",1";
  return address;
}

}  // namespace web
