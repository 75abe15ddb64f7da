// velora-service: the lobby and bank, the rooms, the media relay and the
// web pages the client talks to, in one program.
//
//   velora-service [--config FILE]
//
// Without --config it reads velora-service.conf from the current folder
// when there is one, else it runs on its defaults. Once every port is
// bound it prints one line to standard output,
//   velora-service ready lobby=7400 ...
// with the port of each module (useful with ports of 0, which the kernel
// picks), and it runs until SIGINT or SIGTERM. The log goes to standard
// error.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "service/bank/bankhandler.h"
#include "service/config.h"
#include "service/lobby/lobbydispatcher.h"
#include "service/lobby/lobbyserver.h"
#include "service/lobby/loginhandler.h"
#include "service/log.h"
#include "service/media/mediarelay.h"
#include "service/rooms/giftsettings.h"
#include "service/rooms/roomservice.h"
#include "service/rooms/sealoffers.h"
#include "service/store/store.h"
#include "service/web/webservice.h"

namespace {

struct Arguments {
  std::string configFile;
  bool help = false;
  std::string error;
};

Arguments ParseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      arguments.help = true;
    } else if (argument == "--config" && i + 1 < argc) {
      arguments.configFile = argv[++i];
    } else {
      arguments.error = "unknown argument: " + argument;
    }
  }
  return arguments;
}

ConfigResult ReadConfig(const std::string& configFile) {
  if (!configFile.empty()) return LoadServiceConfig(configFile);
  if (std::filesystem::exists(kDefaultConfigFile)) return LoadServiceConfig(kDefaultConfigFile);
  return ParseServiceConfig({}, "defaults");
}

// The ports of the started modules, announced once all are bound.
class ReadyLine {
 public:
  void Add(const std::string& module, uint16_t port) {
    FText += " " + module + "=" + std::to_string(port);
  }
  void Print() const {
    std::printf("velora-service ready%s\n", FText.c_str());
    std::fflush(stdout);
  }

 private:
  std::string FText;
};

// SIGINT and SIGTERM are taken by sigwait; blocked before any thread starts,
// so every thread inherits the mask.
sigset_t BlockStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

// The address of the first room server the lobby hands out: the one the
// web pages' room links name.
std::string FirstRoomServerAddress(const ServiceConfig& config) {
  const std::string entry = config.EffectiveRoomServers().front();
  return entry.substr(0, entry.find(','));
}

int Fail(const std::string& text) {
  servicelog::Error("service", text);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments arguments = ParseArguments(argc, argv);
  if (arguments.help) {
    std::printf("usage: velora-service [--config FILE]\n");
    return 0;
  }
  if (!arguments.error.empty()) return Fail(arguments.error);
  const ConfigResult loaded = ReadConfig(arguments.configFile);
  if (!loaded.config) return Fail("settings: " + loaded.error);
  const ServiceConfig& config = *loaded.config;
  const sigset_t stopSignals = BlockStopSignals();

  std::unique_ptr<Store> store;
  try {
    store = std::make_unique<Store>(config.databasePath,
                                    StoreOptions{config.roomPort ? config.roomPort : 10086, true});
  } catch (const StoreError& error) {
    return Fail(std::string("store: ") + error.what());
  }
  store->WithDatabase(
      [&](Database& db) { db.SetBusyTimeout(static_cast<int>(config.storeBusyMs)); });
  ReadyLine ready;

  // One guard for every port that checks a password, so a guesser gains
  // nothing by changing ports.
  GuessGuard guard(SystemClock::Instance(), config.guessing);
  LoginHandler login(*store, {config.requiredVersion, config.EffectiveRoomServers()}, &guard);
  BankHandler bank(*store, &guard);
  LobbyDispatcher dispatcher(login, bank);
  LobbyServerOptions lobbyOptions;
  lobbyOptions.bindAddress = config.bindAddress;
  lobbyOptions.port = config.lobbyPort;
  lobbyOptions.sessions.sessionsPerAddress = config.sessionsPerAddress;
  lobbyOptions.sessions.proofDeadlineMs = config.proofDeadlineMs;
  LobbyServer lobby(dispatcher, lobbyOptions);
  std::string error;
  if (!lobby.Start(error)) return Fail("lobby: " + error);
  ready.Add("lobby", lobby.Port());
  // The relay first: the rooms tell it who may send and receive, and
  // their notices name its port.
  media::MediaRelay relay;
  if (!relay.Start(config.bindAddress, config.EffectiveMediaPort())) {
    return Fail("media: cannot bind UDP port " + std::to_string(config.EffectiveMediaPort()));
  }
  rooms::RoomServiceOptions roomOptions;
  roomOptions.sessions.sessionsPerAddress = config.sessionsPerAddress;
  roomOptions.sessions.proofDeadlineMs = config.proofDeadlineMs;
  roomOptions.hall.guessGuard = &guard;
  roomOptions.hall.media = &relay;
  if (!rooms::ReadGiftSettings(config.values, roomOptions.hall, error)) return Fail(error);
  roomOptions.hall.seals = rooms::ReadSealOffers(rooms::SealCatalogueFile(config.values));
  roomOptions.hall.mediaEndpoint = {config.MediaAddress(), config.MediaSecondAddress(),
                                    relay.Port()};
  rooms::RoomService roomService(*store, roomOptions);
  if (!roomService.Start(config.bindAddress, config.roomPort)) return Fail("rooms: cannot bind");
  ready.Add("rooms", roomService.Port());
  ready.Add("media", relay.Port());
  web::WebOptions webOptions;
  webOptions.roomServerAddress = FirstRoomServerAddress(config);
  webOptions.maxBodyBytes = config.webMaxBodyBytes;
  webOptions.requestDeadlineMs = config.webRequestDeadlineMs;
  webOptions.idleMs = config.webIdleMs;
  webOptions.connectionsPerAddress = config.webConnectionsPerAddress;
  webOptions.maxConnections = config.webMaxConnections;
  webOptions.guessGuard = &guard;
  webOptions.onlineCount = [&roomService](int64_t room) { return roomService.OnlineCount(room); };
  webOptions.dataFolder = std::filesystem::absolute(config.databasePath).parent_path().string();
  web::WebService webService(*store, webOptions);
  if (!webService.Start(config.bindAddress, config.webPort)) return Fail("web: cannot bind");
  ready.Add("web", webService.Port());

  ready.Print();
  int received = 0;
  sigwait(&stopSignals, &received);
  servicelog::Info("service", "stopping on signal " + std::to_string(received));
  webService.Stop();
  lobby.Stop();
  roomService.Stop();
  relay.Stop();
  return 0;
}
