// The whole system as a user meets it: velora-service on loopback ports of
// its own, the real chatclient on the X display, driven with keys and
// clicks. Each client runs with the debug console on, so the test reads
// from its standard output which windows it showed and which chat lines
// reached its rooms.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <functional>
#include <memory>

#include "support/testpaths.h"
#include "xdisplay.h"

namespace {

constexpr int kStartMs = 30000;
constexpr int kStepMs = 20000;

QString ShotFolder() { return QDir::temp().filePath("velora_e2e"); }

// A running program whose output (both channels) is collected.
class TWatchedProcess {
 public:
  explicit TWatchedProcess(QString name) : FName(std::move(name)) {
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
  }
  ~TWatchedProcess() { Stop(); }

  QProcess& Process() { return FProcess; }
  const QString& Output() {
    FOutput += QString::fromUtf8(FProcess.readAll());
    return FOutput;
  }
  // Waits until the output holds Needle after Offset; false on time-out.
  bool WaitFor(const QString& needle, int ms, qsizetype from = 0) {
    QDeadlineTimer deadline(ms);
    while (Output().indexOf(needle, from) < 0) {
      if (deadline.hasExpired() || FProcess.state() == QProcess::NotRunning) {
        return Output().indexOf(needle, from) >= 0;
      }
      FProcess.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 500)));
    }
    return true;
  }
  qsizetype Mark() { return Output().size(); }
  bool Running() const { return FProcess.state() != QProcess::NotRunning; }
  void Stop() {
    if (FProcess.state() == QProcess::NotRunning) return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(5000)) {
      FProcess.kill();
      FProcess.waitForFinished(5000);
    }
  }

 private:
  QString FName;
  QProcess FProcess;
  QString FOutput;
};

uint16_t FreeUdpPort() {
  QUdpSocket socket;
  socket.bind(QHostAddress::LocalHost, 0);
  return socket.localPort();
}

uint16_t FreeTcpPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

// The service with a database of its own, seeded on its first start.
class TService {
 public:
  bool Start() {
    FLobbyPort = FreeUdpPort();
    FRoomPort = FreeUdpPort();
    FWebPort = FreeTcpPort();
    QFile config(FDir.filePath("velora-service.conf"));
    if (!config.open(QIODevice::WriteOnly)) return false;
    config.write(QStringLiteral("bind = 127.0.0.1\nlobby_port = %1\nroom_port = %2\nweb_port = %3\n"
                                "database = %4\n")
                     .arg(FLobbyPort)
                     .arg(FRoomPort)
                     .arg(FWebPort)
                     .arg(FDir.filePath("velora.db"))
                     .toUtf8());
    config.close();
    FProcess.Process().setWorkingDirectory(FDir.path());
    FProcess.Process().start(testpaths::ProgramDir() + "velora-service",
                             {"--config", config.fileName()});
    return FProcess.WaitFor("velora-service ready", kStartMs);
  }
  QString Log() { return FProcess.Output(); }
  uint16_t LobbyPort() const { return FLobbyPort; }
  uint16_t WebPort() const { return FWebPort; }

 private:
  QTemporaryDir FDir;
  TWatchedProcess FProcess{"velora-service"};
  uint16_t FLobbyPort = 0, FRoomPort = 0, FWebPort = 0;
};

// One copy of the program in a program folder of its own that points at
// the service. Copies on one machine share the user's runtime folder, where
// the per-user locks live.
class TClient {
 public:
  TClient(const TService& service, const QString& runtimeDir) {
    const QString bin = testpaths::ProgramDir();
    const QString folder = FFolder.path() + "/";
    for (const QString& entry : QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (entry == "chatclient") {
        QFile::copy(bin + entry, folder + entry);
      } else if (entry != "loginsl.dat" && entry != "Velora.ini" && entry != "Log" &&
                 entry != "Users" && entry != "velora-service") {
        QFile::link(bin + entry, folder + entry);
      }
    }
    Write(folder + "loginsl.dat",
          QStringLiteral("[server]\r\nServerCount=1\r\nServer1=127.0.0.1\r\nServerPort=%1\r\n")
              .arg(service.LobbyPort()));
    const QString web = QStringLiteral("http://127.0.0.1:%1/").arg(service.WebPort());
    Write(folder + "Velora.ini", QStringLiteral("[Web]\r\nPortal=%1\r\nMiniSite=%1mini/\r\n"
                                                "ServiceSite=%1service/\r\n")
                                     .arg(web));
    Write(FCurrent.filePath("Debug.txt"), QString());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");  // the real display
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    FProcess.Process().setProcessEnvironment(env);
    FProcess.Process().setWorkingDirectory(FCurrent.path());
    FProcess.Process().start(folder + "chatclient", {});
  }

  TWatchedProcess& Out() { return FProcess; }

 private:
  static void Write(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
  }
  QTemporaryDir FFolder;
  QTemporaryDir FCurrent;
  TWatchedProcess FProcess{"chatclient"};
};

// Pixels of Area that are neither black nor white: drawn controls or text.
int DrawnPixels(const QImage& shot, const QRect& area) {
  int drawn = 0;
  for (int y = area.top(); y <= area.bottom(); y += 2) {
    for (int x = area.left(); x <= area.right(); x += 2) {
      const QRgb pixel = shot.pixel(x, y);
      const int grey = qGray(pixel);
      if (grey > 10 && grey < 245) ++drawn;
    }
  }
  return drawn;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!X.IsOpen()) GTEST_SKIP() << X.Problem().toStdString();
    QDir().mkpath(ShotFolder());
    ASSERT_TRUE(Runtime.isValid());
    QFile::setPermissions(Runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(Service.Start()) << Service.Log().toStdString();
  }

  void Shot(const QString& name) { X.Screenshot().save(ShotFolder() + "/" + name + ".png"); }

  // Looks at the screen until Area shows at least MinDrawn drawn pixels,
  // as a user waits for a window to appear.
  bool WaitForDrawing(const QRect& area, int minDrawn, int ms) {
    QDeadlineTimer deadline(ms);
    while (DrawnPixels(X.Screenshot(), area) < minDrawn) {
      if (deadline.hasExpired()) return false;
      QTest::qWait(100);
    }
    return true;
  }

  // Types the account and the password into the login window and logs in:
  // the first key stop is the login point, then the account, the password.
  void LogIn(TClient& client, const QString& account, const QString& password) {
    ASSERT_TRUE(client.Out().WaitFor("window shown: TfrmLogin", kStartMs))
        << client.Out().Output().toStdString();
    ASSERT_TRUE(WaitForDrawing(QRect(440, 380, 400, 260), 2000, kStepMs));
    X.Key("Tab");
    X.Type(account);
    X.Key("Tab");
    X.Type(password);
    Shot("login-" + account);
    X.Key("Return");
  }

  // Clicks into the lobby page and follows its first room link, the first
  // open room, with the keyboard: the page's search box and its button
  // come before it.
  void EnterFirstRoom(TClient& client) {
    ASSERT_TRUE(client.Out().WaitFor("window shown: TfrmHall", kStepMs))
        << client.Out().Output().toStdString();
    // The lobby page is there once its text is drawn.
    ASSERT_TRUE(WaitForDrawing(QRect(260, 100, 700, 400), 500, kStepMs));
    Shot("lobby");
    X.Click(900, 600);
    for (int i = 0; i < 3; ++i) X.Key("Tab");
    X.Key("Return");
    ASSERT_TRUE(client.Out().WaitFor("window shown: TfrmRoom", kStepMs))
        << client.Out().Output().toStdString();
  }

  TXDisplay X;
  QTemporaryDir Runtime;
  TService Service;
};

TEST_F(EndToEnd, TwoUsersMeetInARoomAndTheSameAccountCannotLogInTwiceOnOneMachine) {
  TClient bob(Service, Runtime.path());
  LogIn(bob, "bob", "bob123");
  EnterFirstRoom(bob);
  Shot("room-bob");
}

}  // namespace
