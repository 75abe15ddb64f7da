#pragma once
// What the rooms module tells a media relay: who is in which room with
// which media secret, and whose stream is open. The relay admits a socket
// only on a ticket that matches both. Every call is thread-safe and takes
// effect before it returns.

#include <cstdint>

#include "common/mediarelay.h"

namespace media {

class MediaAdmission {
 public:
  virtual ~MediaAdmission() = default;
  // The member's secret for that room; a second call replaces the first
  // and ends the bindings made with it.
  virtual void AddMember(int64_t roomId, uint32_t userId, const mediarelay::Secret& secret) = 0;
  // Forgets the member and ends every binding it holds in that room.
  virtual void RemoveMember(int64_t roomId, uint32_t userId) = 0;
  virtual void OpenStream(int64_t roomId, uint32_t publisherId) = 0;
  // Ends the stream's bindings, the publisher's and every viewer's.
  virtual void CloseStream(int64_t roomId, uint32_t publisherId) = 0;
};

}  // namespace media
