#pragma once
// How many accounts one address may make through the pages in a while: a
// guest account costs one page load, so without a budget anyone could fill
// the store with a loop. Read by the server's threads at once.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "common/ticks.h"

namespace web {

class AccountBudget {
 public:
  // At most `perWindow` accounts from one address within `windowMs`.
  AccountBudget(const Clock& clock, int perWindow, uint32_t windowMs);

  // True, and the account counted, when the address may make one more.
  bool Take(const std::string& address);

 private:
  void ForgetOld(std::deque<uint32_t>& made, uint32_t now) const;
  void PruneIdle(uint32_t now);

  const Clock& FClock;
  const int FPerWindow;
  const uint32_t FWindowMs;
  std::mutex FLock;                                   // guards FMade
  std::map<std::string, std::deque<uint32_t>> FMade;  // ticks of the accounts made
};

}  // namespace web
