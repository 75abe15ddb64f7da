/*
 * Runs an X server and a sound server for a test as outside processes, each tied to the life of
 * one object. Each constructor blocks until the server's socket file appears and records success
 * only then, so a caller has to ask IsRunning() before using the device. The X server stays a
 * child process that its destructor ends, while the sound server goes into the background and is
 * stopped by a second command run in the same environment.
 */
#include "virtualdevices.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace {

constexpr int kStartMs = 15000;

// Polls every 50 ms. A given process that has ended stops the wait early; with a null process only
// the deadline does.
bool WaitForFile(const QString& path, const QProcess* process) {
  QDeadlineTimer deadline(kStartMs);
  while (!QFile::exists(path)) {
    if (deadline.hasExpired()) return false;
    if (process && process->state() == QProcess::NotRunning) return false;
    QThread::msleep(50);
  }
  return true;
}

}  // namespace

TSecondScreen::TSecondScreen() {
  for (int number = 140; number < 200; ++number) {
    const QString lock = QStringLiteral("/tmp/.X%1-lock").arg(number);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    // Either file may mean the number is in use, so both must be absent.
    if (QFile::exists(lock) || QFile::exists(socket)) continue;
    FServer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FServer.start("Xvfb", {QStringLiteral(":%1").arg(number), "-screen", "0", "1280x1024x24",
                           "-nolisten", "tcp"});
    if (!FServer.waitForStarted(kStartMs)) return;
    if (WaitForFile(socket, &FServer)) {
      FName = QStringLiteral(":%1").arg(number);
      return;
    }
    // A server that died or never made its socket must be finished before FServer can be started
    // again for the next number.
    FServer.kill();
    FServer.waitForFinished();
  }
}

TSecondScreen::~TSecondScreen() {
  if (FServer.state() == QProcess::NotRunning) return;
  FServer.terminate();
  if (!FServer.waitForFinished(5000)) {
    FServer.kill();
    FServer.waitForFinished(5000);
  }
}

TNullSound::TNullSound(const QString& runtimeDir) : FRuntimeDir(runtimeDir) {
  QProcess server;
  server.setProcessEnvironment(Environment());
  server.start("pulseaudio",
               {"-n", "--daemonize=yes", "--exit-idle-time=-1",
                "--load=module-null-sink sink_name=out", "--load=module-null-source source_name=in",
                // The socket lies in a folder of the test alone: anyone who reaches it
                // may play.
                "--load=module-native-protocol-unix auth-anonymous=1"});
  // With --daemonize the started command exits once the daemon is up, so its exit code reports the
  // start and the socket is awaited separately.
  if (!server.waitForFinished(kStartMs) || server.exitCode() != 0) return;
  FRunning = WaitForFile(FRuntimeDir + "/pulse/native", nullptr);
}

TNullSound::~TNullSound() {
  if (!FRunning) return;
  QProcess kill;
  kill.setProcessEnvironment(Environment());
  kill.start("pulseaudio", {"--kill"});
  kill.waitForFinished(kStartMs);
}

QProcessEnvironment TNullSound::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", FRuntimeDir);
  // Its cookie and state stay out of the user's own home.
  env.insert("HOME", FHome.path());
  return env;
}
