/*
 * Checks that TUserLock lets one holder at a time have an account of a service, using lock files
 * in a folder. Several lock objects over the same temporary folder stand for several running
 * copies of the program. The tests cover release by call, by destruction, by taking another
 * account and, on Unix, by the death of the holding process.
 */
#include "lobby/userlock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#if defined(Q_OS_UNIX)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const QString kService = QStringLiteral("http://service.test/");

class UserLockTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QTemporaryDir dir;
};

TEST_F(UserLockTest, OneAccountIsLockedOnceAtATimePerService) {
  TUserLock first(dir.path()), second(dir.path());
  ASSERT_TRUE(first.Take(kService, "alice"));
  EXPECT_TRUE(first.IsHeld());
  // The refusal also has to work between two objects of one process, not just between processes.
  EXPECT_FALSE(second.Take(kService, "alice"));
  EXPECT_FALSE(second.IsHeld());

  // Other accounts, and the same account at another service, are free.
  EXPECT_TRUE(second.Take(kService, "bob"));
  // first still holds alice at kService here, so this shows that the service is part of what is
  // locked.
  TUserLock third(dir.path());
  EXPECT_TRUE(third.Take(QStringLiteral("http://other.test/"), "alice"));

  // Released, the account can be taken again.
  first.Release();
  EXPECT_FALSE(first.IsHeld());
  TUserLock fourth(dir.path());
  EXPECT_TRUE(fourth.Take(kService, "alice"));
}

TEST_F(UserLockTest, ALockEndsWithItsOwner) {
  {
    TUserLock owner(dir.path());
    ASSERT_TRUE(owner.Take(kService, "alice"));
  }
  TUserLock next(dir.path());
  EXPECT_TRUE(next.Take(kService, "alice"));
}

TEST_F(UserLockTest, TakingAnotherAccountGivesTheFirstOneUp) {
  TUserLock lock(dir.path());
  ASSERT_TRUE(lock.Take(kService, "alice"));
  // One object holds one account: taking bob releases alice, which other can then take, while bob
  // is refused to it.
  ASSERT_TRUE(lock.Take(kService, "bob"));
  TUserLock other(dir.path());
  EXPECT_TRUE(other.Take(kService, "alice"));
  EXPECT_FALSE(other.Take(kService, "bob"));
}

TEST_F(UserLockTest, TheLockFileNamesNoAccountAndStaysInItsFolder) {
  TUserLock lock(dir.path());
  for (const QString& account :
       {QStringLiteral("alice"), QStringLiteral("../../etc/x"), QStringLiteral("\u5f20\u4e09")}) {
    const QString name = lock.LockFileName(kService, account);
    EXPECT_EQ(QFileInfo(name).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_FALSE(QFileInfo(name).fileName().contains(account));
    // Accounts that differ by one added character must get different files, or one user would
    // block another.
    EXPECT_NE(name, lock.LockFileName(kService, account + "1"));
  }
  ASSERT_TRUE(lock.Take(kService, "../../etc/x"));
  EXPECT_TRUE(QFile::exists(lock.LockFileName(kService, "../../etc/x")));
}

#if defined(Q_OS_UNIX)
TEST_F(UserLockTest, ACopyThatDiedHoldingTheLockDoesNotKeepTheAccount) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The crashed copy: takes the lock and ends without releasing it.
    TUserLock crashed(dir.path());
    // _exit skips destructors and exit handlers, so the child neither releases the lock nor
    // removes the temporary folder it shares with the parent. The exit status is the child's way
    // to report whether Take succeeded.
    _exit(crashed.Take(kService, "alice") ? 0 : 1);
  }
  int status = 0;
  // Waiting until the child has ended ensures that the lock's owner is really dead before survivor
  // tries.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the other copy got the lock";
  TUserLock survivor(dir.path());
  // Without a leftover file the last expectation would prove nothing about taking over from a dead
  // owner.
  ASSERT_TRUE(QFile::exists(survivor.LockFileName(kService, "alice")))
      << "the dead copy left its lock file behind";
  EXPECT_TRUE(survivor.Take(kService, "alice"));
}
#endif

}  // namespace
