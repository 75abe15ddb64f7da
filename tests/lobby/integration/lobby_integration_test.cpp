// The login dialogue and the bank through the real socket library against
// a velora-service of the test's own, on ports the kernel picks.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "common/apppath.h"
#include "common/ticks.h"
#include "common/version.h"
#include "lobby/bankclient.h"
#include "lobby/lobbylogin.h"
#include "lobby/loginview.h"
#include "quillnet/quillnethelper.h"
#include "support/testpaths.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Long enough for a connection to the first server to fail and the second to be tried.
constexpr int kWaitMs = 20000;

class ServiceProcess {
 public:
  // Does nothing if the process did not start or has already ended. After a kill it waits again,
  // so that the process is gone before the folder with its database is removed.
  ~ServiceProcess() {
    if (FProcess.state() == QProcess::NotRunning) return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(10000)) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }

  // The lobby port once the service announced it is ready, else 0.
  uint16_t Start() {
    QFile config(FDir.filePath("service.conf"));
    if (!config.open(QIODevice::WriteOnly)) return 0;
    config.write(QStringLiteral("lobby_port = 0\nroom_port = 0\nweb_port = 0\ndatabase = %1\n")
                     .arg(FDir.filePath("velora.db"))
                     .toUtf8());
    // The text must be in the file before the service opens it.
    config.close();
    FProcess.setProgram(QStringLiteral(VELORA_SERVICE_PROGRAM));
    FProcess.setArguments({QStringLiteral("--config"), config.fileName()});
    FProcess.setWorkingDirectory(FDir.path());
    FProcess.start();
    if (!FProcess.waitForStarted(kWaitMs)) return 0;
    QByteArray out;
    // Ends at the first line end, or when the process exits or says nothing for too long. What has
    // come by then is searched for the port.
    while (!out.contains('\n') && FProcess.waitForReadyRead(kWaitMs))
      out += FProcess.readAllStandardOutput();
    const qsizetype at = out.indexOf("lobby=");
    if (at < 0) return 0;
    // From "lobby=4010 rooms=4011" the 6 characters of the name are skipped and the rest is cut at
    // the blank, which leaves 4010. Trimming removes a line end if the port stands last.
    return static_cast<uint16_t>(out.mid(at + 6).split(' ').first().trimmed().toUInt());
  }

  // Reading takes the text out of the process's buffer, so a second call returns only what was
  // written since.
  QString Log() { return QString::fromUtf8(FProcess.readAllStandardError()); }

 private:
  QTemporaryDir FDir;
  QProcess FProcess;
};

// The login dialogue without widgets. A test sets the account and password beforehand, and the
// login reports each ending into one of the lists, which the test waits on.
class LoginWindow : public ILoginView {
 public:
  QString AccountText() const override { return Account; }
  QString PasswordText() const override { return Password; }
  void ShowLoginError(const QString& text) override { Errors << text; }
  void CompleteLogin(int kind) override { Completions << kind; }
  QWidget* DialogOwner() override { return nullptr; }
  void HideLoginWindow() override {}
  bool RunUpdate() override { return false; }

  QString Account, Password;
  QStringList Errors;
  QList<int> Completions;
};

// Keeps what a login tells the lobby: the caption, each profile and whether it was told to close.
// The other calls have no effect these tests look at.
class Lobby : public ILobbyLoginHost {
 public:
  void OpenLobbyPage(const QString&) override {}
  void SetLobbyCaption(const QString& caption) override { Caption = caption; }
  void SetNetKind(int16_t) override {}
  void UseAccountSettings(const QString&) override {}
  void ShowProfile(const TLobbyProfile& profile) override { Profiles << profile; }
  void CloseLobby() override { Closed = true; }

  QString Caption;
  QList<TLobbyProfile> Profiles;
  bool Closed = false;
};

// The bank window without widgets. Every status is kept, not just the latest, so a test can tell a
// new answer from an old one by the length of the list.
class BankWindow : public IBankView {
 public:
  QString AmountText() const override { return Amount; }
  QString PasswordText() const override { return Password; }
  int OperationIndex() const override { return Operation; }
  void SetStatus(const QString& text) override { Statuses << text; }
  void SetCoins(int32_t carried, int32_t inBank) override {
    Carried = carried;
    InBank = inBank;
  }
  void SetInputsEnabled(bool enabled) override { InputsEnabled = enabled; }
  void ClearAmount() override { Amount.clear(); }
  void SetConfirmCaption(const QString&) override {}

  QString Amount, Password;
  int Operation = 0;
  QStringList Statuses;
  // -1 means that no balances have come yet, since a real balance is 0 or more. The bank test
  // waits for that to change.
  int32_t Carried = -1, InBank = -1;
  bool InputsEnabled = false;
};

class LobbyIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    // An unreachable server must fail in moments, not in 45 s.
    qputenv(kQuillnetAttemptIntervalVariable, "200");
    // Both are set before a test loads the library and stay set for the rest of the process.
    qputenv(kQuillnetTimeoutVariable, "1500");
    FOldAppPath = AppPath();
    SetAppPath(testpaths::ProgramDir());  // where the socket library lies
    LobbyPort = Service.Start();
    // A service that does not come up ends the test here, with its own error output in the
    // message.
    ASSERT_NE(LobbyPort, 0) << Service.Log().toStdString();
  }
  void TearDown() override { SetAppPath(FOldAppPath); }

  // 127.0.0.2 is loopback too, but the service listens on 127.0.0.1 only.
  void WriteServerList(const QStringList& servers) {
    // Entries are numbered from 1 and must agree with ServerCount: two servers give ServerCount=2,
    // Server1 and Server2, in the order in which they are to be tried.
    QByteArray text = "[server]\r\nServerCount=" + QByteArray::number(servers.size()) + "\r\n";
    for (int i = 0; i < servers.size(); ++i)
      text += "Server" + QByteArray::number(i + 1) + "=" + servers[i].toLatin1() + "\r\n";
    // One port serves all entries, so the first test's unreachable server differs from the good
    // one in its address alone.
    text += "ServerPort=" + QByteArray::number(LobbyPort) + "\r\n";
    QFile file(Settings.filePath("loginsl.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  TLobbyLogin::TSetup LoginSetup() {
    // Starts from the program's own setup and changes two things: the folder, so that the list
    // from WriteServerList is read, and the version, since the service may turn away a client of
    // another one.
    TLobbyLogin::TSetup setup = TLobbyLogin::TSetup::ForProgram();
    setup.AppPath = Settings.path() + "/";
    setup.ProgramVersion = PackVersion(CurrentFileVersion());
    return setup;
  }

  ServiceProcess Service;
  uint16_t LobbyPort = 0;
  QTemporaryDir Settings;
  QString FOldAppPath;
};

TEST_F(LobbyIntegration, LogsInThroughTheSecondServerWhenTheFirstIsUnreachable) {
  WriteServerList({"127.0.0.2", "127.0.0.1"});
  TQuillnetHelper helper;
  ASSERT_TRUE(helper.Load()) << TQuillnetHelper::LibraryPath().toStdString();
  LoginWindow window;
  window.Account = "10005";
  window.Password = "alice123";
  Lobby lobby;
  {
    // The inner block destroys the login, which uses the helper's socket, before Unload takes the
    // library away.
    TLobbyLogin login(helper.Socket(), window, lobby, LoginSetup());
    login.BeginLogin(1);
    // Any of the three endings stops the wait. A refusal or a closed lobby is then reported by the
    // checks below at once instead of after the full 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !window.Completions.isEmpty() || !window.Errors.isEmpty() || lobby.Closed; },
        kWaitMs));
    EXPECT_TRUE(window.Errors.isEmpty()) << window.Errors.join("|").toStdString();
    EXPECT_FALSE(lobby.Closed) << "the service asked for another version";
    EXPECT_EQ(window.Completions, QList<int>{ILoginView::kCompleteOk});
    // The server that could not be reached has been dropped from the list, and the one that
    // answered remains.
    EXPECT_EQ(login.Servers(), QStringList{"127.0.0.1"});
    EXPECT_TRUE(login.LoggedIn());
    EXPECT_EQ(login.UserNumber(), 10005);
    // The caption and the label carry the name the service knows for 10005, so the answer has come
    // back and been decoded as UTF-8 text.
    EXPECT_EQ(lobby.Caption, U("大厅(爱丽丝)"));
    ASSERT_EQ(lobby.Profiles.size(), 1);
    EXPECT_EQ(lobby.Profiles[0].NameLabel, U("爱丽丝(10005)"));
    EXPECT_FALSE(login.RoomServers().isEmpty());
  }
  helper.Unload();
}

TEST_F(LobbyIntegration, AWrongPasswordIsRefusedWithTheServicesText) {
  WriteServerList({"127.0.0.1"});
  TQuillnetHelper helper;
  ASSERT_TRUE(helper.Load());
  LoginWindow window;
  // The account is given by name here, by number in the test before.
  window.Account = "alice";
  window.Password = "not-her-password";
  Lobby lobby;
  {
    TLobbyLogin login(helper.Socket(), window, lobby, LoginSetup());
    login.BeginLogin(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !window.Completions.isEmpty() || !window.Errors.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(window.Completions.isEmpty());
    ASSERT_EQ(window.Errors.size(), 1);
    // The wording is left to the service; it must just not be empty.
    EXPECT_FALSE(window.Errors[0].isEmpty());
    EXPECT_FALSE(login.LoggedIn());
  }
  helper.Unload();
}

TEST_F(LobbyIntegration, TheBankShowsTheBalancesAndMovesCoins) {
  TQuillnetHelper helper;
  ASSERT_TRUE(helper.Load());
  BankWindow window;
  {
    // In a block of its own for the same reason as the login: the client must let go of the socket
    // before the library is unloaded.
    TBankClient bank(helper.Socket(), window);
    bank.SetServer(10005, "127.0.0.1", LobbyPort);
    const QString done = U("您请求的操作已经成功完成！");
    // The query right after connecting carries the digest of the empty box;
    // what the service answers to it is shown as it comes.
    bank.Refresh();
    // Two texts are expected: the first for the connection, the second for the answer to the
    // query.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Statuses.size() >= 2; }, kWaitMs));
    EXPECT_EQ(window.Statuses[0], U("恭喜你，与服务器连接成功"));

    // Refresh again with the password typed: a new session, a new query.
    window.Statuses.clear();
    window.Password = "alice123";
    bank.Refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Carried >= 0; }, kWaitMs))
        << window.Statuses.join("|").toStdString();
    EXPECT_EQ(window.Statuses.last(), done);
    EXPECT_TRUE(window.InputsEnabled);
    // Kept because the checks below are relative: the service decides the starting balances, and
    // the test relies on 100 coins having moved.
    const int32_t carried = window.Carried;
    const int32_t inBank = window.InBank;

    window.Amount = "100";
    // 0 is the deposit, so the coins leave the hand and arrive in the bank.
    window.Operation = 0;
    bank.Confirm();
    // The last status is already the success text, so waiting for it would end at once. The
    // balance in hand changes only with the answer to the deposit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Carried != carried; }, kWaitMs))
        << window.Statuses.join("|").toStdString();
    EXPECT_EQ(window.Carried, carried - 100);
    EXPECT_EQ(window.InBank, inBank + 100);

    // A refusal is the service's text in the status line.
    window.Password = "wrong";
    window.Operation = 1;
    // The number of texts is compared because a refusal changes no balance that could be waited
    // for.
    const int statuses = window.Statuses.size();
    bank.Confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Statuses.size() > statuses; }, kWaitMs));
    EXPECT_NE(window.Statuses.last(), done);
    // The refused request has left the balance where the deposit put it.
    EXPECT_EQ(window.Carried, carried - 100);
  }
  helper.Unload();
}

}  // namespace
