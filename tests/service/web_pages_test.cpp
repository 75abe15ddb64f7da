// The lobby page, the room search and the login banner over HTTP: who may
// see them, the room links the lobby window follows, and hostile input.

#include <QRegularExpression>
#include <algorithm>

#include "tests/service/web_fixture.h"

namespace {

// The pages take the digest of this password as the key, not the password itself.
constexpr char kAliceKeyPassword[] = "alice123";
constexpr int64_t kAlice = 10005;
constexpr int64_t kAdmin = 10000;  // may enter rooms hidden

// The room numbers of the links, in page order.
std::vector<int64_t> LinkedRooms(const std::string& html) {
  std::vector<int64_t> rooms;
  for (const std::string& link : RoomLinks(html))
    rooms.push_back(std::stoll(link.substr(5, link.find(',') - 5)));
  return rooms;
}

// The table row of a room on the page.
std::string RowOf(const std::string& html, int64_t room) {
  // The lazy match stops at the first closing tag, so the next row is not swallowed. The dot does
  // not match a line break, so a row must stand on one line; without a match the result is empty.
  const QRegularExpression pattern(QStringLiteral("<tr><td>%1</td>.*?</tr>").arg(room));
  return pattern.match(QString::fromStdString(html)).captured(0).toStdString();
}

// Only the text is encoded. The key goes in as it is and must already be fit for a query.
std::string SearchPath(const std::string& text, int64_t user, const std::string& key) {
  return "/mini/search.html?text=" + QueryValue(text) + "&user=" + std::to_string(user) +
         "&key=" + key;
}

}  // namespace

TEST_F(WebFixture, LobbyPageListsTheRoomsAsLinksWithPasswordFlagServerAndPort) {
  web::WebOptions options;
  options.roomServerAddress = "10.1.2.3";
  StartWeb(options);
  const auto reply = Get(HallPath(kAlice, Digest(kAliceKeyPassword)));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(reply->get_header_value("Cache-Control"), "no-store");
  EXPECT_NE(reply->body.find("欢迎您，爱丽丝（10005）"), std::string::npos);
  // Open rooms first, then the password room; four fields each, so the
  // client asks privileged users about hidden entry itself.
  EXPECT_EQ(RoomLinks(reply->body),
            (std::vector<std::string>{"room:1001,10.1.2.3,10086,0", "room:1003,10.1.2.3,10086,0",
                                      "room:1002,10.1.2.3,10086,1"}));
  EXPECT_NE(reply->body.find("<h2>密码房间（1）</h2>"), std::string::npos);
  EXPECT_NE(RowOf(reply->body, 1002).find("密码房间"), std::string::npos);
  // Alice may not enter hidden, so the label of the hidden entry link must be absent.
  EXPECT_EQ(reply->body.find("隐身进入"), std::string::npos);
}

TEST_F(WebFixture, UsersWhoMayEnterHiddenGetAHiddenEntryLinkBesideEachRoom) {
  StartWeb();
  const auto reply = Get(HallPath(kAdmin, Digest("admin123")));
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200);
  const std::string row = RowOf(reply->body, 1002);
  EXPECT_EQ(RoomLinks(row), (std::vector<std::string>{"room:1002,127.0.0.1,10086,1",
                                                      "room:1002,127.0.0.1,10086,1,1"}));
  EXPECT_NE(row.find("隐身进入"), std::string::npos);
}

TEST_F(WebFixture, LobbyPageShowsOnlineCountsAndTheUsersFavouritesFirst) {
  web::WebOptions options;
  // Room 1003 reports -5 to show that the page raises a negative count to 0.
  options.onlineCount = [](int64_t room) { return room == 1001 ? 7 : (room == 1003 ? -5 : 0); };
  StartWeb(options);
  // Added while the service is running: the page must show what the store holds at the time of the
  // request.
  FStore->AddFavourite(kAlice, 1003);
  const auto reply = Get(HallPath(kAlice, Digest(kAliceKeyPassword)));
  ASSERT_TRUE(reply);
  EXPECT_NE(RowOf(reply->body, 1001).find(">7</span> 人"), std::string::npos);
  EXPECT_NE(RowOf(reply->body, 1003).find(">0</span> 人"), std::string::npos);  // never negative
  EXPECT_NE(reply->body.find("<h2>我的收藏（1）</h2>"), std::string::npos);
  // The favourite 1003 is linked twice, first under the favourites and again in its place among
  // the open rooms, before the password room.
  EXPECT_EQ(LinkedRooms(reply->body), (std::vector<int64_t>{1003, 1001, 1003, 1002}));
}

// Sends every bad pair to both the lobby and the search page, and expects the same 403 page, with
// neither a room link nor a greeting in it.
TEST_F(WebFixture, ANumberAndKeyThatDoNotSignInGetThePleaseLogInPageAndNoRooms) {
  StartWeb();
  const std::string alice = Digest(kAliceKeyPassword);
  std::string upper = alice;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  // Besides wrong pairs there are missing and empty fields, numbers with a sign, a trailing letter
  // or too many digits, and keys cut to 31 characters or made longer. The key of 5000 characters
  // must also end in 403, not in a refusal of the address length.
  const std::vector<std::string> queries = {
      "user=10005&key=" + Digest("wrong"),
      "user=10006&key=" + alice,                // another user's number with alice's key
      "user=10009&key=" + Digest("locked123"),  // locked account
      "user=10005",
      "key=" + alice,
      "user=&key=",
      "user=10005%20OR%201%3D1&key=" + alice,
      "user=-10005&key=" + alice,
      "user=010005x&key=" + alice,
      "user=99999999999999999999&key=" + alice,
      "user=10005&key=%27%20OR%20%271%27%3D%271",
      "user=10005&key=" + alice.substr(0, 31),
      "user=10005&key=" + alice + "0",
      "user=10005&key=" + std::string(5000, 'a'),
  };
  for (const std::string& query : queries) {
    // The search text 1001 would find a room for a signed-in user, so the missing link shows that
    // the search was refused.
    for (const char* page : {"/mini/hall.html?", "/mini/search.html?text=1001&"}) {
      SCOPED_TRACE(page + query);
      const auto reply = Get(page + query);
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->status, 403);
      EXPECT_NE(reply->body.find("请先登录"), std::string::npos);
      EXPECT_EQ(reply->body.find("room:"), std::string::npos);
      EXPECT_EQ(reply->body.find("欢迎您"), std::string::npos);
    }
  }
  // The same key in capitals is the same digest.
  const auto upperReply = Get(HallPath(kAlice, upper));
  ASSERT_TRUE(upperReply);
  EXPECT_EQ(upperReply->status, 200);
}

TEST_F(WebFixture, SearchFindsRoomsByNameOrNumberAndTreatsPatternAndQuoteCharactersLiterally) {
  StartWeb();
  const std::string key = Digest(kAliceKeyPassword);
  // The text "100" finds three rooms because part of a number is enough, and the spaces around
  // "欢乐" are dropped. As SQL LIKE wildcards, "%" and "_" would match every room, so they must find
  // none.
  const struct {
    std::string text;
    std::vector<int64_t> rooms;
  } cases[] = {
      {"密码", {1002}}, {"大厅", {1001}},     {"  欢乐 ", {1001}}, {"100", {1001, 1002, 1003}},
      {"1003", {1003}}, {"不存在的房间", {}}, {"%", {}},           {"_", {}},
      {"\\", {}},       {"' OR '1'='1", {}},  {"1001' --", {}},    {"\";DROP TABLE rooms", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto reply = Get(SearchPath(c.text, kAlice, key));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(LinkedRooms(reply->body), c.rooms);
    EXPECT_NE(reply->body.find(c.rooms.empty() ? "没有找到" : "相符的房间（"), std::string::npos);
  }
  // The texts with SQL in them must have left the three demo rooms in place.
  EXPECT_EQ(FStore->Rooms().size(), 3u);
}

// The limit lies at 20 bytes with a Chinese character counted as two: 21 digits are refused, while
// ten characters pass although they take 30 bytes in UTF-8. An empty or blank text is no error and
// gets a prompt with status 200.
TEST_F(WebFixture, SearchRefusesTextsThatAreTooLongOrNotText) {
  StartWeb();
  const std::string key = Digest(kAliceKeyPassword);
  const struct {
    std::string text;
    int status;
    const char* says;
  } cases[] = {
      {"房间房间房间房间房间房", 400, "太长"},  // 11 Chinese characters: 22 bytes
      {std::string(21, '1'), 400, "太长"},
      {std::string(100000, 'x'), 414, "请求无效"},  // refused before it reaches the page
      {"\xFF\xFE", 400, "无效字符"},
      {"10\x01", 400, "无效字符"},
      {"a\nb", 400, "无效字符"},
      {"", 200, "请输入"},
      {"   ", 200, "请输入"},
  };
  for (const auto& c : cases) {
    // Cut to 40 bytes so that a failure does not print the text of 100000.
    SCOPED_TRACE(c.text.substr(0, 40));
    const auto reply = Get(SearchPath(c.text, kAlice, key));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_NE(reply->body.find(c.says), std::string::npos);
    EXPECT_TRUE(RoomLinks(reply->body).empty());
  }
  // Ten Chinese characters are still a search.
  const auto ten = Get(SearchPath("房间房间房间房间房间", kAlice, key));
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->status, 200);
}

// Puts markup into a stored room name and into a search text, since both are written into pages.
// The checks for "<script" and "<img" hold only while the pages use no such tags themselves.
TEST_F(WebFixture, ScriptInRoomNamesAndSearchTextsIsShownAsTextNeverAsMarkup) {
  RoomRecord hostile;
  hostile.number = 2001;
  // The quote and bracket in the middle would close an attribute and its tag if the name were
  // written unescaped inside one.
  hostile.name = "<script>alert(1)</script>\"><img src=x onerror=alert(2)>";
  FStore->SaveRoom(hostile);
  StartWeb();
  const std::string key = Digest(kAliceKeyPassword);
  const auto hall = Get(HallPath(kAlice, key));
  ASSERT_TRUE(hall);
  EXPECT_EQ(hall->body.find("<script"), std::string::npos);
  EXPECT_EQ(hall->body.find("<img"), std::string::npos);
  EXPECT_NE(hall->body.find("&lt;script&gt;alert(1)&lt;/script&gt;&quot;&gt;&lt;img src=x "
                            "onerror=alert(2)&gt;"),
            std::string::npos);
  // The row must still be found, so the name has not broken the table around it.
  EXPECT_EQ(RowOf(hall->body, 2001).empty(), false);

  const auto search = Get(SearchPath("<script>\"'", kAlice, key));
  ASSERT_TRUE(search);
  EXPECT_EQ(search->body.find("<script"), std::string::npos);
  // The search box shows the text again inside a quoted attribute, so the quotes need escaping as
  // well as the brackets.
  EXPECT_NE(search->body.find("value=\"&lt;script&gt;&quot;&#39;\""), std::string::npos);
  // Escaping is for display only: the room is still found by a word in its name.
  const auto byScript = Get(SearchPath("script", kAlice, key));
  ASSERT_TRUE(byScript);
  EXPECT_EQ(LinkedRooms(byScript->body), (std::vector<int64_t>{2001}));
}

// The banner is fetched without a user or key and must still be answered.
TEST_F(WebFixture, BannerPageHoldsTheSuccessedElement) {
  StartWeb();
  const auto reply = Get("/mini/banner.html");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(reply->body.find("<div id=\"successed\" name=\"successed\">"), std::string::npos);
}

// Errors raised for an unknown path or an oversized body must also carry the service's own Chinese
// text.
TEST_F(WebFixture, UnknownPagesAndOversizedRequestsGetAChinesePageOfTheirOwn) {
  StartWeb();
  const auto missing = Get("/mini/nothing.html");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_NE(missing->body.find("页面不存在"), std::string::npos);
  EXPECT_EQ(missing->get_header_value("Content-Type"), "text/html; charset=utf-8");

  // The form body has 100005 bytes, five of them for "name=". An oversized body gets 413, while an
  // oversized address gets 414.
  const auto oversized =
      FClient->Post("/mini/register.html?kind=0&promotion=0", "name=" + std::string(100000, 'a'),
                    "application/x-www-form-urlencoded");
  ASSERT_TRUE(oversized);
  EXPECT_EQ(oversized->status, 413);
  EXPECT_NE(oversized->body.find("请求无效"), std::string::npos);
}

// Both services work on the same store, each on a port given by the kernel, and stopping one is
// checked from the client side.
TEST_F(WebFixture, TwoServicesRunSideBySideAndAStoppedOneRefusesConnections) {
  StartWeb();
  web::WebService second(*FStore);
  ASSERT_TRUE(second.Start("127.0.0.1", 0));
  EXPECT_NE(second.Port(), FWeb->Port());
  web::WebService sameport(*FStore);
  // The port is already held by the second service, so Start must report failure by returning
  // false.
  EXPECT_FALSE(sameport.Start("127.0.0.1", second.Port()));
  // The fixture's Get talks to FWeb only, so the second service needs a client of its own.
  httplib::Client client("127.0.0.1", second.Port());
  const auto before = client.Get("/mini/banner.html");
  ASSERT_TRUE(before);
  EXPECT_EQ(before->status, 200);
  second.Stop();
  httplib::Client after("127.0.0.1", second.Port());
  // A result that tests false means no HTTP answer came at all; an error page would still test
  // true.
  EXPECT_FALSE(after.Get("/mini/banner.html"));
}
