/*
 * Checks the packing of a dotted version into 32 bits and the reading of a version text out of a
 * file's bytes. PackVersion shifts its four parts into place and returns 0 for a text it cannot
 * read, which it also logs, so its tests read the log back from a temporary application folder.
 * FileVersionText looks for a marker followed by a version and gives an empty text when it finds
 * none.
 */
#include "common/version.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/apppath.h"
#include "common/gbk.h"
#include "support/testpaths.h"

namespace {

// Every line the file log holds in `folder`.
QStringList LogLines(const QString& folder) {
  QStringList lines;
  // The name is joined without a separator, so `folder` must already end with a slash.
  const QDir logs(folder + "Log");
  for (const QString& name : logs.entryList({"*.log"}, QDir::Files)) {
    QFile file(logs.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    lines << gbk::decode(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
  }
  return lines;
}

class PackVersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // Each test gets a new folder, so the log lines counted in it come from that test alone.
    SetAppPath(folder.path());
  }
  // Runs before the temporary folder is deleted, so the application path does not outlive it.
  void TearDown() override { SetAppPath({}); }
  QTemporaryDir folder;
};

TEST_F(PackVersionTest, ShiftsThePartsWithoutLimitingThem) {
  struct Case {
    const char* text;
    uint32_t packed;
  };
  const Case cases[] = {
      {"1.2.3.4", 0x01020304u},
      {"3.0.0.300", 0x0300012Cu},  // 300 reaches into the third part
      {"0.0.0.0", 0},
      {"255.255.255.255", 0xFFFFFFFFu},
      {"1.0.0.1", 0x01000001u},
      {"1.2.3.4.5", 0x01020304u},  // parts after the fourth are not looked at
      {"1.256.0.0", 0x01000000u},  // or-ed, not added: the overlapping bit counts once
  };
  for (const Case& c : cases) EXPECT_EQ(PackVersion(c.text), c.packed) << c.text;
  // Oversized parts count as readable: none of the cases above leaves a line in the log.
  EXPECT_TRUE(LogLines(AppPath()).isEmpty());
}

TEST_F(PackVersionTest, ATextWithoutFourNumbersIsLoggedInTwoLines) {
  EXPECT_EQ(PackVersion("3.0"), 0u);
  const QStringList lines = LogLines(AppPath());
  ASSERT_EQ(lines.size(), 2) << lines.join("|").toStdString();
  EXPECT_TRUE(lines[0].endsWith("] 3.0")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8("] 版本号得到错误"))) << lines[1].toStdString();
}

TEST_F(PackVersionTest, PartsThatAreNoNumbersAreErrors) {
  for (const char* bad : {"", "1.2.3.x", "1..3.4", "a.b.c.d", "1.2.3.-4", "1.2.3. 4"}) {
    EXPECT_EQ(PackVersion(bad), 0u) << bad;
  }
  // Six bad texts, each logged in two lines.
  EXPECT_EQ(LogLines(AppPath()).size(), 2 * 6);
}

TEST(FileVersionText, ReadsTheVersionBuiltIntoTheProgram) {
  const QString program = testpaths::ProgramDir() + "chatclient";
  ASSERT_TRUE(QFile::exists(program)) << "build chatclient first: " << program.toStdString();
  const QString version = FileVersionText(program);
  EXPECT_EQ(version, CurrentFileVersion());
  EXPECT_EQ(version.split('.').size(), 4);
  EXPECT_NE(PackVersion(version), 0u);
}

TEST(FileVersionText, IsEmptyForFilesWithoutAVersion) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Takes a QByteArray so that contents can hold zero bytes, which need an explicit count: the
  // marker's 18 characters, a zero and "rest" make 23. The file is flushed and closed when the
  // lambda returns, before the path is read.
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  EXPECT_EQ(FileVersionText(write("plain.txt", "no marker here")), "");
  EXPECT_EQ(FileVersionText(write("empty", "")), "");
  EXPECT_EQ(FileVersionText(folder.filePath("missing")), "");
  // The marker's name with no version after it, or an unterminated one.
  EXPECT_EQ(FileVersionText(write("bare", QByteArray("VeloraFileVersion=\0rest", 23))), "");
  // Here the data ends right after the version with no zero byte to close it, so it does not
  // count.
  EXPECT_EQ(FileVersionText(write("cut", "VeloraFileVersion=1.2.3.4")), "");
  // A file of ours: the first marker with a version wins.
  EXPECT_EQ(FileVersionText(write("ours", QByteArray("xxVeloraFileVersion=\0VeloraFileVersion="
                                                     "2.5.0.17\0tail",
                                                     52))),
            "2.5.0.17");
}

}  // namespace
