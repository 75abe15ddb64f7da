/*
 * Runs the service as a child process and talks to it through a settings file, its output streams
 * and signals. The constructor only launches it. WaitUntilReady must succeed before the port
 * getters return anything but 0, since the ports come from the ready line. Stop asks for an
 * orderly end, and the destructor falls back to a kill when that does not work.
 */
#include "serviceprogram.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <csignal>

namespace {
constexpr int kWaitMs = 10000;

// A name missing from the line captures nothing, which converts to 0, so 0 means no such port.
// From "lobby=40001" the name lobby gives 40001.
uint16_t PortOf(const QString& line, const QString& name) {
  const QRegularExpression port(QStringLiteral("\\b%1=(\\d+)").arg(name));
  return static_cast<uint16_t>(port.match(line).captured(1).toUInt());
}
}  // namespace

QString TServiceProgram::WriteConfig(const QTemporaryDir& dir, const QByteArray& text) {
  const QString path = dir.filePath(QStringLiteral("velora-service.conf"));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(text);
  return path;
}

// Extra must end in its own newline, because the database line is joined directly after it. Two
// programs started with the same file share one database.
QString TServiceProgram::WriteKernelPortsConfig(const QTemporaryDir& dir, const QByteArray& extra) {
  return WriteConfig(dir, "lobby_port = 0\nroom_port = 0\nweb_port = 0\n" + extra + "database = " +
                              dir.filePath(QStringLiteral("service.db")).toUtf8() + "\n");
}

TServiceProgram::TServiceProgram(const QString& configFile) {
  FProcess.start(QStringLiteral(VELORA_SERVICE_PROGRAM), {QStringLiteral("--config"), configFile});
}

TServiceProgram::~TServiceProgram() {
  if (FProcess.state() == QProcess::NotRunning) return;
  // Stop also returns -1 for a crash, so the state is checked again and only a process still
  // running is killed.
  if (Stop() == -1 && FProcess.state() != QProcess::NotRunning) {
    FProcess.kill();
    FProcess.waitForFinished(kWaitMs);
  }
}

// A read can end in the middle of a line, so the output is gathered and split afresh after each
// one. The wait bound applies to each read, not to the whole start.
bool TServiceProgram::WaitUntilReady() {
  QByteArray output;
  while (FProcess.waitForReadyRead(kWaitMs)) {
    output += FProcess.readAllStandardOutput();
    // Only whole lines: the last piece may still be on its way.
    QStringList lines = QString::fromUtf8(output).split('\n');
    lines.removeLast();
    for (const QString& line : lines) {
      if (!line.startsWith(QStringLiteral("velora-service ready"))) continue;
      FLobbyPort = PortOf(line, QStringLiteral("lobby"));
      FRoomPort = PortOf(line, QStringLiteral("rooms"));
      FWebPort = PortOf(line, QStringLiteral("web"));
      FMediaPort = PortOf(line, QStringLiteral("media"));
      return true;
    }
  }
  return false;
}

// A program that has already ended gets no signal, and its own exit code is returned. Death by a
// signal counts as -1.
int TServiceProgram::Stop(int boundMs) {
  if (FProcess.error() == QProcess::FailedToStart) return -1;
  // A process id of 0 would signal the whole process group of the test.
  if (FProcess.state() != QProcess::NotRunning) {
    ::kill(static_cast<pid_t>(FProcess.processId()), SIGTERM);
    if (!FProcess.waitForFinished(boundMs)) return -1;
  }
  return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}

int TServiceProgram::WaitForExit() {
  if (!FProcess.waitForFinished(kWaitMs)) return -1;
  return FProcess.exitCode();
}

QString TServiceProgram::Errors() { return QString::fromUtf8(FProcess.readAllStandardError()); }

long TServiceProgram::ResidentKiB() const {
  QFile status(QStringLiteral("/proc/%1/status").arg(FProcess.processId()));
  if (FProcess.state() == QProcess::NotRunning || !status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // A line such as "VmRSS:   5120 kB" loses its six-character label and then its unit, leaving
    // 5120.
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return 0;
}
