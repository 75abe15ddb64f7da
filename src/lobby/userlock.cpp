/*
 * Holds at most one QLockFile, named after service and account. Take drops the old lock, tries the
 * new one without waiting and stores it only on success, so a refused lock never ends up in FLock.
 */
#include "lobby/userlock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace {
QString RuntimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // The runtime location can be empty; the temp folder then serves instead.
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}
}  // namespace

TUserLock::TUserLock(QString folder) : FFolder(folder.isEmpty() ? RuntimeFolder() : folder) {}

TUserLock::~TUserLock() { Release(); }

QString TUserLock::LockFileName(const QString& webAddress, const QString& account) const {
  const QByteArray name = (QStringLiteral("Hall") + webAddress + account).toUtf8();
  const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex();
  return QDir(FFolder).filePath(
      QStringLiteral("velora-hall-%1.lock").arg(QString::fromLatin1(hash)));
}

bool TUserLock::Take(const QString& webAddress, const QString& account) {
  // Comes before the attempt, so a refused Take leaves this object without any lock, the earlier
  // one included.
  Release();
  // QLockFile does not create a missing folder, and locking in one would fail.
  QDir().mkpath(FFolder);
  auto lock = std::make_unique<QLockFile>(LockFileName(webAddress, account));
  // Only a dead holder makes a lock stale, never its age: a copy logged in
  // for days still holds its account.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) return false;
  FLock = std::move(lock);
  return true;
}

void TUserLock::Release() {
  if (FLock) FLock->unlock();
  FLock.reset();
}

bool TUserLock::IsHeld() const { return FLock && FLock->isLocked(); }
