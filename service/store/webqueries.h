#pragma once
// The store's queries for the service's web pages: the rooms a page lists
// and the rooms a search finds. Read-only; every value from a page reaches
// SQL as a bound parameter.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "service/store/store.h"

// What a page shows of a room: never its password, only whether it has one.
struct RoomListing {
  int64_t number = 0;
  std::string name;
  bool hasPassword = false;
  bool closed = false;
  int serverPort = 10086;
};

namespace webqueries {

// Every room, by number.
std::vector<RoomListing> ListedRooms(Store& store);
// The account's favourite rooms that still exist, in the order added.
std::vector<RoomListing> FavouriteRooms(Store& store, int64_t account);
// Rooms whose name holds the text (ASCII letters without regard to case) or
// whose number holds it as digits, by number, at most `limit` of them. An
// empty text finds nothing.
std::vector<RoomListing> SearchRooms(Store& store, const std::string& text, size_t limit);

}  // namespace webqueries
