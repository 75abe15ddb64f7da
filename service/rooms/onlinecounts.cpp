/*
 * Keeps user counts by room behind one mutex; a count of zero or less removes the entry, which
 * reads as 0.
 */
#include "service/rooms/onlinecounts.h"

namespace rooms {

void OnlineCounts::Set(int64_t room, int count) {
  const std::lock_guard<std::mutex> lock(FLock);
  if (count > 0)
    FCounts[room] = count;
  else
    FCounts.erase(room);
}

int OnlineCounts::Of(int64_t room) const {
  const std::lock_guard<std::mutex> lock(FLock);
  const auto found = FCounts.find(room);
  return found != FCounts.end() ? found->second : 0;
}

}  // namespace rooms
