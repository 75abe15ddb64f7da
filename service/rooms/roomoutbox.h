#pragma once
// What the room hall needs of the transport: sessions are numbers, the
// transport turns them into peers.

#include <cstdint>
#include <string>
#include <vector>

#include "room.pb.h"

namespace rooms {

using SessionId = uint64_t;

class RoomOutbox {
 public:
  virtual ~RoomOutbox() = default;
  virtual void Send(SessionId session, const velora::room::ServerMessage& message) = 0;
  // One message to many sessions, encoded once.
  virtual void Broadcast(const std::vector<SessionId>& sessions,
                         const velora::room::ServerMessage& message) = 0;
  // Ends the session after what was sent to it so far.
  virtual void Disconnect(SessionId session) = 0;
};

}  // namespace rooms
