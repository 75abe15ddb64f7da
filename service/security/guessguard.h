#pragma once
// Limits password guessing: failed proofs count per account and per
// address. After a few free failures each further try has to wait a
// delay that doubles with every failure, and after many a key is locked
// for a while. A success clears its account's count. Thread-safe: the
// lobby, the rooms and the web pages share one guard.

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "common/ticks.h"

struct GuessLimits {
  int freeFailures = 3;             // failures before any delay
  uint32_t firstDelayMs = 1000;     // the delay after the first counted failure
  uint32_t maxDelayMs = 60 * 1000;  // the delay grows no further
  int lockFailures = 10;            // failures that lock the key
  uint32_t lockMs = 15 * 60 * 1000;
  // A key without a failure for this long starts afresh.
  uint32_t forgetMs = 30 * 60 * 1000;
  // Keys kept at most; the oldest are forgotten first under a flood of
  // made-up names.
  size_t maxKeys = 100000;
};

class GuessGuard {
 public:
  GuessGuard(const Clock& clock, GuessLimits limits = {});

  // Milliseconds until the account may be tried from the address; 0: now.
  // An empty account text checks the address alone.
  uint32_t WaitMs(const std::string& account, uint32_t address);
  void Failed(const std::string& account, uint32_t address);
  void Succeeded(const std::string& account);
  // Accounts and addresses remembered now.
  size_t KeyCount();

 private:
  struct Entry {
    int failures = 0;
    uint32_t lastFailure = 0;
  };

  uint32_t WaitOf(const std::string& key, uint32_t now);
  void Count(const std::string& key, uint32_t now);
  void ForgetOldest();

  const Clock& FClock;
  GuessLimits FLimits;
  std::mutex FLock;  // guards FEntries
  std::unordered_map<std::string, Entry> FEntries;
};

// The refusal a user reads while a wait lasts: it names the seconds left.
std::string WaitRefusalText(uint32_t waitMs);
