#pragma once
// The packets a media client and the media relay exchange besides RTP and
// RTCP, on the same UDP sockets. RTP and RTCP start with version 2 (first
// byte 0x80 to 0xBF); a relay packet starts with the three bytes "VRL",
// which no RTP or RTCP packet can.
//
// A client socket says hello before anything it sends is forwarded, and
// again every couple of seconds while it is open: the relay learns the
// socket's address as the network (and any NAT on the way) shows it, and
// the hello carries the ticket that proves who sends it. The relay answers
// every hello with Accepted or Refused, so a client knows when it is
// admitted and keeps resending until it is.
//
// A ticket is 24 bytes: the user ID of the stream's publisher, the user ID
// of the ticket's holder (both big-endian) and the holder's 16-byte media
// secret, which the room service gives each member at entry for that room
// alone and forgets when the member leaves.
//
// Channels let a client use one socket for everything (channel 0) or a
// socket per RTP session and direction of RTCP (channels 1 to 7): the relay
// forwards what arrives from the publisher's binding of a channel to every
// viewer's binding of the same channel, and RTCP from a viewer's binding to
// the publisher's binding of that channel.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mediarelay {

constexpr size_t kSecretBytes = 16;
constexpr size_t kTicketBytes = 4 + 4 + kSecretBytes;
constexpr uint8_t kMaxChannel = 7;

// How often an open client socket repeats its hello, and how long the relay
// keeps a binding that has sent nothing.
constexpr int kHelloIntervalMs = 2000;
constexpr int kBindingIdleMs = 10000;

enum class PacketType : uint8_t {
  PublishHello = 1,  // the publisher's socket: it sends the stream
  ViewHello = 2,     // a viewer's socket: it receives the stream
  Accepted = 0x81,
  Refused = 0x82,
};

using Secret = std::array<uint8_t, kSecretBytes>;

struct Ticket {
  uint32_t streamUserId = 0;
  uint32_t holderUserId = 0;
  Secret secret{};
};

// "VRL", type, channel, ticket.
struct Hello {
  PacketType type = PacketType::ViewHello;
  uint8_t channel = 0;
  Ticket ticket;
};

// "VRL", type, channel, stream user ID.
struct Answer {
  PacketType type = PacketType::Accepted;
  uint8_t channel = 0;
  uint32_t streamUserId = 0;
};

constexpr size_t kHelloBytes = 3 + 1 + 1 + kTicketBytes;
constexpr size_t kAnswerBytes = 3 + 1 + 1 + 4;

// True for a packet that starts with the relay's magic bytes.
bool IsRelayPacket(const uint8_t* data, size_t size);
// RTP and RTCP share version 2; RTCP packet types are 192 to 223 in the
// second byte (RFC 5761).
bool IsRtp(const uint8_t* data, size_t size);
bool IsRtcp(const uint8_t* data, size_t size);

std::string EncodeTicket(const Ticket& ticket);
std::optional<Ticket> DecodeTicket(const uint8_t* data, size_t size);

std::string EncodeHello(const Hello& hello);
// Empty for anything that is not exactly a well-formed hello.
std::optional<Hello> DecodeHello(const uint8_t* data, size_t size);

std::string EncodeAnswer(const Answer& answer);
std::optional<Answer> DecodeAnswer(const uint8_t* data, size_t size);

}  // namespace mediarelay
