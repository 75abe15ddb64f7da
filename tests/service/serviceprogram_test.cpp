// The velora-service program as ./run and the other integration tests
// start it: settings from a file, ports from the kernel, the ready line,
// a clean stop on SIGTERM and a store that outlives the process.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

#include "common/digest.h"
#include "common/lobbymessages.h"
#include "lobbyclient.h"

namespace {

class ServiceProcess {
 public:
  explicit ServiceProcess(const QString& configFile) {
    FProcess.setProgram(QStringLiteral(VELORA_SERVICE_PROGRAM));
    FProcess.setArguments({QStringLiteral("--config"), configFile});
    FProcess.start();
  }
  ~ServiceProcess() {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }

  // The lobby port of the ready line, or 0 when the program ended first.
  uint16_t WaitForLobbyPort() {
    const QRegularExpression ready(QStringLiteral("velora-service ready.* lobby=(\\d+)"));
    QByteArray output;
    while (FProcess.waitForReadyRead(10000)) {
      output += FProcess.readAllStandardOutput();
      const auto match = ready.match(QString::fromUtf8(output));
      if (match.hasMatch()) return static_cast<uint16_t>(match.captured(1).toUInt());
    }
    return 0;
  }
  // Asks the program to stop; its exit code.
  int Stop() {
    ::kill(static_cast<pid_t>(FProcess.processId()), SIGTERM);
    if (!FProcess.waitForFinished(10000)) return -1;
    return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
  }
  int WaitForExit() {
    if (!FProcess.waitForFinished(10000)) return -1;
    return FProcess.exitCode();
  }
  QString Errors() { return QString::fromUtf8(FProcess.readAllStandardError()); }

 private:
  QProcess FProcess;
};

QString WriteConfig(const QTemporaryDir& dir, const QByteArray& text) {
  const QString path = dir.filePath(QStringLiteral("velora-service.conf"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(text);
  return path;
}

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

TEST(ServiceProgram, ServesOnKernelPortsStopsCleanlyAndKeepsItsStore) {
  QTemporaryDir dir;
  const QString config =
      WriteConfig(dir, "lobby_port = 0\nroom_port = 0\nweb_port = 0\ndatabase = " +
                           dir.filePath(QStringLiteral("service.db")).toUtf8() + "\n");
  int32_t bankAfterDeposit = 0;
  {
    ServiceProcess service(config);
    const uint16_t port = service.WaitForLobbyPort();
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
    bankAfterDeposit = deposit->BankCoins;
    EXPECT_EQ(service.Stop(), 0);
    // The program said goodbye to its client.
    EXPECT_TRUE(client.WaitForDisconnect());
  }
  ServiceProcess again(config);
  const uint16_t port = again.WaitForLobbyPort();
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
  const QString config = WriteConfig(dir, "lobby_port = 99999\n");
  ServiceProcess service(config);
  EXPECT_EQ(service.WaitForExit(), 1);
  EXPECT_TRUE(service.Errors().contains(QStringLiteral("velora-service.conf:1: lobby_port")));
}
