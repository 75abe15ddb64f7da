#pragma once
// Shared by the benchmarks that drive the real velora-service: the program
// started on kernel-given ports over a database of the benchmark's own,
// its ports from the ready line, and its resident memory. Every crowd of
// these benchmarks comes from one address, so the sessions an address may
// hold are raised unless the configuration says otherwise.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

namespace benchservice {

// VmRSS of a process in KiB, 0 when unreadable.
inline long ResidentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  }
  return 0;
}

class TServiceProcess {
 public:
  // Extra: further "key = value" lines of the configuration (a later line
  // wins). Quiet: the service's log is not shown.
  bool Start(const QString& database, const QString& extra = QString(), bool quiet = false) {
    QFile config(FDir.filePath("service.conf"));
    if (!config.open(QIODevice::WriteOnly)) return false;
    config.write(QStringLiteral("lobby_port = 0\nroom_port = 0\nweb_port = 0\n"
                                "sessions_per_address = 5000\ndatabase = %1\n")
                     .arg(database)
                     .toUtf8() +
                 extra.toUtf8());
    config.close();
    FProcess.setProgram(QStringLiteral(VELORA_SERVICE_PROGRAM));
    FProcess.setArguments({QStringLiteral("--config"), config.fileName()});
    if (quiet)
      FProcess.setStandardErrorFile(QProcess::nullDevice());
    else
      FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    FProcess.start();
    QByteArray out;
    while (!out.contains('\n') && FProcess.waitForReadyRead(20000))
      out += FProcess.readAllStandardOutput();
    FReady = QString::fromUtf8(out);
    return RoomPort() != 0;
  }
  ~TServiceProcess() {
    if (FProcess.state() != QProcess::NotRunning) Stop();
  }
  // SIGTERM; true when the service ended by itself with status 0.
  bool Stop() {
    FProcess.terminate();
    return FProcess.waitForFinished(10000) && FProcess.exitStatus() == QProcess::NormalExit &&
           FProcess.exitCode() == 0;
  }

  uint16_t RoomPort() const { return PortOf("rooms"); }
  uint16_t LobbyPort() const { return PortOf("lobby"); }
  long ResidentKiB() const { return benchservice::ResidentKiB(FProcess.processId()); }

 private:
  uint16_t PortOf(const char* name) const {
    return static_cast<uint16_t>(QRegularExpression(QStringLiteral("%1=(\\d+)").arg(name))
                                     .match(FReady)
                                     .captured(1)
                                     .toUInt());
  }

  QTemporaryDir FDir;
  QProcess FProcess;
  QString FReady;
};

}  // namespace benchservice
