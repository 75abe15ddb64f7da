#pragma once
// The velora-service program as the integration tests start it: settings
// from a file, ports from the kernel read off its ready line, and a clean
// stop on SIGTERM.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

class TServiceProgram {
 public:
  // Writes Text as velora-service.conf into Dir; the file's path.
  static QString WriteConfig(const QTemporaryDir& dir, const QByteArray& text);
  // Settings with every port from the kernel and the database in Dir, then
  // Extra lines.
  static QString WriteKernelPortsConfig(const QTemporaryDir& dir, const QByteArray& extra = {});

  // Starts the program with the settings file.
  explicit TServiceProgram(const QString& configFile);
  ~TServiceProgram();
  TServiceProgram(const TServiceProgram&) = delete;
  TServiceProgram& operator=(const TServiceProgram&) = delete;

  // Waits for the ready line and reads the ports off it; false when the
  // program ended first.
  bool WaitUntilReady();
  uint16_t LobbyPort() const { return FLobbyPort; }
  uint16_t RoomPort() const { return FRoomPort; }
  uint16_t WebPort() const { return FWebPort; }
  uint16_t MediaPort() const { return FMediaPort; }

  // Asks the program to stop; its exit code, -1 when it did not end cleanly
  // within the bound.
  int Stop(int boundMs = 10000);
  // The program's process id; its resident memory in KiB (0 once it ended).
  qint64 ProcessId() const { return FProcess.processId(); }
  long ResidentKiB() const;
  // Waits for the program to end by itself; its exit code.
  int WaitForExit();
  // What the program wrote to standard error since the last call.
  QString Errors();

 private:
  QProcess FProcess;
  uint16_t FLobbyPort = 0;
  uint16_t FRoomPort = 0;
  uint16_t FWebPort = 0;
  uint16_t FMediaPort = 0;
};
