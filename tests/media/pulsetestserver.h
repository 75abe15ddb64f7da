#pragma once
// A PulseAudio server of the test's own, with a null sink "out" and a null
// source "in", in a temporary folder; this process's PulseAudio clients
// reach it while it lives. Stopped (pulseaudio --kill) when destroyed.

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

namespace mediatest {

class TPulseTestServer {
 public:
  TPulseTestServer() {
    if (!FDir.isValid()) return;
    const QString dir = FDir.path();
    FEnv = QProcessEnvironment::systemEnvironment();
    FEnv.insert("XDG_RUNTIME_DIR", dir);
    FEnv.insert("HOME", dir);
    FEnv.remove("PULSE_SERVER");
    QProcess server;
    server.setProcessEnvironment(FEnv);
    server.start("pulseaudio", {"-n", "--daemonize=yes", "--exit-idle-time=-1",
                                "--load=module-null-sink sink_name=out",
                                "--load=module-null-source source_name=in",
                                "--load=module-native-protocol-unix auth-anonymous=1"});
    if (!server.waitForFinished(20000) || server.exitCode() != 0) return;
    FSocket = dir + "/pulse/native";
    // The daemon's parent returns once the daemon is up; its socket is there
    // then, or very soon after.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(FSocket) && !deadline.hasExpired()) QThread::msleep(20);
    if (!QFile::exists(FSocket)) return;
    FStarted = true;
    FPreviousServer = qgetenv("PULSE_SERVER");
    FHadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    FPreviousCookie = qgetenv("PULSE_COOKIE");
    FHadCookie = qEnvironmentVariableIsSet("PULSE_COOKIE");
    qputenv("PULSE_SERVER", ("unix:" + FSocket).toUtf8());
    qputenv("PULSE_COOKIE", (dir + "/cookie").toUtf8());
  }

  ~TPulseTestServer() {
    if (FHadServer)
      qputenv("PULSE_SERVER", FPreviousServer);
    else
      qunsetenv("PULSE_SERVER");
    if (FHadCookie)
      qputenv("PULSE_COOKIE", FPreviousCookie);
    else
      qunsetenv("PULSE_COOKIE");
    if (FEnv.isEmpty()) return;
    QProcess kill;
    kill.setProcessEnvironment(FEnv);
    kill.start("pulseaudio", {"--kill"});
    kill.waitForFinished(10000);
  }

  bool Started() const { return FStarted; }

  // pactl against this server; its standard output.
  QString Pactl(const QStringList& arguments) const {
    QProcess p;
    QProcessEnvironment env = FEnv;
    env.insert("PULSE_SERVER", "unix:" + FSocket);
    p.setProcessEnvironment(env);
    p.start("pactl", arguments);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

 private:
  QTemporaryDir FDir;
  QProcessEnvironment FEnv;
  QString FSocket;
  bool FStarted = false;
  QByteArray FPreviousServer, FPreviousCookie;
  bool FHadServer = false, FHadCookie = false;
};

}  // namespace mediatest
