/*
 * Checks how the network choice is kept under the key NetType: a store that lacks the key gains it
 * as 0, and stored numbers other than 0 read back as 1. Two tests hand over their own ini file,
 * while the last uses the calls without a store and so redirects the user's settings path first.
 */
#include "common/nettype.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

TEST(NetType, ReadingAMissingValueCreatesItWithTelecom) {
  QTemporaryDir dir;
  QSettings store(dir.path() + "/store.ini", QSettings::IniFormat);
  EXPECT_EQ(ReadNetType(store), nettype::kTelecom);
  QSettings reopened(dir.path() + "/store.ini", QSettings::IniFormat);
  ASSERT_TRUE(reopened.contains("NetType"));
  EXPECT_EQ(reopened.value("NetType").toInt(), 0);
}

TEST(NetType, StoredValuesReadAsOneOfTheTwoNetworks) {
  QTemporaryDir dir;
  QSettings store(dir.path() + "/store.ini", QSettings::IniFormat);
  struct Case {
    QVariant stored;
    int expected;
  } cases[] = {{0, 0}, {1, 1}, {5, 1}, {-1, 1}, {"abc", 0}, {"1", 1}};
  for (const Case& c : cases) {
    store.setValue("NetType", c.stored);
    EXPECT_EQ(ReadNetType(store), c.expected) << c.stored.toString().toStdString();
  }
}

TEST(NetType, TheSystemStoreKeepsTheChoiceBetweenRuns) {
  QTemporaryDir dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
  EXPECT_EQ(ReadNetType(), nettype::kTelecom);
  WriteNetType(nettype::kOther);
  EXPECT_EQ(ReadNetType(), nettype::kOther);
  WriteNetType(7);
  EXPECT_EQ(QSettings("DedoDare").value("NetType").toInt(), 1);
  WriteNetType(nettype::kTelecom);
  EXPECT_EQ(ReadNetType(), nettype::kTelecom);
  // The path holds for the whole process, so it is pointed back at the user's configuration folder
  // for whatever runs after this test.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}
