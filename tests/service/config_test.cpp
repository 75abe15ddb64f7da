// The service's settings file.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "common/version.h"
#include "service/config.h"

// Settings text goes straight into ParseServiceConfig, and the name beside it serves to label
// error messages. The result carries either a config or an error, so tests assert the config
// before they dereference it. Some values are not stored as written but worked out by the
// Effective and Media methods from several keys, and these are tested through those methods. An
// empty text is valid and gives the defaults, whereas a file that cannot be read is an error.
TEST(ServiceConfig, WithoutAFileTheDefaultsHold) {
  const ConfigResult result = ParseServiceConfig("", "defaults");
  ASSERT_TRUE(result.config);
  const ServiceConfig& c = *result.config;
  EXPECT_EQ(c.lobbyPort, 7400);
  EXPECT_EQ(c.roomPort, 10086);
  EXPECT_EQ(c.webPort, 8080);
  EXPECT_EQ(c.databasePath, "velora.db");
  EXPECT_EQ(c.requiredVersion, CurrentFileVersion().toStdString());
  EXPECT_EQ(c.EffectiveRoomServers(), std::vector<std::string>{"127.0.0.1,0"});
}

TEST(ServiceConfig, KeysCommentsAndRepeatedRoomServers) {
  // The input mixes blanks around keys and values, a carriage return before the line end and both
  // comment signs. Port 0 is accepted. A repeated room_server adds an entry in file order instead
  // of replacing the one before.
  const ConfigResult result = ParseServiceConfig(
      "# settings\n"
      "; another comment\n"
      "  lobby_port = 0 \r\n"
      "room_port=20000\n"
      "web_port = 8081\n"
      "database = /tmp/x.db\n"
      "required_version = 2.1.0.7\n"
      "room_server = 10.0.0.1,1\n"
      "room_server = rooms.example,0\n"
      "web_root = pages\n",
      "test.conf");
  ASSERT_TRUE(result.config) << result.error;
  const ServiceConfig& c = *result.config;
  EXPECT_EQ(c.lobbyPort, 0);
  EXPECT_EQ(c.roomPort, 20000);
  EXPECT_EQ(c.webPort, 8081);
  EXPECT_EQ(c.databasePath, "/tmp/x.db");
  EXPECT_EQ(c.requiredVersion, "2.1.0.7");
  // Configured servers take the place of the default entry, so there are two here and not three.
  EXPECT_EQ(c.EffectiveRoomServers(), (std::vector<std::string>{"10.0.0.1,1", "rooms.example,0"}));
  // A key of another module is kept for it.
  EXPECT_EQ(c.values.at("web_root"), "pages");
}

TEST(ServiceConfig, TheLimitsAgainstAttackAndFaultsAreSettings) {
  const ConfigResult result = ParseServiceConfig(
      "sessions_per_address = 8\nlogin_deadline_ms = 2500\nguess_free_failures = 1\n"
      "guess_first_delay_ms = 200\nguess_max_delay_ms = 800\nguess_lock_failures = 4\n"
      "guess_lock_seconds = 60\nstore_busy_ms = 300\nweb_max_body_bytes = 1000\n"
      "web_request_deadline_ms = 3000\nweb_idle_ms = 1000\nweb_connections_per_address = 2\n"
      "web_max_connections = 50\n",
      "test.conf");
  ASSERT_TRUE(result.config) << result.error;
  const ServiceConfig& config = *result.config;
  EXPECT_EQ(config.sessionsPerAddress, 8u);
  // The key and the field differ in name: login_deadline_ms fills proofDeadlineMs.
  EXPECT_EQ(config.proofDeadlineMs, 2500u);
  EXPECT_EQ(config.guessing.freeFailures, 1);
  EXPECT_EQ(config.guessing.firstDelayMs, 200u);
  EXPECT_EQ(config.guessing.maxDelayMs, 800u);
  EXPECT_EQ(config.guessing.lockFailures, 4);
  // The key is in seconds and the field in milliseconds, so 60 becomes 60000.
  EXPECT_EQ(config.guessing.lockMs, 60000u);
  EXPECT_EQ(config.storeBusyMs, 300u);
  EXPECT_EQ(config.webMaxBodyBytes, 1000u);
  EXPECT_EQ(config.webRequestDeadlineMs, 3000u);
  EXPECT_EQ(config.webIdleMs, 1000u);
  EXPECT_EQ(config.webConnectionsPerAddress, 2u);
  EXPECT_EQ(config.webMaxConnections, 50u);
}

TEST(ServiceConfig, BadValuesNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"lobby_port = 70000", "test.conf:1: lobby_port"},
      {"\nroom_port = ten", "test.conf:2: room_port"},
      {"web_port = -1", "web_port"},
      {"required_version = 1.0.0", "required_version"},
      {"required_version = 1.0.0.256", "required_version"},
      {"room_server = 10.0.0.1", "room_server"},
      {"room_server = 10.0.0.1,x", "room_server"},
      {"room_server = a-very-long-host-name.example,1", "room_server"},
      {"database =", "database"},
      {"sessions_per_address = 0", "sessions_per_address"},
      {"login_deadline_ms = fast", "login_deadline_ms"},
      {"web_max_body_bytes = -5", "web_max_body_bytes"},
      {"guess_lock_failures = 0", "guess_lock_failures"},
      {"guess_lock_seconds = 100000", "guess_lock_seconds"},
      {"just a line", "test.conf:1: expected key = value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ConfigResult result = ParseServiceConfig(c.text, "test.conf");
    EXPECT_FALSE(result.config);
    EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
  }
  std::string many;
  // Each line is valid by itself; it is their number, 21, that gets the text refused.
  for (int i = 0; i < 21; ++i) many += "room_server = 10.0.0." + std::to_string(i) + ",0\n";
  EXPECT_FALSE(ParseServiceConfig(many, "test.conf").config);
}

TEST(ServiceConfig, AMissingFileIsAnError) {
  const ConfigResult result = LoadServiceConfig("/nonexistent/velora-service.conf");
  EXPECT_FALSE(result.config);
  EXPECT_NE(result.error.find("cannot be read"), std::string::npos);
}

TEST(ServiceConfig, TheMediaRelaySitsBesideTheRooms) {
  struct Case {
    const char* what;
    const char* text;
    uint16_t port;
    const char* address;  // dotted, as the notices carry it
    const char* second;   // "0.0.0.0": none
  } cases[] = {
      {"the defaults", "", 10087, "127.0.0.1", "0.0.0.0"},
      {"a moved room port", "room_port = 20000", 20001, "127.0.0.1", "0.0.0.0"},
      {"room port from the kernel", "room_port = 0", 0, "127.0.0.1", "0.0.0.0"},
      {"a port of its own", "room_port = 0\nmedia_port = 9000", 9000, "127.0.0.1", "0.0.0.0"},
      {"the bind address", "bind = 10.0.0.5", 10087, "10.0.0.5", "0.0.0.0"},
      {"every interface", "bind = 0.0.0.0", 10087, "127.0.0.1", "0.0.0.0"},
      {"addresses of its own", "media_address = 203.0.113.7\nmedia_second_address = 198.51.100.9",
       10087, "203.0.113.7", "198.51.100.9"},
      {"no second address", "media_second_address = 0", 10087, "127.0.0.1", "0.0.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ConfigResult result = ParseServiceConfig(c.text, "test.conf");
    ASSERT_TRUE(result.config) << result.error;
    EXPECT_EQ(result.config->EffectiveMediaPort(), c.port);
    in_addr address{};
    in_addr second{};
    // inet_pton writes network byte order, and the config's addresses are compared in that order
    // without conversion.
    inet_pton(AF_INET, c.address, &address);
    inet_pton(AF_INET, c.second, &second);
    EXPECT_EQ(result.config->MediaAddress(), address.s_addr);
    EXPECT_EQ(result.config->MediaSecondAddress(), second.s_addr);
  }
  // Media addresses must be dotted with four parts, so a host name is refused here although
  // room_server takes one. An empty value is an error too, unlike leaving the key out.
  for (const char* bad : {"media_port = 65536", "media_address = relay.example",
                          "media_second_address = 1.2.3", "media_address ="}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseServiceConfig(bad, "test.conf").config);
  }
}
