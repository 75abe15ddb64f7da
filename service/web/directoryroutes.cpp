/*
 * Serves the room directory in two forms, a wrapped JSON document and an HTML page for one area.
 * Both routes start alike: they read the listed rooms from the store, and DirectoryAreas sorts
 * them into the fixed kinds and sums their users. Nothing is cached between requests, so both
 * depend on the store and the onlineCount callback staying usable as long as the server runs.
 */
#include "service/web/directoryroutes.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "service/web/accountpages.h"
#include "service/web/htmlpage.h"
#include "service/web/roomlink.h"
#include "service/web/webinput.h"

namespace web {

namespace {

struct AreaKind {
  int id;
  const char* name;
  bool hasPassword;
};
// The id is also the picture number and the value of area.html?id=N, so changing one changes all
// three. The two hasPassword values cover each room exactly once.
constexpr AreaKind kAreas[] = {{1, "公开房间", false}, {2, "密码房间", true}};

// A missing callback counts as 0, since calling an empty std::function throws. Negative counts are
// raised to 0 so they can't lower an area's sum.
int OnlineOf(const std::function<int(int64_t)>& onlineCount, int64_t room) {
  return onlineCount ? std::max(0, onlineCount(room)) : 0;
}

// "host" or "host:port" of the request, when it is plainly one; the area
// links are absolute because the lobby opens them as they are.
bool IsPlainHost(const std::string& host) {
  // all_of is true for an empty range, so an empty Host needs its own test.
  if (host.empty() || host.size() > 255) return false;
  return std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

// Asks for each room's count again instead of using area.online, so the figures can differ from
// the sum taken a moment earlier.
std::string AreaPageHtml(const DirectoryArea& area, const std::function<int(int64_t)>& onlineCount,
                         const std::string& serverAddress) {
  std::string body = "<h1>" + HtmlEscape(area.name) + "</h1>\n<table class=\"rooms\">\n" +
                     "<tr><th class=\"number\">房间号</th><th>房间名称</th>"
                     "<th class=\"online\">在线人数</th></tr>\n";
  for (const RoomListing& room : area.rooms) {
    body += "<tr><td>" + std::to_string(room.number) + "</td><td><a href=\"" +
            HtmlEscape(RoomLinkAddress(room, serverAddress, Entry::Ordinary)) + "\">" +
            HtmlEscape(room.name) + "</a></td><td><span class=\"online\">" +
            std::to_string(OnlineOf(onlineCount, room.number)) + "</span> 人</td></tr>\n";
  }
  return HtmlPage(area.name, body + "</table>\n");
}

}  // namespace

// An area without rooms is still returned, with online 0, and the rooms keep their given order
// within each area.
std::vector<DirectoryArea> DirectoryAreas(const std::vector<RoomListing>& rooms,
                                          const std::function<int(int64_t)>& onlineCount) {
  std::vector<DirectoryArea> areas;
  for (const AreaKind& kind : kAreas) {
    DirectoryArea area{kind.id, kind.name, kind.id, {}, 0};
    for (const RoomListing& room : rooms) {
      if (room.hasPassword != kind.hasPassword) continue;
      area.rooms.push_back(room);
      area.online += OnlineOf(onlineCount, room.number);
    }
    areas.push_back(std::move(area));
  }
  return areas;
}

// With pageBase "/mini/" and one area of id 2 with 3 users online, the entry's url is
// "/mini/area.html?id=2" and total is 3. The result is a call, response(...), not bare JSON.
std::string DirectoryDocument(const std::vector<DirectoryArea>& areas,
                              const std::string& pageBase) {
  nlohmann::json list = nlohmann::json::array();
  int total = 0;
  for (const DirectoryArea& area : areas) {
    total += area.online;
    list.push_back({{"%itemid%", area.id},
                    {"%name%", area.name},
                    {"%kindid%", 0},
                    {"%imgid%", area.picture},
                    {"%count%", area.online},
                    {"%url%", pageBase + "area.html?id=" + std::to_string(area.id)}});
  }
  const nlohmann::json document = {{"total", total}, {"area", list}};
  return "response(" + document.dump() + ")";
}

// The handlers copy the options but hold the store by reference, so the store must outlive the
// server's use of them.
void AddDirectoryRoutes(httplib::Server& server, Store& store, DirectoryRoutesOptions options) {
  const std::string folder = options.pageFolder;
  server.Get(folder + "directory.json", [&store, options, folder](const httplib::Request& request,
                                                                  httplib::Response& response) {
    const std::string host = request.get_header_value("Host");
    const std::string base = IsPlainHost(host) ? "http://" + host + folder : folder;
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_content(
        DirectoryDocument(DirectoryAreas(webqueries::ListedRooms(store), options.onlineCount),
                          base),
        "text/plain; charset=utf-8");
  });
  server.Get(folder + "area.html", [&store, options](const httplib::Request& request,
                                                     httplib::Response& response) {
    const std::optional<int64_t> id =
        ParseNumber(request.has_param("id") ? request.get_param_value("id") : "", 1000);
    const auto areas = DirectoryAreas(webqueries::ListedRooms(store), options.onlineCount);
    // An id that did not parse matches no area, so it ends in the same 404 as an unknown number.
    const auto area = std::find_if(areas.begin(), areas.end(),
                                   [&id](const DirectoryArea& a) { return id && a.id == *id; });
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    // Blocks scripts, images and other loads; inline style must stay allowed because HtmlPage puts
    // its style sheet inside the document.
    response.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    if (area == areas.end()) {
      response.status = 404;
      response.set_content(ProblemPageHtml("页面不存在", "您要打开的页面不存在。"),
                           kHtmlContentType);
      return;
    }
    response.set_content(AreaPageHtml(*area, options.onlineCount, options.roomServerAddress),
                         kHtmlContentType);
  });
}

}  // namespace web
