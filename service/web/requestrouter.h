#pragma once
// The web pages' routes and handlers as cpp-httplib declares them, fed one
// complete request at a time from memory. The connections themselves (the
// limits on bodies, time and addresses) are the HTTP front's: the
// library's own server gives a slow client a worker for as long as it
// trickles, and has no limit of connections or of time for a request.

#include <httplib.h>

#include <string>

namespace web {

class RequestRouter : public httplib::Server {
 public:
  RequestRouter();
  ~RequestRouter() override;
  RequestRouter(const RequestRouter&) = delete;
  RequestRouter& operator=(const RequestRouter&) = delete;

  // The whole answer to one whole request (head and body as they came);
  // the connection closes after it.
  std::string Answer(const std::string& request, const std::string& remoteIp, int remotePort,
                     const std::string& localIp, int localPort);

 private:
  // The library takes a server without a listening socket for one that is
  // shutting down and cuts streamed answers short; an open descriptor of
  // no use stands in for the socket it never gets.
  int FStandIn = -1;
};

}  // namespace web
