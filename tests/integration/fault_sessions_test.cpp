// Session exhaustion: one address that opens a thousand sessions and only
// answers pings must leave the ports open to everyone else, and a session
// that never proves itself gives its slot back.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/lobbymessages.h"
#include "fault_probes.h"
#include "lobbyclient.h"
#include "lobbyfixture.h"
#include "serviceprogram.h"

namespace {

constexpr uint32_t kAlice = 10005;
constexpr char kAlicePassword[] = "alice123";
constexpr uint32_t kHall = 1001;

std::optional<TLoginResult> LogIn(uint16_t port) {
  LobbyClient client;
  if (!client.Connect(port)) return std::nullopt;
  const auto answer = client.Ask(
      TLoginRequest::ForAccount(QString::number(kAlice), kAlicePassword, 1234, QString()).Encode());
  if (!answer) return std::nullopt;
  return TLoginResult::Decode(answer->constData(), static_cast<size_t>(answer->size()));
}

TEST(FaultSessions, AThousandIdleSessionsFromOneAddressLeaveEveryoneElseServed) {
  QTemporaryDir dir;
  TServiceProgram service(
      TServiceProgram::WriteKernelPortsConfig(dir, "sessions_per_address = 64\n"));
  ASSERT_TRUE(service.WaitUntilReady()) << service.Errors().toStdString();

  SessionCrowd lobbyCrowd("127.0.0.2", service.LobbyPort(), 1024);
  SessionCrowd roomCrowd("127.0.0.2", service.RoomPort(), 4000);
  ASSERT_TRUE(lobbyCrowd.Made() && roomCrowd.Made());
  // The crowd has every slot it can get before the real user comes.
  ASSERT_TRUE(WaitUntil([&] { return lobbyCrowd.Accepted() == 64 && roomCrowd.Accepted() == 64; }))
      << lobbyCrowd.Accepted() << " lobby and " << roomCrowd.Accepted() << " room sessions";

  const std::optional<TLoginResult> login = LogIn(service.LobbyPort());
  ASSERT_TRUE(login.has_value());
  EXPECT_TRUE(login->ErrorText.isEmpty()) << login->ErrorText.toStdString();
  EXPECT_EQ(login->UserNumber, static_cast<int32_t>(kAlice));

  RoomProbe room;
  ASSERT_TRUE(room.Connect(service.RoomPort()));
  const auto entry = room.Enter(kAlice, kAlicePassword, kHall);
  ASSERT_TRUE(entry.has_value());
  EXPECT_TRUE(entry->ok()) << entry->reason();
  // Never more than the limit from the crowd's address.
  EXPECT_EQ(lobbyCrowd.Accepted(), 64);
  EXPECT_EQ(roomCrowd.Accepted(), 64);
}

class FaultDeadlines : public LobbyFixture {};

TEST_F(FaultDeadlines, ALobbySessionThatNeverLogsInIsDroppedAtItsDeadline) {
  StartServer();
  LobbyClient idle;
  LobbyClient working;
  ASSERT_TRUE(idle.Connect(Port()));
  ASSERT_TRUE(working.Connect(Port()));
  // A hello is answered but proves nothing.
  ASSERT_TRUE(idle.Ask(TLobbyHello().Encode()).has_value());
  const auto answer = working.Ask(
      TLoginRequest::ForAccount(QString::number(kAlice), kAlicePassword, 1234, QString()).Encode());
  ASSERT_TRUE(answer.has_value());

  FClock.Advance(4999);
  EXPECT_FALSE(idle.WaitForDisconnect(300)) << "dropped before its deadline";
  FClock.Advance(1);
  EXPECT_TRUE(idle.WaitForDisconnect());
  // The logged-in session stays.
  EXPECT_FALSE(working.WaitForDisconnect(300));
}

}  // namespace
