#pragma once
// How many users each room shows right now, as an ordinary user's list
// counts them (hidden users left out). The hall's thread writes it at
// every entry and leave; the web pages' threads read it.

#include <cstdint>
#include <map>
#include <mutex>

namespace rooms {

class OnlineCounts {
 public:
  void Set(int64_t room, int count);
  // 0 for a room nobody is in.
  int Of(int64_t room) const;

 private:
  mutable std::mutex FLock;
  std::map<int64_t, int> FCounts;  // guarded by FLock; empty rooms are left out
};

}  // namespace rooms
