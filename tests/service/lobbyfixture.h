#pragma once
// A lobby server on a kernel-given port over a store in a temporary folder,
// with the service log recorded.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/ticks.h"
#include "service/bank/bankhandler.h"
#include "service/lobby/lobbydispatcher.h"
#include "service/lobby/lobbyserver.h"
#include "service/lobby/loginhandler.h"
#include "service/store/store.h"

// A clock the test sets while the server thread reads it.
class SharedClock : public Clock {
 public:
  uint32_t Now() const override { return FNow.load(); }
  void Advance(uint32_t ms) { FNow += ms; }

 private:
  std::atomic<uint32_t> FNow{1000};
};

class LobbyFixture : public ::testing::Test {
 protected:
  static constexpr char kRequiredVersion[] = "1.0.0.1";

  void SetUp() override;
  void TearDown() override;

  // Starts the server with the given request budget of each peer.
  void StartServer(uint32_t burst = 100000, uint32_t perSecond = 100000);
  uint16_t Port() const { return FServer->Port(); }
  std::vector<std::string> LogLines() const;

  QTemporaryDir FDir;
  SharedClock FClock;
  std::unique_ptr<Store> FStore;
  std::unique_ptr<LoginHandler> FLogin;
  std::unique_ptr<BankHandler> FBank;
  std::unique_ptr<LobbyDispatcher> FDispatcher;
  std::unique_ptr<LobbyServer> FServer;

 private:
  mutable std::mutex FLogLock;  // guards FLog
  std::vector<std::string> FLog;
};
