#pragma once
// The service's settings: ports, the database file, the client version the
// lobby asks for and the room servers it hands out. Read from an optional
// file of "key = value" lines; every key has a default, so the service runs
// without one. A port of 0 lets the kernel pick a free one (tests).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "service/security/guessguard.h"

struct ServiceConfig {
  std::string bindAddress = "127.0.0.1";
  uint16_t lobbyPort = 7400;  // lobby and bank
  uint16_t roomPort = 10086;
  uint16_t webPort = 8080;
  // The media relay's UDP port; unset: the room port + 1, or 0 (the
  // kernel picks) when the room port is 0.
  std::optional<uint16_t> mediaPort;
  // The relay's address the video notices give clients (IPv4); empty: the
  // bind address. The second address serves users of another carrier;
  // empty: none.
  std::string mediaAddress;
  std::string mediaSecondAddress;
  std::string databasePath = "velora.db";
  // Four-part version text; the default is the version of this build,
  // which is the client's own.
  std::string requiredVersion;
  // Room server entries of the login result, "address,network kind"; at
  // most 20 are sent. Empty: one entry for the lobby's own address.
  std::vector<std::string> roomServers;
  // Sessions one address may hold on each ENet port, and the time a
  // session has to log in or enter a room before it is dropped.
  uint32_t sessionsPerAddress = 64;
  uint32_t proofDeadlineMs = 5000;
  // Failed logins and entries: delays and the temporary lock.
  GuessLimits guessing;
  // The longest a store call waits for a database another process holds.
  uint32_t storeBusyMs = 2000;
  // The web port: the largest request body (chunked ones too), the time a
  // whole request may take to arrive, connections one address may hold,
  // the time an idle connection is kept and the connections in all.
  uint32_t webMaxBodyBytes = 16 * 1024;
  uint32_t webRequestDeadlineMs = 10000;
  uint32_t webConnectionsPerAddress = 16;
  uint32_t webIdleMs = 5000;
  uint32_t webMaxConnections = 1024;
  // Every key of the file, including ones the modules above do not know,
  // so a module can read a setting of its own without a change here.
  std::map<std::string, std::string> values;

  // The room server entries the lobby sends.
  std::vector<std::string> EffectiveRoomServers() const;
  uint16_t EffectiveMediaPort() const;
  // The notices' addresses, IPv4 in network byte order; 0 for none.
  uint32_t MediaAddress() const;
  uint32_t MediaSecondAddress() const;
};

struct ConfigResult {
  std::optional<ServiceConfig> config;
  std::string error;  // set when config is empty: file, line and reason
};

ConfigResult ParseServiceConfig(const std::string& text, const std::string& sourceName);
ConfigResult LoadServiceConfig(const std::string& fileName);

// The default config file looked for in the current folder when the
// command line names none.
inline constexpr char kDefaultConfigFile[] = "velora-service.conf";
inline constexpr int kMaxRoomServers = 20;
