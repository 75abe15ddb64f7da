/*
 * Answers the lobby, search, registration and banner pages and joins them to the network front.
 * HttpFront hands each whole request to FServer.Answer, which picks a route registered by
 * AddRoutes; the handlers read fields, check them, ask the store and pass a finished page to
 * Reply. The lobby and search pages go through SignedIn first, on every request, as no session is
 * kept. Handlers run on several worker threads at once and share FStore, FOptions, the account
 * budget and the guess guard.
 */
#include "service/web/webservice.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "service/log.h"
#include "service/store/passwordhash.h"
#include "service/web/accountmaker.h"
#include "service/web/accountpages.h"
#include "service/web/bannerpage.h"
#include "service/web/directoryroutes.h"
#include "service/web/htmlpage.h"
#include "service/web/updateroutes.h"

namespace web {

namespace {

constexpr int kMaxUserNumber = 2147483647;  // the wire's 32-bit user number
constexpr int kMaxSearchBytes = 20;         // GBK bytes: ten Chinese characters
constexpr int kKindRegistration = 0;
constexpr int kKindGuest = 2;
constexpr size_t kMaxShownBackBytes = 64;  // a refused field longer than this is not shown again

// Every page: UTF-8 HTML, never cached (the lobby pages carry the user's
// key in their links, the account pages a password), never sniffed, no
// script and no outside resource.
void Reply(httplib::Response& response, int status, const std::string& html) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_header("Content-Security-Policy",
                      "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
  response.set_content(html, kHtmlContentType);
}

Fields FieldsOf(const httplib::Request& request) {
  Fields fields;
  for (const auto& [name, value] : request.params) fields.emplace(name, value);  // first wins
  return fields;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char of a non-ASCII byte may have.
std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A request refused before it reaches a page, as the pages' own problem
// pages look; the connection closes after it.
std::string RefusalAnswer(int status, const char* reason) {
  // No request is parsed at this point, so the router cannot write the answer. A local Response
  // collects the headers and body from Reply, and the HTTP text is put together by hand.
  httplib::Response response;
  Reply(response, status, ProblemPageHtml("请求无效", "服务器无法处理这个请求。"));
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  for (const auto& [name, value] : response.headers) answer += name + ": " + value + "\r\n";
  answer += "Connection: close\r\nContent-Length: " + std::to_string(response.body.size()) +
            "\r\n\r\n" + response.body;
  return answer;
}

void ReplyBadRequest(httplib::Response& response) {
  Reply(response, 400, ProblemPageHtml("参数错误", "页面地址中的参数不正确。"));
}

}  // namespace

// FAccountBudget is built from FOptions, not from the moved-from parameter, so FOptions must stay
// declared before it in the class.
WebService::WebService(Store& store, WebOptions options)
    : FStore(store),
      FOptions(std::move(options)),
      FAccountBudget(FOptions.clock ? *FOptions.clock : SystemClock::Instance(),
                     FOptions.accountsPerWindow, FOptions.accountWindowMs) {
  FServer.set_payload_max_length(FOptions.maxBodyBytes);
  AddRoutes();
}

// The front's workers call back into this object, so they must have ended before its members are
// destroyed.
WebService::~WebService() { Stop(); }

void WebService::AddRoutes() {
  const std::string& folder = FOptions.pageFolder;
  FServer.Get(folder + "hall.html",
              [this](const httplib::Request& request, httplib::Response& response) {
                ServeHall(request, response);
              });
  FServer.Get(folder + "search.html",
              [this](const httplib::Request& request, httplib::Response& response) {
                ServeSearch(request, response);
              });
  const auto registration = [this](const httplib::Request& request, httplib::Response& response) {
    ServeRegistration(request, response);
  };
  FServer.Get(folder + "register.html", registration);
  FServer.Post(folder + "register.html", registration);
  FServer.Get(folder + "banner.html", [](const httplib::Request&, httplib::Response& response) {
    Reply(response, 200, BannerPageHtml());
  });
  AddDirectoryRoutes(FServer, FStore, {folder, FOptions.roomServerAddress, FOptions.onlineCount});
  // The result is not checked: without a signing key the update routes are missing, and the other
  // pages are served as usual.
  if (!FOptions.dataFolder.empty())
    AddUpdateRoutes(FServer, {folder, QString::fromStdString(FOptions.dataFolder)});
  // Statuses set by the server itself (unknown page, body too large, ...)
  // get a page of their own; pages that set a body keep it.
  FServer.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    // Keeps, for example, the plain-text 404 of the update routes, while an unknown address
    // arrives here with an empty body and gets the HTML page.
    if (!response.body.empty()) return;
    if (response.status == 404)
      Reply(response, 404, ProblemPageHtml("页面不存在", "您要打开的页面不存在。"));
    else
      Reply(response, response.status, ProblemPageHtml("请求无效", "服务器无法处理这个请求。"));
  });
  FServer.set_exception_handler(
      [](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
        std::string what = "unknown error";
        // An exception_ptr can only be examined by throwing it again. Something not derived from
        // std::exception keeps the text "unknown error".
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          what = e.what();
        } catch (...) {
        }
        // The path only: the query may hold a key.
        servicelog::Error("web", request.path + ": " + what);
        Reply(response, 500, ProblemPageHtml("服务器错误", "服务器忙，请稍后再试。"));
      });
}

bool WebService::Start(const std::string& bindAddress, uint16_t port) {
  // FFront is not reset by Stop, so a service starts successfully only once. After a failed Bind
  // it is still empty, and Start may be tried again with another port.
  if (FFront) return false;
  HttpLimits limits;
  limits.framing.maxBodyBytes = FOptions.maxBodyBytes;
  limits.requestDeadlineMs = FOptions.requestDeadlineMs;
  limits.idleMs = FOptions.idleMs;
  limits.connectionsPerAddress = FOptions.connectionsPerAddress;
  limits.maxConnections = FOptions.maxConnections;
  FBindAddress = bindAddress;
  auto front = std::make_unique<HttpFront>(
      [this](const std::string& request, const std::string& ip, int remotePort) {
        // FPort is read when a request is answered, not when the lambda is made, so it gives the
        // bound port even if 0 was asked for.
        return FServer.Answer(request, ip, remotePort, FBindAddress, FPort);
      },
      limits, RefusalAnswer);
  if (!front->Bind(bindAddress, port)) return false;
  // Must be set before Start, since the worker threads read FPort without a lock.
  FPort = front->Port();
  FFront = std::move(front);
  FFront->Start();
  return true;
}

void WebService::Stop() {
  if (FFront) FFront->Stop();
}

HallLayout WebService::Layout() const {
  return {FOptions.roomServerAddress, "search.html", "hall.html"};
}

// Gives the viewer only when number, key and account all pass. The steps go from cheap to costly:
// form of the fields, waiting time, password, account. A caller learns only that sign-in failed;
// the reason for a wrong key or a wait goes to the log.
std::optional<HallViewer> WebService::SignedIn(const Fields& fields, const std::string& remote) {
  const std::optional<int64_t> number = ParseNumber(Field(fields, "user"), kMaxUserNumber);
  const std::string key = Field(fields, "key");
  // A malformed number or key ends here, before it can count as a failed guess or reach the store.
  if (!number || !passwordhash::IsDigest(key)) return {};
  // The key is a password digest: guessing it is guessing the password.
  in_addr address{};
  inet_pton(AF_INET, remote.c_str(), &address);
  const std::string who = std::to_string(*number);
  GuessGuard* guard = FOptions.guessGuard;
  // Asked before the password check, so during the wait even the right key is refused and an
  // attempt tells nothing about it. Without a guard in the options, attempts are not limited here.
  if (guard && guard->WaitMs(who, address.s_addr) > 0) {
    servicelog::Info("web", "key of " + who + " from " + remote + " refused: too many failures");
    return {};
  }
  if (!FStore.CheckPassword(*number, key)) {
    if (guard) guard->Failed(who, address.s_addr);
    servicelog::Info("web", "key of " + who + " from " + remote + " refused: wrong key");
    return {};
  }
  if (guard) guard->Succeeded(who);
  const std::optional<Account> account = FStore.FindAccount(*number);
  // Comes after Succeeded: a locked account with the right key is turned away, but not counted as
  // a guess.
  if (!account || account->locked) return {};
  return HallViewer{account->number, account->nickname, Lowered(key), account->mayEnterHidden};
}

// Pairs each room with its online count, in the order given. A negative count is shown as 0, and
// so is every room when no counter was supplied.
std::vector<RoomRow> WebService::Rows(const std::vector<RoomListing>& rooms) const {
  std::vector<RoomRow> rows;
  rows.reserve(rooms.size());
  for (const RoomListing& room : rooms)
    rows.push_back(
        {room, FOptions.onlineCount ? std::max(0, FOptions.onlineCount(room.number)) : 0});
  return rows;
}

void WebService::ServeHall(const httplib::Request& request, httplib::Response& response) {
  const std::optional<HallViewer> viewer = SignedIn(FieldsOf(request), request.remote_addr);
  if (!viewer) return Reply(response, 403, SignInPageHtml());
  Reply(response, 200,
        HallPageHtml(*viewer, Rows(webqueries::FavouriteRooms(FStore, viewer->number)),
                     Rows(webqueries::ListedRooms(FStore)), Layout()));
}

// Sign-in comes first, so a stranger cannot search. The text is then checked as it arrived,
// trimmed, and measured last: ten Chinese characters between spaces make 20 GBK bytes and pass,
// eleven make 22 and are refused.
void WebService::ServeSearch(const httplib::Request& request, httplib::Response& response) {
  const Fields fields = FieldsOf(request);
  const std::optional<HallViewer> viewer = SignedIn(fields, request.remote_addr);
  if (!viewer) return Reply(response, 403, SignInPageHtml());
  const std::string raw = Field(fields, "text");
  // Must precede GbkLength, which relies on valid UTF-8.
  if (!IsCleanText(raw))
    return Reply(response, 400, SearchRefusedHtml(*viewer, "搜索内容含有无效字符。", Layout()));
  const std::string text = Trimmed(raw);
  if (text.empty())
    return Reply(response, 200, SearchRefusedHtml(*viewer, "请输入房间号或房间名称。", Layout()));
  if (GbkLength(text) > kMaxSearchBytes)
    return Reply(response, 400,
                 SearchRefusedHtml(*viewer, "搜索内容太长，最多10个汉字或20个字符。", Layout()));
  Reply(
      response, 200,
      SearchPageHtml(*viewer, text,
                     Rows(webqueries::SearchRooms(FStore, text, FOptions.searchLimit)), Layout()));
}

// Serves two things at one address, chosen by "kind": a guest account made at once, or the
// registration form, shown on GET and handled on POST.
void WebService::ServeRegistration(const httplib::Request& request, httplib::Response& response) {
  const Fields fields = FieldsOf(request);
  // A missing kind gives no value and ends as a bad request. The limit lets 1 through, so the test
  // below names the two accepted kinds.
  const std::optional<int64_t> kind = ParseNumber(Field(fields, "kind"), kKindGuest);
  const std::string promotionText = Field(fields, "promotion");
  // No promotion counts as 0, but one that is present must be a proper number: "12" passes, "12a"
  // is a bad request.
  const std::optional<int64_t> promotion = promotionText.empty()
                                               ? std::optional<int64_t>(0)
                                               : ParseNumber(promotionText, kMaxUserNumber);
  if (!kind || (*kind != kKindRegistration && *kind != kKindGuest) || !promotion)
    return ReplyBadRequest(response);

  const auto tooMany = [&response] {
    Reply(response, 429, ProblemPageHtml("操作太频繁", "您注册的帐号太多了，请稍后再试。"));
  };
  AccountMaker maker(FStore);
  if (*kind == kKindGuest) {
    // Taken before the account is made, and not given back if making it fails.
    if (!FAccountBudget.Take(request.remote_addr)) return tooMany();
    const MakeOutcome guest = maker.MakeGuest();
    if (!guest.account) return Reply(response, 503, ProblemPageHtml("游客登录失败", guest.problem));
    return Reply(response, 200, GuestPageHtml(*guest.account));
  }

  // Built from the parsed number, not the submitted text, so "0012" becomes 12 and nothing but
  // digits reaches the form's address.
  const std::string action = "register.html?kind=0&promotion=" + std::to_string(*promotion);
  if (request.method != "POST") return Reply(response, 200, RegistrationFormHtml(action, {}, {}));
  const RegistrationInput input{Field(fields, "name"), Field(fields, "nickname"),
                                Field(fields, "password"), Field(fields, "confirmation")};
  // A refused form costs nothing; only a form that would make an account
  // takes from the budget.
  if (RegistrationProblem(input).empty() && !FAccountBudget.Take(request.remote_addr))
    return tooMany();
  // Input with a problem also gets here, without having taken from the budget; the problem text of
  // the outcome is what the form then shows.
  const MakeOutcome registered = maker.Register(input);
  if (!registered.account) {
    // Only the fields that are fit to show again are filled back in.
    const auto fit = [](const std::string& text) {
      return text.size() <= kMaxShownBackBytes && IsCleanText(text);
    };
    // Starts empty and receives only name and nickname, so the passwords are never sent back and
    // must be typed again.
    RegistrationInput shown;
    if (fit(input.name)) shown.name = input.name;
    if (fit(input.nickname)) shown.nickname = input.nickname;
    return Reply(response, 200, RegistrationFormHtml(action, shown, registered.problem));
  }
  Reply(response, 200, RegisteredPageHtml(*registered.account));
}

}  // namespace web
