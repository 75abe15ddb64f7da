#pragma once
// The per-user lock: one copy of the program on a machine may be logged in
// with an account at a time. The lock is a lock file in the user's runtime
// folder, named by a hash of "Hall" + the service's first web address + the
// account, so the name holds no account text. The file records the holding
// process: a copy that crashed does not keep the account locked.

#include <QString>
#include <memory>

class QLockFile;

class TUserLock {
 public:
  // Folder: where the lock files live; empty: the user's runtime folder.
  explicit TUserLock(QString folder = QString());
  // Releases a lock still held.
  ~TUserLock();
  TUserLock(const TUserLock&) = delete;
  TUserLock& operator=(const TUserLock&) = delete;

  // Takes the lock of Account at the service of WebAddress; true when
  // granted. A lock held already by this object is released first.
  bool Take(const QString& webAddress, const QString& account);
  void Release();
  bool IsHeld() const;

  // The lock file of that service and account.
  QString LockFileName(const QString& webAddress, const QString& account) const;

 private:
  QString FFolder;
  std::unique_ptr<QLockFile> FLock;
};
