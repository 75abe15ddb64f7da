/*
 * Turns "key = value" text into a ServiceConfig, or into an error that names the source, the line
 * and the key. LoadServiceConfig reads a file and hands its text to ParseServiceConfig, which
 * splits each line and lets Apply check the value and store it. The first bad line ends the parse,
 * and the result then holds a default configuration beside the error. Values that depend on other
 * keys are worked out later by the Effective and Media methods, so the order of keys in the text
 * does not matter to them.
 */
#include "service/config.h"

#include <arpa/inet.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "common/version.h"

namespace {

// Stripping "\r" matters for files with CRLF line ends, because getline removes only the "\n".
// Text of nothing but blanks gives an empty string.
std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::optional<uint16_t> ParsePort(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing characters, so "80x" fails although from_chars reads 80 from it.
  // 65535 passes and 65536 does not; 0 is accepted as a port.
  if (error != std::errc() || end != text.data() + text.size() || value > 65535) return {};
  return static_cast<uint16_t>(value);
}

// Dotted IPv4 text in network byte order; empty when it is not one.
std::optional<uint32_t> ParseIpv4(const std::string& text) {
  in_addr address{};
  if (inet_pton(AF_INET, text.c_str(), &address) != 1) return {};
  return address.s_addr;
}

// An address that means "every interface" is no address to give a client.
std::string Reachable(const std::string& address) {
  return address == "0.0.0.0" ? "127.0.0.1" : address;
}

std::optional<uint32_t> ParseCount(const std::string& text) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return value;
}

// The keys that take a whole number, with the smallest value that makes
// sense, and where it goes.
struct CountKey {
  const char* key;
  uint32_t minimum;
  uint32_t ServiceConfig::*field;
};

// A row here is all a plain 32-bit number setting needs: Apply finds the key, checks the minimum
// and writes through the member pointer.
constexpr CountKey kCountKeys[] = {
    {"sessions_per_address", 1, &ServiceConfig::sessionsPerAddress},
    {"login_deadline_ms", 100, &ServiceConfig::proofDeadlineMs},
    {"store_busy_ms", 0, &ServiceConfig::storeBusyMs},
    {"web_max_body_bytes", 1, &ServiceConfig::webMaxBodyBytes},
    {"web_request_deadline_ms", 100, &ServiceConfig::webRequestDeadlineMs},
    {"web_connections_per_address", 1, &ServiceConfig::webConnectionsPerAddress},
    {"web_idle_ms", 100, &ServiceConfig::webIdleMs},
    {"web_max_connections", 1, &ServiceConfig::webMaxConnections},
};

// The guessing limits, kept in a record of their own.
std::string ApplyGuessing(GuessLimits& limits, const std::string& key, uint32_t value) {
  if (key == "guess_free_failures") {
    limits.freeFailures = static_cast<int>(value);
  } else if (key == "guess_first_delay_ms") {
    limits.firstDelayMs = value;
  } else if (key == "guess_max_delay_ms") {
    limits.maxDelayMs = value;
  } else if (key == "guess_lock_failures") {
    if (value == 0) return "must be at least 1";
    limits.lockFailures = static_cast<int>(value);
  } else if (key == "guess_lock_seconds") {
    // The bound also keeps the product below within 32 bits: 86400 seconds become 86,400,000 ms,
    // while anything above 4,294,967 seconds would wrap around.
    if (value > 24 * 3600) return "at most a day";
    limits.lockMs = value * 1000;
  }
  return {};
}

bool ValidVersion(const std::string& text) {
  int parts = 0;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, '.')) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value > 255)
      return false;
    ++parts;
  }
  // getline yields no empty part after a final dot, so "1.2.3.4." also counts four parts and needs
  // the test of the last character. Empty text has no parts, so back() is not reached for it.
  return parts == 4 && text.back() != '.';
}

bool ValidRoomServer(const std::string& entry) {
  const auto comma = entry.find(',');
  // The split is at the first comma, so "host,1,2" leaves the kind "1,2", which fails as a number.
  // A comma at the start would mean an empty address.
  if (comma == std::string::npos || comma == 0) return false;
  const std::string kind = entry.substr(comma + 1);
  int value = 0;
  const auto [end, error] = std::from_chars(kind.data(), kind.data() + kind.size(), value);
  // The client reads each entry as a text of at most 20 bytes.
  return !kind.empty() && error == std::errc() && end == kind.data() + kind.size() &&
         entry.size() <= 20;
}

// Applies one key; an error text when the value is not acceptable.
std::string Apply(ServiceConfig& config, const std::string& key, const std::string& value) {
  // Writes the target only after the text has parsed, so a refused value leaves the old port in
  // place.
  auto port = [&](uint16_t& target) -> std::string {
    const auto parsed = ParsePort(value);
    if (!parsed) return "not a port number: " + value;
    target = *parsed;
    return {};
  };
  for (const CountKey& entry : kCountKeys) {
    if (key != entry.key) continue;
    const auto parsed = ParseCount(value);
    if (!parsed || *parsed < entry.minimum)
      return "not a whole number of at least " + std::to_string(entry.minimum) + ": " + value;
    config.*entry.field = *parsed;
    return {};
  }
  if (key.rfind("guess_", 0) == 0) {
    const auto parsed = ParseCount(value);
    if (!parsed) return "not a whole number: " + value;
    return ApplyGuessing(config.guessing, key, *parsed);
  }
  if (key == "bind") {
    if (value.empty()) return "empty address";
    config.bindAddress = value;
  } else if (key == "lobby_port") {
    return port(config.lobbyPort);
  } else if (key == "room_port") {
    return port(config.roomPort);
  } else if (key == "web_port") {
    return port(config.webPort);
  } else if (key == "media_port") {
    // The field is optional, so the port is parsed into a local first. An explicit 0 is then
    // stored as set and keeps EffectiveMediaPort from deriving one.
    uint16_t parsed = 0;
    if (std::string error = port(parsed); !error.empty()) return error;
    config.mediaPort = parsed;
  } else if (key == "media_address" || key == "media_second_address") {
    const bool second = key == "media_second_address";
    // "0" names no second address, as the notices say it.
    if (second && (value.empty() || value == "0")) {
      config.mediaSecondAddress.clear();
      return {};
    }
    if (!ParseIpv4(value)) return "not an IPv4 address: " + value;
    (second ? config.mediaSecondAddress : config.mediaAddress) = value;
  } else if (key == "database") {
    if (value.empty()) return "empty database path";
    config.databasePath = value;
  } else if (key == "required_version") {
    if (!ValidVersion(value)) return "not a four-part version: " + value;
    config.requiredVersion = value;
  } else if (key == "room_server") {
    if (!ValidRoomServer(value)) return "not \"address,kind\" of at most 20 bytes: " + value;
    // Tested before the entry is added, so the list never grows beyond kMaxRoomServers. This key
    // adds an entry each time it appears, whereas a repeated single-value key replaces the earlier
    // value.
    if (static_cast<int>(config.roomServers.size()) >= kMaxRoomServers)
      return "more than 20 room servers";
    config.roomServers.push_back(value);
  }
  // A key that matched no branch ends here too: it counts as accepted and is kept in the values
  // map without changing any field.
  return {};
}

}  // namespace

std::vector<std::string> ServiceConfig::EffectiveRoomServers() const {
  if (!roomServers.empty()) return roomServers;
  const std::string host = bindAddress == "0.0.0.0" ? "127.0.0.1" : bindAddress;
  return {host + ",0"};
}

uint16_t ServiceConfig::EffectiveMediaPort() const {
  if (mediaPort) return *mediaPort;
  // Without a configured port, media takes the one after the room port, such as 7001 for 7000.
  // Room port 0 has no meaningful neighbour, and 65535 + 1 would not fit in 16 bits, so both give
  // 0.
  return roomPort != 0 && roomPort != 65535 ? static_cast<uint16_t>(roomPort + 1) : 0;
}

uint32_t ServiceConfig::MediaAddress() const {
  // The bind address is stored without an IPv4 check, so a host name there fails to parse and
  // gives 0.
  return ParseIpv4(Reachable(mediaAddress.empty() ? bindAddress : mediaAddress)).value_or(0);
}

uint32_t ServiceConfig::MediaSecondAddress() const {
  return mediaSecondAddress.empty() ? 0 : ParseIpv4(mediaSecondAddress).value_or(0);
}

ConfigResult ParseServiceConfig(const std::string& text, const std::string& sourceName) {
  ServiceConfig config;
  // Set before any line is read, so a required_version key in the text replaces this default.
  config.requiredVersion = CurrentFileVersion().toStdString();
  std::stringstream stream(text);
  std::string line;
  int number = 0;
  while (std::getline(stream, line)) {
    // Blank and comment lines are counted too, so the number in an error matches what an editor
    // shows.
    ++number;
    const std::string content = Trim(line);
    if (content.empty() || content[0] == '#' || content[0] == ';') continue;
    // Only the first equals sign splits the line: "database = a=b" gives the value "a=b". A "#"
    // after the start of a line belongs to the value.
    const auto equals = content.find('=');
    const std::string where = sourceName + ":" + std::to_string(number) + ": ";
    if (equals == std::string::npos) return {{}, where + "expected key = value"};
    const std::string key = Trim(content.substr(0, equals));
    const std::string value = Trim(content.substr(equals + 1));
    if (key.empty()) return {{}, where + "empty key"};
    if (const std::string error = Apply(config, key, value); !error.empty())
      return {{}, where + key + ": " + error};
    config.values[key] = value;
  }
  return {config, {}};
}

ConfigResult LoadServiceConfig(const std::string& fileName) {
  std::ifstream file(fileName, std::ios::binary);
  // A file that cannot be opened is an error, while an empty one parses to the defaults.
  if (!file) return {{}, fileName + ": cannot be read"};
  std::stringstream content;
  content << file.rdbuf();
  return ParseServiceConfig(content.str(), fileName);
}
