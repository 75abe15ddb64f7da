/*
 * Builds the surroundings of the AV control's tests from objects whose lifetime is the setup.
 * PulseServer and ProgramFolder change state of the whole process, the environment and the program
 * path, so they must exist before a control opens. RelayRoom registers members and issues tickets
 * from the same derived secrets, and Open hands such a ticket to a control. The remaining
 * functions observe the outcome: picture stamps, open files and threads.
 */
#include "mediafixture.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "common/apppath.h"
#include "platform/mediax/avengine.h"
#include "platform/mediax/testsignal.h"

namespace mediatest {

namespace {

// Derived from the user alone, so AddMember and Ticket agree without storing anything. Each byte
// keeps the low eight bits: user 501 starts with 3507 mod 256 = 179, then 192.
mediarelay::Secret SecretOf(uint32_t user) {
  mediarelay::Secret secret;
  for (size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<uint8_t>(user * 7 + i * 13);
  return secret;
}

}  // namespace

PulseServer::PulseServer() {
  if (!FDir.isValid()) return;
  const QString dir = FDir.path();
  // Everything PulseAudio keeps goes to this folder; root needs a HOME of
  // its own too, or the server refuses its configuration folder.
  qputenv("XDG_RUNTIME_DIR", dir.toUtf8());
  qputenv("PULSE_RUNTIME_PATH", dir.toUtf8());
  qputenv("PULSE_STATE_PATH", dir.toUtf8());
  qputenv("HOME", dir.toUtf8());
  qputenv("PULSE_SERVER", ("unix:" + dir + "/native").toUtf8());
  QProcess server;
  server.start("pulseaudio",
               {"-n", "--daemonize=yes", "--exit-idle-time=-1", "--system=false", "--disallow-exit",
                "--load=module-null-sink sink_name=out", "--load=module-null-source source_name=in",
                "--load=module-native-protocol-unix"});
  // With --daemonize the started process ends once the daemon is up or has failed. Returning here
  // leaves FPid at 0, so Running() is false.
  if (!server.waitForFinished(20000) || server.exitCode() != 0) return;
  // The daemon writes its process ID once it is ready.
  QFile pidFile(dir + "/pid");
  WaitFor([&] { return QFile::exists(dir + "/native") && pidFile.exists(); }, 10000);
  if (pidFile.open(QIODevice::ReadOnly)) FPid = pidFile.readAll().trimmed().toLongLong();
}

PulseServer::~PulseServer() {
  // Also keeps kill from being called with 0, which would signal this process's whole group.
  if (FPid <= 0) return;
  ::kill(static_cast<pid_t>(FPid), SIGTERM);
  // Gone when the process no longer exists (it is not our child).
  WaitFor([&] { return ::kill(static_cast<pid_t>(FPid), 0) != 0; }, 10000);
}

RelayRoom::RelayRoom() {
  FRelay.Start("127.0.0.1", 0);
  for (uint32_t user : {kPublisher, kViewer, kSecondViewer})
    FRelay.AddMember(kRoom, user, SecretOf(user));
  // Only the publisher's stream is opened; the other two are members who may view it.
  FRelay.OpenStream(kRoom, kPublisher);
}

RelayRoom::~RelayRoom() { FRelay.Stop(); }

QByteArray RelayRoom::Ticket(uint32_t holder) const {
  mediarelay::Ticket ticket{kPublisher, holder, SecretOf(holder)};
  std::string bytes = mediarelay::EncodeTicket(ticket);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

ProgramFolder::ProgramFolder(const QString& avSetLines) {
  QFile ini(FDir.filePath("AVSet.ini"));
  if (ini.open(QIODevice::WriteOnly)) ini.write(("[AVSet]\n" + avSetLines).toUtf8());
  SetAppPath(FDir.path());
}

ProgramFolder::~ProgramFolder() { SetAppPath(QString()); }

void Open(TAVEngine2& engine, uint16_t port, const QByteArray& ticket, bool own) {
  engine.SetValueA(2500);
  engine.SetValueB(2500);
  engine.SetTicket(ticket);
  engine.OpenStream("127.0.0.1", port, 100, own);
  // The publisher's control stays silent so that it does not play its own sound.
  engine.SetAudioOn(!own);
}

std::optional<uint32_t> StampOf(const QImage& picture) { return testsignal::ReadStamp(picture); }

int OpenFileCount() {
  // Sockets and pipes appear here as links to no real path, which QDir lists only with
  // QDir::System. The descriptor used for listing is counted too, equally in each call, so
  // differences stay right.
  return static_cast<int>(QDir("/proc/self/fd")
                              .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)
                              .size());
}

int ThreadCount() {
  return static_cast<int>(
      QDir("/proc/self/task").entryList(QDir::NoDotAndDotDot | QDir::Dirs).size());
}

}  // namespace mediatest
