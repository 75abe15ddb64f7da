#pragma once
// Reads the connection attempts of an ENet client out of the datagrams a
// port received. Each attempt is one connect request with its own
// connection id; ENet sends the request again while it has no answer, and
// those copies belong to the same attempt.

#include <cstdint>
#include <optional>
#include <vector>

#include "testserver.h"

// What one datagram carrying a connect request says.
struct ConnectRequest {
  uint16_t sentTime = 0;  // the sender's clock when it went out, in ms (low 16 bits)
  uint32_t connectId = 0;
};

// The connect request a datagram opens with, or nothing for any other
// datagram (including a truncated one).
std::optional<ConnectRequest> ReadConnectRequest(const Bytes& datagram);

struct ConnectAttempt {
  uint16_t sourcePort = 0;
  uint32_t connectId = 0;
  uint16_t firstSentTime = 0;  // of the attempt's first datagram
  int datagrams = 0;           // the first one and its resends
};

struct AttemptLog {
  // In the order the attempts began.
  std::vector<ConnectAttempt> attempts;
  // Datagrams that carry no connect request.
  int others = 0;
  // A datagram of an attempt arrived after a later attempt had begun.
  bool interleaved = false;
};

AttemptLog ReadAttempts(const std::vector<Datagram>& datagrams);
