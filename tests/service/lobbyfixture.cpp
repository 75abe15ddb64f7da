/*
 * Builds the lobby from the store upwards and records the service log, which server threads and
 * the test share under FLogLock. SetUp leaves the server stopped; StartServer must run before Port
 * is used.
 */
#include "lobbyfixture.h"

#include "service/log.h"

void LobbyFixture::SetUp() {
  servicelog::SetSink([this](servicelog::Level, const std::string& line) {
    std::lock_guard lock(FLogLock);
    FLog.push_back(line);
  });
  FStore = std::make_unique<Store>(FDir.filePath("lobby.db").toStdString());
  FLogin = std::make_unique<LoginHandler>(
      *FStore, LoginSettings{kRequiredVersion, {"127.0.0.1,0", "10.1.1.1,1"}});
  FBank = std::make_unique<BankHandler>(*FStore);
  FDispatcher = std::make_unique<LobbyDispatcher>(*FLogin, *FBank);
}

void LobbyFixture::TearDown() {
  // The server goes first, while the sink and the handlers it refers to still exist.
  FServer.reset();
  servicelog::SetSink(nullptr);
}

void LobbyFixture::StartServer(uint32_t burst, uint32_t perSecond) {
  LobbyServerOptions options;
  // Port 0 lets the kernel pick a free one.
  options.port = 0;
  options.burstRequests = burst;
  options.requestsPerSecond = perSecond;
  options.clock = &FClock;
  FServer = std::make_unique<LobbyServer>(*FDispatcher, options);
  std::string error;
  ASSERT_TRUE(FServer->Start(error)) << error;
  ASSERT_NE(FServer->Port(), 0);
}

std::vector<std::string> LobbyFixture::LogLines() const {
  std::lock_guard lock(FLogLock);
  return FLog;
}
