#pragma once
// What the AV control's tests run against: a PulseAudio server with a null
// sink and a null source in a folder of its own, the real media relay on a
// port the kernel picks with a room whose members hold tickets, and a
// program folder whose AVSet.ini asks for test sources.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <optional>

#include "service/media/mediarelay.h"

class TAVEngine2;

namespace mediatest {

// Starts the server in its constructor and ends it (by the process ID it
// wrote) in its destructor; this process's PulseAudio clients find it
// through the environment set in between.
class PulseServer {
 public:
  PulseServer();
  ~PulseServer();
  bool Running() const { return FPid > 0; }

 private:
  QTemporaryDir FDir;
  qint64 FPid = 0;
};

constexpr int64_t kRoom = 7001;
constexpr uint32_t kPublisher = 501;
constexpr uint32_t kViewer = 502;
constexpr uint32_t kSecondViewer = 503;

class RelayRoom {
 public:
  RelayRoom();
  ~RelayRoom();
  uint16_t Port() const { return FRelay.Port(); }
  // The ticket of Holder for the publisher's stream.
  QByteArray Ticket(uint32_t holder) const;
  media::MediaRelay& Relay() { return FRelay; }

 private:
  media::MediaRelay FRelay;
};

// A program folder with AVSet.ini; AppPath points at it while it lives.
class ProgramFolder {
 public:
  explicit ProgramFolder(const QString& avSetLines = "TestSources=1\n");
  ~ProgramFolder();
  QString Path(const QString& name) const { return FDir.filePath(name); }

 private:
  QTemporaryDir FDir;
};

// Opens Engine the way a video panel does.
void Open(TAVEngine2& engine, uint16_t port, const QByteArray& ticket, bool own);

// The capture time the picture carries, if any.
std::optional<uint32_t> StampOf(const QImage& picture);

// Waits (running the event loop) until Done holds or the generous deadline
// passes; returns Done's last value.
template <typename F>
bool WaitFor(F done, int timeoutMs = 20000);

int OpenFileCount();
int ThreadCount();

}  // namespace mediatest

#include <QTest>

template <typename F>
bool mediatest::WaitFor(F done, int timeoutMs) {
  return QTest::qWaitFor(done, timeoutMs);
}
