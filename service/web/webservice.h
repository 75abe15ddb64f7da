#pragma once
// The service's web pages on its HTTP port: the lobby page, the room
// search, the registration and guest pages and the login banner, all
// below one folder (the client's "mini site", "/mini/" by default):
//
//   hall.html?user=N&key=DIGEST              the lobby page
//   search.html?text=T&user=N&key=DIGEST     the room search
//   register.html?kind=K&promotion=P         registration (K 0), guest (K 2)
//   banner.html                              the login window's banner
//
// The connections are the HTTP front's (one polling thread, a few workers
// that answer whole requests through cpp-httplib's routes); the store is
// thread-safe and the pages keep no state between requests.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include <memory>

#include "service/security/guessguard.h"
#include "service/store/store.h"
#include "service/store/webqueries.h"
#include "service/web/accountbudget.h"
#include "service/web/hallpages.h"
#include "service/web/httpfront.h"
#include "service/web/requestrouter.h"
#include "service/web/webinput.h"

namespace web {

struct WebOptions {
  // The folder of the pages: begins and ends with "/".
  std::string pageFolder = "/mini/";
  // The room server address the room links carry.
  std::string roomServerAddress = "127.0.0.1";
  // Users in a room right now; called from the server's threads. Empty:
  // every room shows 0.
  std::function<int(int64_t room)> onlineCount;
  // The most rooms a search page lists.
  size_t searchLimit = 100;
  // The largest request body accepted, in bytes, chunked or not.
  size_t maxBodyBytes = 16 * 1024;
  // A request must arrive whole within this time; a connection that sends
  // nothing for idleMs is closed; connections per address and in all.
  uint32_t requestDeadlineMs = 10000;
  uint32_t idleMs = 5000;
  size_t connectionsPerAddress = 16;
  size_t maxConnections = 1024;
  // Where failed keys count, shared with the other ports; none: no limit.
  GuessGuard* guessGuard = nullptr;
  // Accounts (registered and guest) one address may make in a window.
  int accountsPerWindow = 30;
  uint32_t accountWindowMs = 10 * 60 * 1000;
  // The clock of that window; null: the system's tick counter.
  const Clock* clock = nullptr;
  // The service's folder: the update file and its signing key. Empty: no
  // update is offered.
  std::string dataFolder;
};

class WebService {
 public:
  explicit WebService(Store& store, WebOptions options = {});
  ~WebService();
  WebService(const WebService&) = delete;
  WebService& operator=(const WebService&) = delete;

  // Other modules serving on the same port add their routes here before
  // Start.
  httplib::Server& Routes() { return FServer; }

  // Binds (port 0: the kernel picks one) and starts serving; false when the
  // port cannot be bound. Stop ends every connection at once.
  bool Start(const std::string& bindAddress, uint16_t port);
  uint16_t Port() const { return FPort; }
  void Stop();

 private:
  void AddRoutes();
  void ServeHall(const httplib::Request& request, httplib::Response& response);
  void ServeSearch(const httplib::Request& request, httplib::Response& response);
  void ServeRegistration(const httplib::Request& request, httplib::Response& response);
  std::vector<RoomRow> Rows(const std::vector<RoomListing>& rooms) const;
  // The viewer the user and key fields prove, from the remote address;
  // failed keys count against guessing.
  std::optional<HallViewer> SignedIn(const Fields& fields, const std::string& remote);
  HallLayout Layout() const;

  Store& FStore;
  WebOptions FOptions;
  AccountBudget FAccountBudget;
  RequestRouter FServer;
  std::unique_ptr<HttpFront> FFront;
  std::string FBindAddress;
  uint16_t FPort = 0;
};

}  // namespace web
