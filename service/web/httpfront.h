#pragma once
// The web port's connections: one thread polls every socket, reads each
// request whole within its limits and hands it to a few workers, which
// answer it; the answer is written back and the connection closed. A slow
// client therefore holds no worker, only a connection, and connections
// are limited per address and in all, each with a deadline for its whole
// request and an idle time. Stop ends every connection at once.

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/ticks.h"
#include "service/web/httpframing.h"

namespace web {

struct HttpLimits {
  FramingLimits framing;
  // A request must have arrived whole within this time of its connection.
  uint32_t requestDeadlineMs = 10000;
  // A connection that sends nothing for this long is closed.
  uint32_t idleMs = 5000;
  // The answer must have been taken by the client within this time.
  uint32_t writeDeadlineMs = 10000;
  size_t connectionsPerAddress = 16;
  size_t maxConnections = 1024;
  int workers = 4;
};

class HttpFront {
 public:
  // The answer to one whole request: the bytes to send back.
  using Answer = std::function<std::string(const std::string& request, const std::string& remoteIp,
                                           int remotePort)>;

  // The whole answer that refuses a request with the status (413, 414,
  // 431, 400, 503) before it reaches a page; empty: a plain one.
  using Refusal = std::function<std::string(int status, const char* reason)>;

  HttpFront(Answer answer, HttpLimits limits, Refusal refusal = {},
            const Clock& clock = SystemClock::Instance());
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds (port 0: the kernel picks one); false when it cannot.
  bool Bind(const std::string& address, uint16_t port);
  uint16_t Port() const { return FPort; }
  void Start();
  // Closes every connection and the port; a request in a worker's hands
  // finishes first, its answer unsent.
  void Stop();

  // Connections open now; safe from any thread.
  size_t OpenConnections() const { return FOpen.load(); }

 private:
  struct Connection;
  struct Job {
    int id;
    std::string request;
    std::string ip;
    int port;
  };

  void Run();
  void Work();
  void Accept();
  void Read(Connection& connection);
  void Write(Connection& connection);
  void Refuse(Connection& connection, int status, const char* reason);
  void Close(int id);
  void CollectAnswers();
  void EnforceDeadlines();
  void Wake();

  std::string RefusalOf(int status, const char* reason) const;

  Answer FAnswer;
  Refusal FRefusal;
  HttpLimits FLimits;
  const Clock& FClock;
  int FListener = -1;
  int FWakeRead = -1;
  int FWakeWrite = -1;
  uint16_t FPort = 0;
  std::atomic<bool> FStop{false};
  std::atomic<size_t> FOpen{0};
  std::thread FThread;
  std::vector<std::thread> FWorkers;

  // The polling thread's own.
  std::map<int, Connection> FConnections;  // by id
  std::map<std::string, size_t> FPerAddress;
  int FNextId = 1;

  std::mutex FLock;  // guards FJobs, FAnswers and FStopWorkers
  std::condition_variable FJobReady;
  std::deque<Job> FJobs;
  std::vector<std::pair<int, std::string>> FAnswers;
  bool FStopWorkers = false;
};

}  // namespace web
