/*
 * Builds the lobby, search and sign-in pages from rows the caller has already looked up. The page
 * functions put a heading and the search form first, then room tables made line by line. The
 * viewer runs through nearly all the helpers: its number and key are carried into the next
 * request, and its mayEnterHidden decides whether tables get a fourth column. The layout supplies
 * the addresses.
 */
#include "service/web/hallpages.h"

#include "service/web/htmlpage.h"
#include "service/web/roomlink.h"

namespace web {

namespace {

// Escapes the address but not `text`, which is taken as HTML; a caller showing a room name must
// escape it first.
std::string Link(const std::string& address, const std::string& text) {
  return "<a href=\"" + HtmlEscape(address) + "\">" + text + "</a>";
}

// The hidden-entry cell depends on the same flag as the header cell in RoomTable; the two must
// change together or the columns no longer line up. A closed room keeps its link and only gains a
// tag.
std::string RoomLine(const RoomRow& row, const HallViewer& viewer, const HallLayout& layout) {
  const RoomListing& room = row.room;
  std::string name =
      Link(RoomLinkAddress(room, layout.serverAddress, Entry::Ordinary), HtmlEscape(room.name));
  if (room.hasPassword) name += "<span class=\"tag\">密码</span>";
  if (room.closed) name += "<span class=\"tag closed\">已关闭</span>";
  std::string line = "<tr><td>" + std::to_string(room.number) + "</td><td>" + name +
                     "</td><td><span class=\"online\">" + std::to_string(row.online) +
                     "</span> 人</td>";
  if (viewer.mayEnterHidden)
    line += "<td>" + Link(RoomLinkAddress(room, layout.serverAddress, Entry::Hidden), "隐身进入") +
            "</td>";
  return line + "</tr>\n";
}

std::string RoomTable(const std::vector<RoomRow>& rows, const HallViewer& viewer,
                      const HallLayout& layout) {
  std::string table =
      "<table class=\"rooms\">\n<tr><th class=\"number\">房间号</th><th>房间名称</th>"
      "<th class=\"online\">在线人数</th>";
  if (viewer.mayEnterHidden) table += "<th class=\"hidden\">隐身</th>";
  table += "</tr>\n";
  for (const RoomRow& row : rows) table += RoomLine(row, viewer, layout);
  return table + "</table>\n";
}

// An empty group vanishes, heading included, so the lobby shows no "（0）" titles. The title is
// written unescaped and must be a literal.
std::string Group(const std::string& title, const std::vector<RoomRow>& rows,
                  const HallViewer& viewer, const HallLayout& layout) {
  if (rows.empty()) return {};
  return "<h2>" + title + "（" + std::to_string(rows.size()) + "）</h2>\n" +
         RoomTable(rows, viewer, layout);
}

// A GET form replaces any query in its action address with its own fields, so the user number and
// key travel as hidden inputs rather than in searchPage.
std::string SearchForm(const HallViewer& viewer, const std::string& text,
                       const HallLayout& layout) {
  return "<form class=\"search\" method=\"get\" action=\"" + HtmlEscape(layout.searchPage) +
         "\">\n<input type=\"text\" name=\"text\" maxlength=\"20\" value=\"" + HtmlEscape(text) +
         "\" placeholder=\"房间号 / 名称\">\n<input type=\"hidden\" name=\"user\" value=\"" +
         std::to_string(viewer.number) + "\">\n<input type=\"hidden\" name=\"key\" value=\"" +
         HtmlEscape(viewer.key) + "\">\n<input type=\"submit\" value=\"搜索房间\">\n</form>\n";
}

// Returns the raw address with a plain &; Link escapes it when writing the href, so escaping here
// would do it twice.
std::string HallAddress(const HallViewer& viewer, const HallLayout& layout) {
  return layout.hallPage + "?user=" + std::to_string(viewer.number) + "&key=" + viewer.key;
}

}  // namespace

std::string HallPageHtml(const HallViewer& viewer, const std::vector<RoomRow>& favourites,
                         const std::vector<RoomRow>& rooms, const HallLayout& layout) {
  std::vector<RoomRow> open;
  std::vector<RoomRow> locked;
  // Splits by password while keeping the given order. Favourites are a separate list and are not
  // removed from `rooms`, so a room in both is shown in both groups.
  for (const RoomRow& row : rooms) (row.room.hasPassword ? locked : open).push_back(row);
  std::string body = "<h1>欢迎您，" + HtmlEscape(viewer.nickname) + "（" +
                     std::to_string(viewer.number) + "）</h1>\n" + SearchForm(viewer, {}, layout) +
                     "<p class=\"note\">点击房间名称进入房间；密码房间需要输入房间密码。</p>\n";
  body += Group("我的收藏", favourites, viewer, layout);
  body += Group("公开房间", open, viewer, layout);
  body += Group("密码房间", locked, viewer, layout);
  // Tests `rooms` alone; favourites have no say in whether this note appears.
  if (rooms.empty()) body += "<p class=\"note\">暂时没有房间。</p>\n";
  return HtmlPage("Velora 大厅", body);
}

std::string SearchPageHtml(const HallViewer& viewer, const std::string& text,
                           const std::vector<RoomRow>& found, const HallLayout& layout) {
  std::string body = "<h1>搜索房间</h1>\n" + SearchForm(viewer, text, layout);
  // The no-match note and the table exclude each other, so RoomTable is not called here with an
  // empty list.
  if (found.empty()) {
    body += "<p class=\"note\">没有找到与“" + HtmlEscape(text) + "”相符的房间。</p>\n";
  } else {
    body += "<h2>与“" + HtmlEscape(text) + "”相符的房间（" + std::to_string(found.size()) +
            "）</h2>\n" + RoomTable(found, viewer, layout);
  }
  body += "<p>" + Link(HallAddress(viewer, layout), "返回大厅") + "</p>\n";
  return HtmlPage("搜索房间", body);
}

// The refused text is not put back into the form, unlike on the result page; only the reason tells
// the user what happened.
std::string SearchRefusedHtml(const HallViewer& viewer, const std::string& reason,
                              const HallLayout& layout) {
  std::string body = "<h1>搜索房间</h1>\n" + SearchForm(viewer, {}, layout) +
                     "<p class=\"error\">" + HtmlEscape(reason) + "</p>\n<p>" +
                     Link(HallAddress(viewer, layout), "返回大厅") + "</p>\n";
  return HtmlPage("搜索房间", body);
}

// Takes no viewer, as nobody is signed in, and so offers neither the search form nor a link back.
std::string SignInPageHtml() {
  return HtmlPage("请先登录",
                  "<h1>请先登录</h1>\n<p>您的登录信息无效或已过期，请重新登录后再打开大厅。</p>\n");
}

}  // namespace web
