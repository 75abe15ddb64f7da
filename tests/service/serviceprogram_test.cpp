// The velora-service program as ./run and the other integration tests
// start it: settings from a file, ports from the kernel, the ready line,
// a clean stop on SIGTERM and a store that outlives the process.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "common/digest.h"
#include "common/lobbymessages.h"
#include "common/mediarelay.h"
#include "lobbyclient.h"
#include "serviceprogram.h"

namespace {

// The request carries the account number and password digest itself, so it can also be sent on a
// connection that never logged in, as the second half of the restart test does. An empty result
// means either no answer or one that could not be decoded.
std::optional<TBankResult> AskBank(LobbyClient& client, int16_t operation, int32_t amount) {
  TBankRequest request;
  request.UserNumber = 10000;
  request.PasswordDigest = PasswordDigest(QStringLiteral("admin123"));
  request.Operation = operation;
  request.Amount = amount;
  const auto answer = client.Ask(request.Encode());
  if (!answer) return std::nullopt;
  return TBankResult::Decode(answer->constData(), static_cast<size_t>(answer->size()));
}

}  // namespace

// The inner block ends the first program before the second opens the same database. The balance
// can then reach the second program only through the file.
TEST(ServiceProgram, ServesOnKernelPortsStopsCleanlyAndKeepsItsStore) {
  QTemporaryDir dir;
  const QString config = TServiceProgram::WriteKernelPortsConfig(dir);
  int32_t bankAfterDeposit = 0;
  {
    TServiceProgram service(config);
    // A failed start and a missing lobby port both become 0, so one assertion covers them and
    // prints what the program wrote to standard error.
    const uint16_t port = service.WaitUntilReady() ? service.LobbyPort() : 0;
    ASSERT_NE(port, 0) << service.Errors().toStdString();
    LobbyClient client;
    ASSERT_TRUE(client.Connect(port));
    const auto login = client.Ask(
        TLoginRequest::ForAccount(QStringLiteral("admin"), QStringLiteral("admin123"), 1, {})
            .Encode());
    ASSERT_TRUE(login);
    const auto result = TLoginResult::Decode(login->constData(), login->size());
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ErrorText.isEmpty());
    EXPECT_EQ(result->UserNumber, 10000);
    const auto deposit = AskBank(client, kBankDeposit, 1234);
    ASSERT_TRUE(deposit);
    ASSERT_TRUE(deposit->ErrorText.isEmpty());
    // The balance is taken from the answer, so the test does not depend on how many coins the demo
    // account starts with.
    bankAfterDeposit = deposit->BankCoins;
    // The client is still connected here: an open connection must not keep the program from ending
    // with code 0.
    EXPECT_EQ(service.Stop(), 0);
    // The program said goodbye to its client.
    EXPECT_TRUE(client.WaitForDisconnect());
  }
  TServiceProgram again(config);
  const uint16_t port = again.WaitUntilReady() ? again.LobbyPort() : 0;
  ASSERT_NE(port, 0);
  LobbyClient client;
  ASSERT_TRUE(client.Connect(port));
  const auto query = AskBank(client, kBankQuery, 0);
  ASSERT_TRUE(query);
  EXPECT_EQ(query->BankCoins, bankAfterDeposit);
  EXPECT_EQ(again.Stop(), 0);
}

TEST(ServiceProgram, BadSettingsEndTheProgramWithTheReason) {
  QTemporaryDir dir;
  // 99999 is beyond 65535, the highest port number. The setting stands on the first line, hence
  // the ":1:" in the expected message.
  const QString config = TServiceProgram::WriteConfig(dir, "lobby_port = 99999\n");
  TServiceProgram service(config);
  // Waiting for the end first ensures that the whole message has been written before Errors reads
  // it.
  EXPECT_EQ(service.WaitForExit(), 1);
  EXPECT_TRUE(service.Errors().contains(QStringLiteral("velora-service.conf:1: lobby_port")));
}

// The relay runs on the port the ready line names and answers a hello:
// this one, a ticket of nobody's, with a refusal.
TEST(ServiceProgram, TheMediaRelayAnswersOnTheAnnouncedPort) {
  QTemporaryDir dir;
  TServiceProgram service(TServiceProgram::WriteKernelPortsConfig(dir));
  ASSERT_TRUE(service.WaitUntilReady()) << service.Errors().toStdString();
  ASSERT_NE(service.MediaPort(), 0);
  EXPECT_NE(service.MediaPort(), service.RoomPort());
  const int udp = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in relay{};
  relay.sin_family = AF_INET;
  relay.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  relay.sin_port = htons(service.MediaPort());
  const std::string hello =
      mediarelay::EncodeHello({mediarelay::PacketType::ViewHello, 0, {10001, 10005, {}}});
  sendto(udp, hello.data(), hello.size(), 0, reinterpret_cast<const sockaddr*>(&relay),
         sizeof relay);
  pollfd wait{udp, POLLIN, 0};
  // A datagram may go unanswered, and a plain recv would then block forever. The poll limits the
  // wait to five seconds.
  ASSERT_EQ(poll(&wait, 1, 5000), 1);
  uint8_t answer[64];
  const ssize_t got = recv(udp, answer, sizeof answer, 0);
  close(udp);
  // A failed recv returns -1, which would become a huge length as size_t, so it is passed on as 0.
  const auto decoded = mediarelay::DecodeAnswer(answer, got > 0 ? static_cast<size_t>(got) : 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->type, mediarelay::PacketType::Refused);
  // The refusal has to name the stream it is about: 10001, the first id in the hello.
  EXPECT_EQ(decoded->streamUserId, 10001u);
  EXPECT_EQ(service.Stop(), 0);
}
