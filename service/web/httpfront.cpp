/*
 * Accepts connections, reads one request from each, has a worker answer it, writes the answer and
 * closes. One poll thread owns the sockets and the connection map; workers see only jobs and
 * answers, which pass through two queues under FLock. A byte in the wake pipe tells the poll
 * thread that an answer or a stop is waiting. Bind must succeed before Start, and Stop ends the
 * poll thread before the workers.
 */
#include "service/web/httpfront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "service/log.h"

namespace web {

namespace {

constexpr char kModule[] = "web";
constexpr size_t kReadBlock = 4096;
// The poll wakes at least this often to look at the deadlines.
constexpr int kPollMs = 100;

// Keeps the descriptor's other flags. Accept relies on this for the listener: its loop ends when
// accept4 would block.
void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The length is taken from the finished body: for 400 "Bad Request" the body is "400 Bad
// Request\n", 16 bytes.
std::string StatusLine(int status, const char* reason) {
  const std::string body = std::to_string(status) + " " + reason + "\n";
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

// Phase moves from Reading to Working to Writing, or straight from Reading to Writing on a
// refusal, and never back. It selects the events polled for and the deadline that applies.
struct HttpFront::Connection {
  enum class Phase { Reading, Working, Writing };
  int id = 0;
  int fd = -1;
  std::string ip;
  int port = 0;
  Phase phase = Phase::Reading;
  std::string input;
  std::string output;
  // How many bytes of `output` the socket has taken so far.
  size_t written = 0;
  uint32_t opened = 0;
  uint32_t lastActivity = 0;
  uint32_t writingSince = 0;
};

HttpFront::HttpFront(Answer answer, HttpLimits limits, Refusal refusal, const Clock& clock)
    : FAnswer(std::move(answer)), FRefusal(std::move(refusal)), FLimits(limits), FClock(clock) {}

// Falls back to the plain status answer when no callback is set or it returns nothing. It runs on
// the poll thread, so a slow callback holds up every connection.
std::string HttpFront::RefusalOf(int status, const char* reason) const {
  std::string answer;
  if (FRefusal) answer = FRefusal(status, reason);
  return answer.empty() ? StatusLine(status, reason) : answer;
}

// The threads must be gone before the descriptors close, as workers still write to the wake pipe
// until they are joined.
HttpFront::~HttpFront() {
  Stop();
  if (FListener >= 0) close(FListener);
  if (FWakeRead >= 0) close(FWakeRead);
  if (FWakeWrite >= 0) close(FWakeWrite);
}

bool HttpFront::Bind(const std::string& address, uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  // Takes numeric IPv4 addresses only; a host name fails here.
  if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) return false;
  FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (FListener < 0) return false;
  // Reuse lets a restarted service bind while old connections linger; no
  // port sharing, so a second service cannot take half the visitors.
  int yes = 1;
  setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (bind(FListener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      listen(FListener, 128) != 0) {
    close(FListener);
    FListener = -1;
    return false;
  }
  // Reads the address back so that FPort holds the real port when port 0 let the system choose
  // one.
  socklen_t length = sizeof local;
  getsockname(FListener, reinterpret_cast<sockaddr*>(&local), &length);
  FPort = ntohs(local.sin_port);
  NonBlocking(FListener);
  // Both ends are non-blocking: the poll thread drains the pipe until it is empty, and a worker
  // must not hang when it is full.
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  FWakeRead = pipeEnds[0];
  FWakeWrite = pipeEnds[1];
  return true;
}

void HttpFront::Start() {
  // Without a listener, or while already running, this does nothing. After Stop the thread is no
  // longer joinable, so Start may be called again.
  if (FListener < 0 || FThread.joinable()) return;
  FStop = false;
  FStopWorkers = false;
  for (int i = 0; i < FLimits.workers; ++i) FWorkers.emplace_back(&HttpFront::Work, this);
  FThread = std::thread(&HttpFront::Run, this);
}

// Must not be called from the answer callback, as a worker would then join itself. Joining the
// poll thread first ensures that no job is queued after the queue is cleared; a request already
// being answered is waited for.
void HttpFront::Stop() {
  if (!FThread.joinable()) return;
  FStop = true;
  Wake();
  FThread.join();
  {
    std::lock_guard lock(FLock);
    // Set under the lock so that a worker between testing its condition and going to sleep can't
    // miss the notification.
    FStopWorkers = true;
    FJobs.clear();
  }
  FJobReady.notify_all();
  for (std::thread& worker : FWorkers) worker.join();
  FWorkers.clear();
}

void HttpFront::Wake() {
  const char byte = 1;
  // A failed write to a full pipe does no harm: the bytes already in it will wake the poll thread.
  [[maybe_unused]] const ssize_t ignored = write(FWakeWrite, &byte, 1);
}

void HttpFront::Run() {
  std::vector<pollfd> polled;
  std::vector<int> ids;
  while (!FStop) {
    polled.clear();
    ids.clear();
    // The wake pipe and the listener take slots 0 and 1, so the connection in ids[i] is found at
    // polled[i + 2].
    polled.push_back({FWakeRead, POLLIN, 0});
    polled.push_back({FListener, POLLIN, 0});
    for (const auto& [id, connection] : FConnections) {
      // Events are 0 while a worker has the request, but poll still reports errors and hang-ups,
      // so a vanished client is noticed in that phase too.
      const short events = connection.phase == Connection::Phase::Reading   ? POLLIN
                           : connection.phase == Connection::Phase::Writing ? POLLOUT
                                                                            : 0;
      polled.push_back({connection.fd, events, 0});
      ids.push_back(id);
    }
    if (poll(polled.data(), polled.size(), kPollMs) < 0 && errno != EINTR) break;
    if (polled[0].revents & POLLIN) {
      char drain[64];
      // Emptied completely, or poll would return at once every time. The answers are collected
      // below whatever the number of bytes.
      while (read(FWakeRead, drain, sizeof drain) > 0) {
      }
    }
    if (FStop) break;
    // Connections accepted here are not in `ids` yet and get their first events in the next round.
    if (polled[1].revents & POLLIN) Accept();
    for (size_t i = 0; i < ids.size(); ++i) {
      const short events = polled[i + 2].revents;
      if (!events) continue;
      const auto found = FConnections.find(ids[i]);
      if (found == FConnections.end()) continue;
      if (events & (POLLERR | POLLNVAL)) {
        Close(ids[i]);
      } else if (found->second.phase == Connection::Phase::Reading &&
                 (events & (POLLIN | POLLHUP))) {
        Read(found->second);
      } else if (found->second.phase == Connection::Phase::Writing && (events & POLLOUT)) {
        Write(found->second);
      } else if (events & POLLHUP) {
        Close(ids[i]);
      }
    }
    CollectAnswers();
    EnforceDeadlines();
  }
  while (!FConnections.empty()) Close(FConnections.begin()->first);
}

// Takes every waiting connection until accept4 fails, normally because none is left.
void HttpFront::Accept() {
  for (;;) {
    sockaddr_in remote{};
    socklen_t length = sizeof remote;
    const int fd = accept4(FListener, reinterpret_cast<sockaddr*>(&remote), &length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &remote.sin_addr, text, sizeof text);
    const std::string ip = text;
    if (FConnections.size() >= FLimits.maxConnections ||
        FPerAddress[ip] >= FLimits.connectionsPerAddress) {
      // Told in one try, without waiting for the client.
      const std::string refusal = RefusalOf(503, "Service Unavailable");
      [[maybe_unused]] const ssize_t ignored =
          send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL);
      close(fd);
      // The lookup above may have created an entry of 0 for this address; removing it keeps only
      // addresses with open connections in the map.
      if (FPerAddress[ip] == 0) FPerAddress.erase(ip);
      continue;
    }
    // Jobs and answers carry this id rather than a descriptor, since the system may give a closed
    // descriptor's number to a new connection.
    const int id = FNextId++;
    Connection& connection = FConnections[id];
    connection.id = id;
    connection.fd = fd;
    connection.ip = ip;
    connection.port = ntohs(remote.sin_port);
    connection.opened = connection.lastActivity = FClock.Now();
    ++FPerAddress[ip];
    ++FOpen;
  }
}

// Takes at most one block per event; poll reports again if more is waiting. Close destroys the
// connection, so the reference must not be used after it.
void HttpFront::Read(Connection& connection) {
  char block[kReadBlock];
  const ssize_t count = recv(connection.fd, block, sizeof block, 0);
  if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) return Close(connection.id);
  if (count < 0) return;
  connection.input.append(block, static_cast<size_t>(count));
  connection.lastActivity = FClock.Now();
  const Framing framing = FrameRequest(connection.input, FLimits.framing);
  switch (framing.state) {
    case Framing::State::Incomplete:
      return;
    // A missing line end gives npos, which is also greater than the limit, so a request line
    // without an end gets 414. If the line ended within the limit, the headers or trailers are too
    // long and it is 431.
    case Framing::State::HeadTooLarge:
      // A request line alone past the limit is a address too long.
      if (connection.input.find("\r\n") > FLimits.framing.maxHeadBytes)
        return Refuse(connection, 414, "URI Too Long");
      return Refuse(connection, 431, "Request Header Fields Too Large");
    case Framing::State::BodyTooLarge:
      return Refuse(connection, 413, "Payload Too Large");
    case Framing::State::Malformed:
      return Refuse(connection, 400, "Bad Request");
    case Framing::State::Complete:
      break;
  }
  // Cuts off whatever follows the first request; the connection closes after one answer, so a
  // second request sent along with it is dropped.
  connection.input.resize(framing.size);
  connection.phase = Connection::Phase::Working;
  {
    std::lock_guard lock(FLock);
    FJobs.push_back({connection.id, std::move(connection.input), connection.ip, connection.port});
  }
  connection.input.clear();
  FJobReady.notify_one();
}

// Only prepares the answer; it is sent when poll next reports the socket writable.
void HttpFront::Refuse(Connection& connection, int status, const char* reason) {
  connection.input.clear();
  connection.output = RefusalOf(status, reason);
  connection.phase = Connection::Phase::Writing;
  connection.writingSince = FClock.Now();
}

// Sends as much as the socket takes and continues on the next call: if 6000 of 10000 bytes went
// out, the next try offers the remaining 4000. MSG_NOSIGNAL turns a write to a closed connection
// into an error instead of a SIGPIPE.
void HttpFront::Write(Connection& connection) {
  const ssize_t count = send(connection.fd, connection.output.data() + connection.written,
                             connection.output.size() - connection.written, MSG_NOSIGNAL);
  if (count < 0 && errno != EAGAIN && errno != EINTR) return Close(connection.id);
  if (count > 0) connection.written += static_cast<size_t>(count);
  if (connection.written == connection.output.size()) {
    shutdown(connection.fd, SHUT_WR);
    Close(connection.id);
  }
}

// Takes the id by value because callers pass connection.id, which dies with the erased entry. An
// unknown id is ignored.
void HttpFront::Close(int id) {
  const auto found = FConnections.find(id);
  if (found == FConnections.end()) return;
  close(found->second.fd);
  const auto address = FPerAddress.find(found->second.ip);
  if (address != FPerAddress.end() && --address->second == 0) FPerAddress.erase(address);
  FConnections.erase(found);
  --FOpen;
}

void HttpFront::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(FLock);
      FJobReady.wait(lock, [this] { return FStopWorkers || !FJobs.empty(); });
      // Stop is tested before the queue, so a stopping worker leaves without taking another job.
      if (FStopWorkers) return;
      job = std::move(FJobs.front());
      FJobs.pop_front();
    }
    std::string answer;
    try {
      // Called without the lock, so a slow answer holds up neither the queue nor the poll thread.
      // With several workers the callback runs concurrently and must allow for that.
      answer = FAnswer(job.request, job.ip, job.port);
    } catch (const std::exception& error) {
      servicelog::Error(kModule, std::string("request failed: ") + error.what());
    }
    // Also covers a logged exception, which leaves the answer empty, so the client gets a 500
    // rather than silence.
    if (answer.empty()) answer = StatusLine(500, "Internal Server Error");
    {
      std::lock_guard lock(FLock);
      FAnswers.emplace_back(job.id, std::move(answer));
    }
    Wake();
  }
}

void HttpFront::CollectAnswers() {
  std::vector<std::pair<int, std::string>> answers;
  {
    std::lock_guard lock(FLock);
    // Swapping keeps the lock short; sending then happens without holding up the workers.
    answers.swap(FAnswers);
  }
  for (auto& [id, answer] : answers) {
    const auto found = FConnections.find(id);
    // The client may have gone while the worker was busy; its answer is then dropped.
    if (found == FConnections.end()) continue;
    found->second.output = std::move(answer);
    found->second.phase = Connection::Phase::Writing;
    found->second.writingSince = FClock.Now();
    // Tries to send at once instead of waiting for the next poll. Write may erase the connection,
    // so `found` must not be used after this.
    Write(found->second);
  }
}

void HttpFront::EnforceDeadlines() {
  const uint32_t now = FClock.Now();
  // Ids are gathered first because Close erases from the map being walked.
  std::vector<int> late;
  for (const auto& [id, connection] : FConnections) {
    switch (connection.phase) {
      case Connection::Phase::Reading:
        // The first limit counts from the opening and never moves: with 10000 ms, a client sending
        // one byte a second is still closed after ten. The second catches one that falls silent
        // earlier.
        if (TicksBetween(connection.opened, now) >= FLimits.requestDeadlineMs ||
            TicksBetween(connection.lastActivity, now) >= FLimits.idleMs)
          late.push_back(id);
        break;
      case Connection::Phase::Writing:
        // Counts from the start of writing, not from the last progress, so a client reading very
        // slowly is closed as well.
        if (TicksBetween(connection.writingSince, now) >= FLimits.writeDeadlineMs)
          late.push_back(id);
        break;
      case Connection::Phase::Working:
        break;
    }
  }
  for (const int id : late) Close(id);
}

}  // namespace web
