#pragma once
// What the rooms module tells a media relay: who is in which room with
// which media secret, whose stream is open, and, for a restricted stream,
// who may watch it. The relay admits a socket only on a ticket that
// matches all of it. Every call is thread-safe and takes effect before it
// returns.

#include <cstdint>

#include "common/mediarelay.h"

namespace media {

class MediaAdmission {
 public:
  virtual ~MediaAdmission() = default;
  // The member's secret for that room; a second call replaces the first
  // and ends the bindings made with it.
  virtual void AddMember(int64_t roomId, uint32_t userId, const mediarelay::Secret& secret) = 0;
  // Forgets the member, ends every binding it holds in that room and takes
  // it off every stream's allowed viewers there.
  virtual void RemoveMember(int64_t roomId, uint32_t userId) = 0;
  // An open stream admits every member of its room as a viewer, or, when
  // restricted, only the viewers allowed to it (and its publisher). Opening
  // an open stream in the other mode changes it: made restricted, it ends
  // its viewers' bindings until they are allowed.
  virtual void OpenStream(int64_t roomId, uint32_t publisherId, bool restricted) = 0;
  void OpenStream(int64_t roomId, uint32_t publisherId) { OpenStream(roomId, publisherId, false); }
  // Ends the stream's bindings, the publisher's and every viewer's, and
  // forgets its allowed viewers.
  virtual void CloseStream(int64_t roomId, uint32_t publisherId) = 0;
  // The viewers of a restricted stream; nothing for a stream not open.
  virtual void AllowViewer(int64_t roomId, uint32_t publisherId, uint32_t viewerId) = 0;
  // Ends the viewer's bindings of the stream at once.
  virtual void DisallowViewer(int64_t roomId, uint32_t publisherId, uint32_t viewerId) = 0;
};

}  // namespace media
