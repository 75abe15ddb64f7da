#pragma once
// What every end-to-end test stands on: velora-service on loopback ports of
// its own, the real chatclient on the X display, driven with keys and
// clicks. Each client runs with the debug console on, so a test reads
// from its standard output which windows it showed and which chat lines
// reached its rooms.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <cstdio>
#include <functional>
#include <memory>

#include "support/testpaths.h"
#include "virtualdevices.h"
#include "xdisplay.h"

namespace e2e {

constexpr int kStartMs = 30000;
constexpr int kStepMs = 20000;

// Where this run keeps its screenshots and what the programs said: the
// developer's VELORA_SHOT_DIR when set, else a folder of the run's own
// under the build folder, so that runs never mix their pictures.
inline const QString& ShotFolder() {
  static const QString folder = [] {
    QString path = testpaths::ShotDir();
    if (path.isEmpty())
      path = QStringLiteral(VELORA_E2E_SHOT_ROOT "/%1-%2")
                 .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"))
                 .arg(QCoreApplication::applicationPid());
    QDir().mkpath(path);
    return path;
  }();
  return folder;
}

// A running program whose output (both channels) is collected.
class TWatchedProcess {
 public:
  explicit TWatchedProcess(QString name) : FName(std::move(name)) {
    FProcess.setProcessChannelMode(QProcess::MergedChannels);
  }
  ~TWatchedProcess() {
    Stop();
    // What the program said stays beside the screenshots for a look later.
    QFile log(ShotFolder() + "/" + FName + ".log");
    if (log.open(QIODevice::Append)) log.write(Output().toUtf8() + "\n----\n");
  }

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

inline uint16_t FreeUdpPort() {
  QUdpSocket socket;
  socket.bind(QHostAddress::LocalHost, 0);
  return socket.localPort();
}

inline uint16_t FreeTcpPort() {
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
  // display: the X display the program shows itself on ($DISPLAY when empty).
  TClient(QString name, const TService& service, const QString& runtimeDir,
          const QString& display = QString())
      : FName(std::move(name)) {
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
    if (!display.isEmpty()) env.insert("DISPLAY", display);
    // No camera and no microphone here: the programs send test pictures and sound.
    env.insert("VELORA_MEDIA_TEST_SOURCES", "1");
    FProcess.Process().setProcessEnvironment(env);
    FProcess.Process().setWorkingDirectory(FCurrent.path());
    FProcess.Process().start(folder + "chatclient", {});
  }

  TWatchedProcess& Out() { return FProcess; }
  const QString& Name() const { return FName; }

 private:
  static void Write(const QString& path, const QString& text) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
  }
  QString FName;
  QTemporaryDir FFolder;
  QTemporaryDir FCurrent;
  TWatchedProcess FProcess{"chatclient"};
};

// The whole first line of Output that holds Needle; empty when none does.
inline QString FirstLineWith(const QString& output, const QString& needle) {
  const qsizetype at = output.indexOf(needle);
  if (at < 0) return {};
  const qsizetype start = output.lastIndexOf('\n', at) + 1;
  const qsizetype end = output.indexOf('\n', at);
  return output.mid(start, end < 0 ? -1 : end - start);
}

// Pixels of Area that are neither black nor white: drawn controls or text.
inline int DrawnPixels(const QImage& shot, const QRect& area) {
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

// Where the login window sits on a 1280x1024 screen (centred, 412x283).
const QRect kLoginArea(434, 370, 412, 283);
// Its form below the banner, the same in every copy.
const QRect kLoginForm(434, 440, 412, 210);
// The lobby page's heading and its first open room's name.
const QRect kPageHeading(245, 95, 450, 30);
const QRect kFirstRoomLink(362, 268, 50, 16);

// A screen the test looks at and clicks on, with what it remembers of it.
struct TScreen {
  explicit TScreen(const QString& name = QString()) : X(name) {}
  TXDisplay X;
  QImage BeforeLobby;
  QImage LoginLook;
};

// The bounding box of the pixels of Area that differ between two pictures.
inline QRect ChangedBox(const QImage& before, const QImage& after, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (before.pixel(x, y) != after.pixel(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

// Opens a menu with a click at Point and returns where it was drawn.
inline QRect OpenedMenu(TXDisplay& x, QPoint point, bool right) {
  const QImage before = x.Screenshot();
  // A menu opens at the pointer, to the right of it and below; the area is
  // narrow enough to leave the chat input's blinking caret out.
  const QRect below = QRect(point.x(), point.y() + 2, 150, 500).intersected(before.rect());
  right ? x.RightClick(point.x(), point.y()) : x.Click(point.x(), point.y());
  QDeadlineTimer deadline(kStepMs);
  QRect menu;
  while (!deadline.hasExpired()) {
    QTest::qWait(300);  // until it has finished drawing
    menu = ChangedBox(before, x.Screenshot(), below);
    if (menu.height() > 50) break;
  }
  return menu;
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only a machine without any display skips; a display that was named
    // and cannot be reached is a failure, never a silent skip.
    if (!X.IsOpen() && qEnvironmentVariableIsSet("DISPLAY")) FAIL() << X.Problem().toStdString();
    if (!X.IsOpen()) GTEST_SKIP() << X.Problem().toStdString();
    std::printf("screenshots and program output in %s\n", qPrintable(ShotFolder()));
    ASSERT_TRUE(Runtime.isValid());
    QFile::setPermissions(Runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(Service.Start()) << Service.Log().toStdString();
  }

  void Shot(const QString& name, TScreen* screen = nullptr) {
    (screen ? *screen : Main).X.Screenshot().save(ShotFolder() + "/" + name + ".png");
  }

  // Looks at the screen until Area shows at least MinDrawn drawn pixels,
  // as a user waits for a window to appear.
  bool WaitForDrawing(const QRect& area, int minDrawn, int ms, TXDisplay* display = nullptr) {
    TXDisplay& x = display ? *display : X;
    QDeadlineTimer deadline(ms);
    while (DrawnPixels(x.Screenshot(), area) < minDrawn) {
      if (deadline.hasExpired()) return false;
      QTest::qWait(100);
    }
    return true;
  }

  // Looks at the screen until Area differs from Before in at least
  // MinChanged pixels.
  bool WaitForChange(const QImage& before, const QRect& area, int minChanged, int ms, int step = 2,
                     TXDisplay* display = nullptr) {
    TXDisplay& x = display ? *display : X;
    QDeadlineTimer deadline(ms);
    for (;;) {
      const QImage now = x.Screenshot();
      int changed = 0;
      for (int y = area.top(); y <= area.bottom(); y += step)
        for (int x = area.left(); x <= area.right(); x += step)
          changed += now.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
      if (changed >= minChanged) return true;
      if (deadline.hasExpired()) return false;
      QTest::qWait(100);
    }
  }

  // The share of Area's pixels (every second one) that equal Reference's.
  static double SameShare(const QImage& now, const QImage& reference, const QRect& area) {
    int same = 0, all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2)
      for (int x = area.left(); x <= area.right(); x += 2, ++all)
        same += now.pixel(x, y) == reference.pixel(x, y) ? 1 : 0;
    return all ? double(same) / all : 0;
  }

  // Waits until the login form is drawn in front. The first login window
  // meets an empty screen: it is drawn once the form stops changing, and
  // that picture is what later login windows are recognised by.
  bool WaitForLoginForm(TScreen& screen) {
    QDeadlineTimer deadline(kStepMs);
    if (screen.LoginLook.isNull()) {
      QImage last;
      for (;;) {
        const QImage now = screen.X.Screenshot();
        if (DrawnPixels(now, kLoginForm) > 2000 && !last.isNull() &&
            SameShare(now, last, kLoginForm) == 1.0) {
          screen.LoginLook = now;
          return true;
        }
        if (deadline.hasExpired()) return false;
        last = now;
        QTest::qWait(200);
      }
    }
    while (SameShare(screen.X.Screenshot(), screen.LoginLook, kLoginForm) < 0.97) {
      if (deadline.hasExpired()) return false;
      QTest::qWait(100);
    }
    return true;
  }

  // Looks until Area shows at least MinRed strongly red pixels.
  bool WaitForRed(const QRect& area, int minRed, int ms) {
    QDeadlineTimer deadline(ms);
    for (;;) {
      const QImage now = X.Screenshot();
      int red = 0;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
          const QRgb p = now.pixel(x, y);
          red += qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80 ? 1 : 0;
        }
      if (red >= minRed) return true;
      if (deadline.hasExpired()) return false;
      QTest::qWait(100);
    }
  }

  // Clicks into the login window's account box, types the account, goes on
  // to the password with Tab and logs in with Enter.
  void LogIn(TClient& client, const QString& account, const QString& password,
             TScreen* on = nullptr) {
    TScreen& screen = on ? *on : Main;
    ASSERT_TRUE(client.Out().WaitFor("window shown: TfrmLogin", kStartMs))
        << client.Out().Output().toStdString();
    ASSERT_TRUE(WaitForLoginForm(screen));
    screen.X.Click(kLoginArea.left() + 214, kLoginArea.top() + 128);
    screen.X.Type(account);
    screen.X.Key("Tab");
    screen.X.Type(password);
    Shot("login-" + account, &screen);
    screen.BeforeLobby = screen.X.Screenshot();
    screen.X.Key("Return");
  }

  // Clicks the first open room's name in the lobby page once the page is
  // drawn in front: its heading names this user.
  void EnterFirstRoom(TClient& client, TScreen* on = nullptr) {
    TScreen& screen = on ? *on : Main;
    ASSERT_TRUE(client.Out().WaitFor("window shown: TfrmHall", kStepMs))
        << client.Out().Output().toStdString();
    ASSERT_TRUE(client.Out().WaitFor("lobby page loaded: ok", kStepMs))
        << client.Out().Output().toStdString();
    ASSERT_TRUE(WaitForChange(screen.BeforeLobby, kPageHeading, 100, kStepMs, 2, &screen.X));
    ASSERT_TRUE(WaitForDrawing(kPageHeading, 100, kStepMs, &screen.X));
    ASSERT_TRUE(WaitForDrawing(kFirstRoomLink, 20, kStepMs, &screen.X));
    Shot("lobby-" + client.Name(), &screen);
    screen.X.Click(kFirstRoomLink.center().x(), kFirstRoomLink.center().y());
    ASSERT_TRUE(client.Out().WaitFor("window shown: TfrmRoom", kStepMs))
        << client.Out().Output().toStdString();
  }

  TScreen Main;
  TXDisplay& X = Main.X;
  QTemporaryDir Runtime;
  TService Service;
};

// Where the room window puts its chat input on a 1280x1024 screen, and
// the own nickname in its top bar.
constexpr QPoint kChatInput(606, 836);
const QRect kRoomNickname(1030, 160, 110, 30);
const QRect kChatCaret(383, 815, 20, 25);
// The error sign of a message box over the login window.
const QRect kRefusalSign(500, 420, 80, 80);
// Bob in the first room on a screen of his own, Alice in it on the main
// one, with a sound server of null devices for both, so that each one's
// window can be seen while the other acts.
class TwoUsersEndToEnd : public EndToEnd {
 protected:
  void MeetInTheRoom() {
    Sound = std::make_unique<TNullSound>(Runtime.path());
    ASSERT_TRUE(Sound->IsRunning());
    Second = std::make_unique<TSecondScreen>();
    ASSERT_TRUE(Second->IsRunning());
    BobsScreen = std::make_unique<TScreen>(Second->Name());
    ASSERT_TRUE(BobsScreen->X.IsOpen()) << BobsScreen->X.Problem().toStdString();
    Bob = std::make_unique<TClient>("bob", Service, Runtime.path(), Second->Name());
    ASSERT_NO_FATAL_FAILURE(LogIn(*Bob, "bob", "bob123", BobsScreen.get()));
    ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(*Bob, BobsScreen.get()));
    ASSERT_TRUE(Bob->Out().WaitFor(QString::fromUtf8("进入房间"), kStepMs))
        << Bob->Out().Output().toStdString();
    Alice = std::make_unique<TClient>("alice", Service, Runtime.path());
    ASSERT_NO_FATAL_FAILURE(LogIn(*Alice, "alice", "alice123"));
    ASSERT_NO_FATAL_FAILURE(EnterFirstRoom(*Alice));
    ASSERT_TRUE(Bob->Out().WaitFor(QString::fromUtf8("爱丽丝(10005)"), kStepMs))
        << Bob->Out().Output().toStdString();
  }

  // Made in this order, ended in the other: the programs before their screen
  // and their sound.
  std::unique_ptr<TNullSound> Sound;
  std::unique_ptr<TSecondScreen> Second;
  std::unique_ptr<TScreen> BobsScreen;
  std::unique_ptr<TClient> Bob;
  std::unique_ptr<TClient> Alice;
};

}  // namespace e2e
