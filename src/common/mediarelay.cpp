/*
 * Builds and parses the relay's own packets and tells them apart from RTP and RTCP by their first
 * bytes. Hellos and answers share a five-byte header of magic, type and channel; a hello then
 * carries a ticket, an answer just the stream's user ID. Decoders demand the exact length before
 * reading any field, and give nothing for a wrong magic, type or channel.
 */
#include "common/mediarelay.h"

#include <cstring>

namespace mediarelay {

namespace {

constexpr uint8_t kMagic[3] = {'V', 'R', 'L'};

void PutU32(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value >> 24));
  out.push_back(static_cast<char>(value >> 16));
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value));
}

// The bytes are widened before shifting because a first byte of 0x80 or more, shifted by 24 as a
// plain int, would not fit its positive range.
uint32_t GetU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

std::string Header(PacketType type, uint8_t channel) {
  std::string out(reinterpret_cast<const char*>(kMagic), sizeof kMagic);
  out.push_back(static_cast<char>(type));
  out.push_back(static_cast<char>(channel));
  return out;
}

bool IsHelloType(uint8_t type) {
  return type == static_cast<uint8_t>(PacketType::PublishHello) ||
         type == static_cast<uint8_t>(PacketType::ViewHello);
}

bool IsAnswerType(uint8_t type) {
  return type == static_cast<uint8_t>(PacketType::Accepted) ||
         type == static_cast<uint8_t>(PacketType::Refused);
}

}  // namespace

bool IsRelayPacket(const uint8_t* data, size_t size) {
  return size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

// Twelve bytes is the fixed RTP header. The second byte holds the marker bit and payload type:
// type 96 reads as 96, or 224 with the marker, both outside the RTCP range. A relay packet fails
// on version, since 'V' is 0x56 and 0x56 >> 6 is 1.
bool IsRtp(const uint8_t* data, size_t size) {
  return size >= 12 && (data[0] >> 6) == 2 && !(data[1] >= 192 && data[1] <= 223);
}

bool IsRtcp(const uint8_t* data, size_t size) {
  return size >= 8 && (data[0] >> 6) == 2 && data[1] >= 192 && data[1] <= 223;
}

std::string EncodeTicket(const Ticket& ticket) {
  std::string out;
  PutU32(out, ticket.streamUserId);
  PutU32(out, ticket.holderUserId);
  out.append(reinterpret_cast<const char*>(ticket.secret.data()), ticket.secret.size());
  return out;
}

std::optional<Ticket> DecodeTicket(const uint8_t* data, size_t size) {
  if (size != kTicketBytes) return std::nullopt;
  Ticket ticket;
  ticket.streamUserId = GetU32(data);
  ticket.holderUserId = GetU32(data + 4);
  std::memcpy(ticket.secret.data(), data + 8, kSecretBytes);
  return ticket;
}

std::string EncodeHello(const Hello& hello) {
  return Header(hello.type, hello.channel) + EncodeTicket(hello.ticket);
}

std::optional<Hello> DecodeHello(const uint8_t* data, size_t size) {
  // The size test must stay first: it makes the reads of data[3] and data[4] valid.
  if (size != kHelloBytes || !IsRelayPacket(data, size) || !IsHelloType(data[3]) ||
      data[4] > kMaxChannel) {
    return std::nullopt;
  }
  // The ticket starts at 5, after three magic bytes, type and channel; 29 bytes in all leave
  // exactly kTicketBytes.
  auto ticket = DecodeTicket(data + 5, kTicketBytes);
  if (!ticket) return std::nullopt;
  return Hello{static_cast<PacketType>(data[3]), data[4], *ticket};
}

std::string EncodeAnswer(const Answer& answer) {
  std::string out = Header(answer.type, answer.channel);
  PutU32(out, answer.streamUserId);
  return out;
}

std::optional<Answer> DecodeAnswer(const uint8_t* data, size_t size) {
  if (size != kAnswerBytes || !IsRelayPacket(data, size) || !IsAnswerType(data[3]) ||
      data[4] > kMaxChannel) {
    return std::nullopt;
  }
  return Answer{static_cast<PacketType>(data[3]), data[4], GetU32(data + 5)};
}

}  // namespace mediarelay
