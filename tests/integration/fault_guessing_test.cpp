// Password guessing on the lobby port and the rooms port's entry: free
// failures, a growing wait and the lock, read off the clock the test sets;
// every refusal logged once and never with the password.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/digest.h"
#include "common/lobbymessages.h"
#include "fault_probes.h"
#include "fault_tcp.h"
#include "lobbyclient.h"
#include "lobbyfixture.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"
#include "service/security/guessguard.h"
#include "serviceprogram.h"

namespace {

constexpr uint32_t kAlice = 10005;
constexpr char kAlicePassword[] = "alice123";

class FaultGuessing : public LobbyFixture {
 protected:
  // Swaps in a login handler with small limits. The base set-up comes first because the store,
  // clock and bank used here belong to the fixture, and the server starts last, when the whole
  // chain is in place.
  void SetUp() override {
    LobbyFixture::SetUp();
    GuessLimits limits;
    limits.freeFailures = 3;
    limits.firstDelayMs = 1000;
    limits.lockFailures = 6;
    limits.lockMs = 15 * 60 * 1000;
    // The guard reads the fixture's clock, so waits of minutes pass by FClock.Advance without the
    // test sleeping.
    FGuard = std::make_unique<GuessGuard>(FClock, limits);
    FLogin = std::make_unique<LoginHandler>(
        *FStore, LoginSettings{kRequiredVersion, {"127.0.0.1,0"}}, FGuard.get());
    // Built after FLogin because it is constructed from that very handler.
    FDispatcher = std::make_unique<LobbyDispatcher>(*FLogin, *FBank);
    StartServer();
  }

  // The refusal text of one login; empty when it succeeded.
  std::string Try(const char* password) {
    // Every try opens a connection of its own, so a wait met by the next try cannot hang on the
    // connection. Transport failures return text as well, which keeps them from passing for a
    // success.
    LobbyClient client;
    if (!client.Connect(Port())) return "no session";
    const auto answer = client.Ask(
        TLoginRequest::ForAccount(QString::number(kAlice), password, 1234, QString()).Encode());
    if (!answer) return "no answer";
    const auto result =
        TLoginResult::Decode(answer->constData(), static_cast<size_t>(answer->size()));
    return result ? result->ErrorText.toStdString() : "garbled";
  }

  std::unique_ptr<GuessGuard> FGuard;
};

TEST_F(FaultGuessing, AfterTheFreeFailuresEveryTryWaitsLongerAndTheRightPasswordWaitsToo) {
  const std::string bad = logintext::kBadLogin.toStdString();
  // Three failures are free and the fourth starts the wait, yet the fourth is itself still
  // answered as a bad login.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Try("guess"), bad) << "failure " << i + 1;
  // Four failures: the next try waits a second, even with the password.
  EXPECT_EQ(Try(kAlicePassword), WaitRefusalText(1000));
  FClock.Advance(1000);
  // The fifth failure. The try refused for waiting was not counted: had it been, this would be the
  // sixth and bring the lock of 900000 ms, not a wait of 2000.
  EXPECT_EQ(Try("guess"), bad);
  EXPECT_EQ(Try(kAlicePassword), WaitRefusalText(2000)) << "the wait doubles";
  FClock.Advance(2000);
  EXPECT_EQ(Try(kAlicePassword), "");
}

TEST_F(FaultGuessing, ManyFailuresLockTheAccountForAWhile) {
  for (int i = 0; i < 6; ++i) {
    Try("guess");
    FClock.Advance(60 * 1000);  // past every wait: only the count grows
  }
  // The sixth failure locks for 900000 ms, and the loop then advanced 60000, so 840000 are left.
  // The next advance is exactly that long, which puts the last try on the moment the lock ends.
  EXPECT_EQ(Try(kAlicePassword), WaitRefusalText(15 * 60 * 1000 - 60 * 1000));
  FClock.Advance(14 * 60 * 1000);
  EXPECT_EQ(Try(kAlicePassword), "");
}

TEST_F(FaultGuessing, EachRefusalIsLoggedOnceWithoutThePassword) {
  Try("guess");
  // The digest is looked for too, since it is what a client presents in place of the plain
  // password.
  const QByteArray digest = PasswordDigest(QStringLiteral("guess")).toLatin1();
  int refusals = 0;
  for (const std::string& line : LogLines()) {
    EXPECT_EQ(line.find("guess"), std::string::npos) << line;
    EXPECT_EQ(line.find(digest.constData()), std::string::npos) << line;
    if (line.find("login of 10005 from 127.0.0.1 refused") != std::string::npos) ++refusals;
  }
  // Zero would mean that the refusal went unlogged, two that it was logged twice.
  EXPECT_EQ(refusals, 1);
}

TEST(FaultGuessingRooms, WrongEntriesOnTheRoomPortMakeTheNextEntryWait) {
  QTemporaryDir dir;
  // This service runs on real time, so the first delay is ten minutes: it cannot run out during
  // the test. With two free failures, the third starts it.
  TServiceProgram service(TServiceProgram::WriteKernelPortsConfig(
      dir, "guess_free_failures = 2\nguess_first_delay_ms = 600000\n"));
  ASSERT_TRUE(service.WaitUntilReady()) << service.Errors().toStdString();
  const auto enter = [&](const std::string& password) {
    RoomProbe probe;
    if (!probe.Connect(service.RoomPort())) return std::string("no session");
    const auto result = probe.Enter(kAlice, password, 1001);
    return result ? (result->ok() ? std::string() : result->reason()) : "no answer";
  };
  const std::string bad = rooms::ToWire(rooms::texts::kBadLogin);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(enter("guess"), bad);
  const std::string waiting = enter(kAlicePassword);
  // Matches just the fixed part of the text, because the seconds left depend on the real clock.
  EXPECT_NE(rooms::FromWire(waiting).find("秒后再试"), std::string::npos) << waiting;
}

}  // namespace

namespace {

// The status of the lobby page for the key.
std::string HallPageStatus(uint16_t port, const QString& key) {
  TcpProbe page("127.0.0.1", port);
  page.Send("GET /mini/hall.html?user=10005&key=" + key.toStdString() +
            " HTTP/1.1\r\nHost: x\r\n\r\n");
  // Twelve characters hold the protocol and the code, as in "HTTP/1.1 200".
  return page.ReadAll().substr(0, 12);
}

TEST(FaultGuessingWeb, WrongKeysOnTheLobbyPageMakeTheRightKeyWaitToo) {
  QTemporaryDir dir;
  TServiceProgram service(TServiceProgram::WriteKernelPortsConfig(
      dir, "guess_free_failures = 2\nguess_first_delay_ms = 600000\n"));
  ASSERT_TRUE(service.WaitUntilReady()) << service.Errors().toStdString();
  const QString right = PasswordDigest(QStringLiteral("alice123"));
  // The right key has to work once beforehand. A wrong key and a waiting one both get 403, so this
  // shows that the last 403 comes from the guesses and not from the key.
  ASSERT_EQ(HallPageStatus(service.WebPort(), right), "HTTP/1.1 200");
  const QString wrong = PasswordDigest(QStringLiteral("guess"));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(HallPageStatus(service.WebPort(), wrong), "HTTP/1.1 403");
  EXPECT_EQ(HallPageStatus(service.WebPort(), right), "HTTP/1.1 403");
}

}  // namespace
