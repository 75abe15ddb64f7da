// Store faults on the rooms path: another process holding the database's
// write lock, and a full disk. Each is answered as a busy server, nothing
// is half-done, the service serves on and recovers when the fault goes.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "fault_probes.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"
#include "serviceprogram.h"

namespace vr = velora::room;

namespace {

constexpr uint32_t kAlice = 10005;
constexpr uint32_t kBob = 10006;
constexpr uint32_t kHall = 1001;

// The notice the favourite button brings back.
std::string Favourite(RoomProbe& probe) {
  vr::ClientMessage message;
  message.mutable_favorite();
  if (!probe.Send(message)) return "not sent";
  for (;;) {
    const auto notice = probe.NextOf(vr::ServerMessage::kNotice);
    if (!notice) return "no answer";
    if (notice->notice().kind() == vr::NOTICE_SYSTEM)
      return rooms::FromWire(notice->notice().text());
  }
}

// Another process's connection that takes the write lock and keeps it.
class WriteLock {
 public:
  explicit WriteLock(const QString& file) {
    sqlite3_open(file.toUtf8().constData(), &FDb);
    FHeld = sqlite3_exec(FDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~WriteLock() {
    Release();
    sqlite3_close(FDb);
  }
  bool Held() const { return FHeld; }
  void Release() {
    if (FHeld) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    FHeld = false;
  }

 private:
  sqlite3* FDb = nullptr;
  bool FHeld = false;
};

// The service on a database that lives in Folder.
QByteArray DatabaseIn(const QString& folder) {
  return "store_busy_ms = 200\ndatabase = " + QDir(folder).filePath("service.db").toUtf8() + "\n";
}

TEST(FaultStore, AHeldWriteLockIsAnsweredAsBusyAndTheServiceRecovers) {
  QTemporaryDir dir;
  const QString config = TServiceProgram::WriteConfig(
      dir, "lobby_port = 0\nroom_port = 0\nweb_port = 0\n" + DatabaseIn(dir.path()));
  TServiceProgram service(config);
  ASSERT_TRUE(service.WaitUntilReady()) << service.Errors().toStdString();
  auto alice = std::make_unique<RoomProbe>();
  ASSERT_TRUE(alice->Connect(service.RoomPort()));
  ASSERT_TRUE(alice->Enter(kAlice, "alice123", kHall).value_or(vr::EnterResult()).ok());

  WriteLock lock(dir.filePath("service.db"));
  ASSERT_TRUE(lock.Held());
  EXPECT_EQ(Favourite(*alice), rooms::texts::kServerBusy);
  // The last member leaves while the store cannot be written.
  alice.reset();
  {
    RoomProbe bob;
    ASSERT_TRUE(bob.Connect(service.RoomPort()));
    ASSERT_TRUE(bob.Enter(kBob, "bob123", kHall).value_or(vr::EnterResult()).ok());
  }
  lock.Release();

  RoomProbe again;
  ASSERT_TRUE(again.Connect(service.RoomPort()));
  ASSERT_TRUE(again.Enter(kAlice, "alice123", kHall).value_or(vr::EnterResult()).ok());
  EXPECT_EQ(Favourite(again), rooms::texts::kFavoriteAdded);
  EXPECT_EQ(service.Stop(), 0) << service.Errors().toStdString();
}

// A small file system of its own; unmounted when the test ends.
class SmallDisk {
 public:
  explicit SmallDisk(const QString& folder) : FFolder(folder) {
    FMounted = QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=4m", "tmpfs", folder}) == 0;
  }
  ~SmallDisk() {
    if (FMounted) QProcess::execute("umount", {"-l", FFolder});
  }
  bool Mounted() const { return FMounted; }
  // Writes a filler file until the disk is full; false when it never
  // filled.
  bool Fill() {
    QFile filler(QDir(FFolder).filePath("filler"));
    if (!filler.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    return true;
  }
  void Free() { QFile::remove(QDir(FFolder).filePath("filler")); }

 private:
  QString FFolder;
  bool FMounted = false;
};

TEST(FaultStore, AFullDiskIsAnsweredAsBusyAndTheServiceRecovers) {
  QTemporaryDir dir;
  const QString diskFolder = dir.filePath("disk");
  QDir().mkpath(diskFolder);
  SmallDisk disk(diskFolder);
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  const QString config = TServiceProgram::WriteConfig(
      dir, "lobby_port = 0\nroom_port = 0\nweb_port = 0\n" + DatabaseIn(diskFolder));
  TServiceProgram service(config);
  ASSERT_TRUE(service.WaitUntilReady()) << service.Errors().toStdString();
  RoomProbe alice;
  ASSERT_TRUE(alice.Connect(service.RoomPort()));
  ASSERT_TRUE(alice.Enter(kAlice, "alice123", kHall).value_or(vr::EnterResult()).ok());

  ASSERT_TRUE(disk.Fill());
  // Each favourite is a write; the first ones may still find room in pages
  // the store has, but a full disk refuses soon.
  std::string answer;
  for (int i = 0; i < 200 && answer != rooms::texts::kServerBusy; ++i) {
    answer = Favourite(alice);
    ASSERT_TRUE(answer == rooms::texts::kServerBusy || answer == rooms::texts::kFavoriteAdded)
        << answer;
  }
  EXPECT_EQ(answer, rooms::texts::kServerBusy);

  disk.Free();
  EXPECT_EQ(Favourite(alice), rooms::texts::kFavoriteAdded);
  EXPECT_EQ(service.Stop(), 0) << service.Errors().toStdString();
}

}  // namespace
