#include "fault_tcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

TcpProbe::TcpProbe(const char* fromAddress, uint16_t port) {
  FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, fromAddress, &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  // Binding first fixes the source address the server sees; port 0 lets the kernel pick one.
  if (bind(FFd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(FFd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    close(FFd);
    FFd = -1;
  }
}

TcpProbe::~TcpProbe() {
  if (FFd >= 0) close(FFd);
}

bool TcpProbe::Send(const std::string& bytes) {
  // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising SIGPIPE.
  return FFd >= 0 &&
         send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string TcpProbe::ReadAll(int boundMs) {
  std::string received;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (FFd >= 0 && std::chrono::steady_clock::now() < end) {
    pollfd polled{FFd, POLLIN, 0};
    // Polling in 20 ms slices keeps a silent server from blocking recv past the bound.
    if (poll(&polled, 1, 20) <= 0) continue;
    char block[4096];
    const ssize_t count = recv(FFd, block, sizeof block, 0);
    if (count <= 0) break;
    received.append(block, static_cast<size_t>(count));
  }
  return received;
}

bool TcpProbe::ClosedByServer(int boundMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (FFd >= 0 && std::chrono::steady_clock::now() < end) {
    pollfd polled{FFd, POLLIN, 0};
    if (poll(&polled, 1, 20) <= 0) continue;
    char block[4096];
    // Pending data must be drained before recv can report the close (0) or a reset (-1).
    if (recv(FFd, block, sizeof block, 0) <= 0) return true;
  }
  return false;
}
