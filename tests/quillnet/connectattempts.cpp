/*
 * Decodes each received datagram as an ENet connect request, then joins it to the attempt with the
 * same source port and connection id or begins a new one, while datagrams that do not decode are
 * only counted.
 */
#include "connectattempts.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstring>

std::optional<ConnectRequest> ReadConnectRequest(const Bytes& datagram) {
  // A connect request asks for an acknowledgement, so its header carries
  // the sending time; the client never compresses and sends no checksum.
  ENetProtocolHeader header;
  ENetProtocolConnect connect;
  // The size is checked first because the two copies below read this many bytes; extra bytes after
  // the request are accepted.
  if (datagram.size() < sizeof header + sizeof connect) return std::nullopt;
  std::memcpy(&header, datagram.data(), sizeof header);
  std::memcpy(&connect, datagram.data() + sizeof header, sizeof connect);
  const uint16_t flags = ENET_NET_TO_HOST_16(header.peerID) & ENET_PROTOCOL_HEADER_FLAG_MASK;
  if (flags != ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) return std::nullopt;
  if ((connect.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT)
    return std::nullopt;
  return ConnectRequest{ENET_NET_TO_HOST_16(header.sentTime),
                        ENET_NET_TO_HOST_32(connect.connectID)};
}

AttemptLog ReadAttempts(const std::vector<Datagram>& datagrams) {
  AttemptLog log;
  for (const Datagram& datagram : datagrams) {
    const std::optional<ConnectRequest> request = ReadConnectRequest(datagram.data);
    if (!request) {
      ++log.others;
      continue;
    }
    const auto same = [&](const ConnectAttempt& attempt) {
      return attempt.sourcePort == datagram.sourcePort && attempt.connectId == request->connectId;
    };
    const auto known = std::find_if(log.attempts.begin(), log.attempts.end(), same);
    if (known == log.attempts.end()) {
      log.attempts.push_back({datagram.sourcePort, request->connectId, request->sentTime, 1});
      continue;
    }
    ++known->datagrams;
    // Attempts stand in the order they began, so a match before the last entry means a later
    // attempt exists: A, B, A matches the first of two and sets the flag, while A, A, B does not.
    if (known + 1 != log.attempts.end()) log.interleaved = true;
  }
  return log;
}
