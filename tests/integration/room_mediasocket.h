#pragma once
// A media client's socket on loopback, speaking to the service's relay with
// the tickets an engine hands out.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>

#include "common/mediarelay.h"
#include "room_testkit.h"

namespace roomtest {

class MediaSocket {
 public:
  explicit MediaSocket(uint16_t relayPort) : FSocket(socket(AF_INET, SOCK_DGRAM, 0)) {
    FRelay.sin_family = AF_INET;
    FRelay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    FRelay.sin_port = htons(relayPort);
  }
  ~MediaSocket() { close(FSocket); }
  MediaSocket(const MediaSocket&) = delete;
  MediaSocket& operator=(const MediaSocket&) = delete;

  void Send(const std::string& bytes) {
    sendto(FSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&FRelay),
           sizeof FRelay);
  }
  // The next packet within timeoutMs, or none.
  std::optional<std::string> Receive(int timeoutMs = 5000) {
    pollfd wait{FSocket, POLLIN, 0};
    if (poll(&wait, 1, timeoutMs) != 1) return std::nullopt;
    char buffer[2048];
    const ssize_t got = recv(FSocket, buffer, sizeof buffer, 0);
    return got < 0 ? std::nullopt : std::optional<std::string>(std::string(buffer, got));
  }
  // Whether a packet is waiting already.
  bool HasPending() { return Receive(0).has_value(); }
  // Says hello with the engine's ticket; the relay's answer.
  std::optional<mediarelay::PacketType> Hello(mediarelay::PacketType type, const uint8_t* ticket) {
    const auto decoded = mediarelay::DecodeTicket(ticket, mediarelay::kTicketBytes);
    if (!decoded) return std::nullopt;
    Send(mediarelay::EncodeHello({type, 0, *decoded}));
    const auto answer = Receive();
    if (!answer) return std::nullopt;
    const auto parsed =
        mediarelay::DecodeAnswer(reinterpret_cast<const uint8_t*>(answer->data()), answer->size());
    return parsed ? std::optional(parsed->type) : std::nullopt;
  }

 private:
  int FSocket;
  sockaddr_in FRelay{};
};

using Ticket = std::array<uint8_t, mediarelay::kTicketBytes>;

inline std::optional<Ticket> TicketOf(Client& client, uint32_t stream) {
  Ticket ticket{};
  if (client.engine->GetMediaTicket(stream, ticket.data(), ticket.size()) !=
      static_cast<int32_t>(ticket.size())) {
    return std::nullopt;
  }
  return ticket;
}

// An RTP packet whose payload is the mark.
inline std::string Rtp(const std::string& mark) {
  return std::string("\x80\x60\x00\x01\x00\x00\x00\x01\x11\x22\x33\x44", 12) + mark;
}

}  // namespace roomtest
