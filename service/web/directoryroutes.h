#pragma once
// The lobby's room directory on the web port:
//
//   directory.json          response({"total": ..., "area": [...]}) with the
//                           users online now in every area
//   area.html?id=N          an area's page: its rooms as room links
//
// The areas are the lobby page's groups of rooms: the open rooms and the
// rooms with a password. Counts come from the rooms module at each request.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <httplib.h>

#include "service/store/store.h"
#include "service/store/webqueries.h"

namespace web {

struct DirectoryArea {
  int id = 0;
  std::string name;
  int picture = 0;  // the client's directory picture number, from 1
  std::vector<RoomListing> rooms;
  int online = 0;
};

// The areas of these rooms, each with its online sum.
std::vector<DirectoryArea> DirectoryAreas(const std::vector<RoomListing>& rooms,
                                          const std::function<int(int64_t)>& onlineCount);

// The directory document; pageBase: the address area pages are found under.
std::string DirectoryDocument(const std::vector<DirectoryArea>& areas, const std::string& pageBase);

struct DirectoryRoutesOptions {
  std::string pageFolder = "/mini/";
  std::string roomServerAddress = "127.0.0.1";
  std::function<int(int64_t room)> onlineCount;
};

void AddDirectoryRoutes(httplib::Server& server, Store& store, DirectoryRoutesOptions options);

}  // namespace web
