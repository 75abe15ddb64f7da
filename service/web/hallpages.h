#pragma once
// The lobby page shown in the lobby window's centre after login and the
// room search page: rooms as room links, grouped, with their online counts.

#include <cstdint>
#include <string>
#include <vector>

#include "service/store/webqueries.h"

namespace web {

// The signed-in user the page is made for.
struct HallViewer {
  int64_t number = 0;
  std::string nickname;
  std::string key;  // the password digest the page was opened with
  bool mayEnterHidden = false;
};

struct RoomRow {
  RoomListing room;
  int online = 0;
};

struct HallLayout {
  std::string serverAddress;  // the room server address the links carry
  std::string searchPage;     // relative address of the search page
  std::string hallPage;       // relative address of the lobby page
};

std::string HallPageHtml(const HallViewer& viewer, const std::vector<RoomRow>& favourites,
                         const std::vector<RoomRow>& rooms, const HallLayout& layout);

// `text` is what was searched for, shown back to the user.
std::string SearchPageHtml(const HallViewer& viewer, const std::string& text,
                           const std::vector<RoomRow>& found, const HallLayout& layout);

// A search whose text cannot be searched for: the reason, and the form.
std::string SearchRefusedHtml(const HallViewer& viewer, const std::string& reason,
                              const HallLayout& layout);

// Shown for a user number and key that do not sign anyone in.
std::string SignInPageHtml();

}  // namespace web
