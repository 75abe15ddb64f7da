// The two logs: the daily error log beside the program and the debug
// console that only speaks while Debug.txt exists.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/apppath.h"
#include "common/dailylog.h"
#include "common/gbk.h"
#include "common/log.h"
#include "programfolder.h"

namespace {

// Expected holds the whole path, so one comparison covers the folder, the Log/ part and the file
// name.
struct TLogNameCase {
  QDate Day;
  const char* Expected;
};

TEST(DailyLog, FileNameHasMonthAndDayWithoutLeadingZerosAndNoYear) {
  // The two 7-3 rows differ in the year alone and must give the same name: 2026-07-03 and
  // 2027-07-03 both end in Log/7-3.log.
  const TLogNameCase cases[] = {
      {QDate(2026, 12, 1), "/prog/Log/12-1.log"}, {QDate(2026, 7, 3), "/prog/Log/7-3.log"},
      {QDate(2027, 7, 3), "/prog/Log/7-3.log"},   {QDate(2026, 10, 31), "/prog/Log/10-31.log"},
      {QDate(2026, 1, 9), "/prog/Log/1-9.log"},
  };
  for (const TLogNameCase& c : cases)
    EXPECT_EQ(DailyLogFileName("/prog/", c.Day).toStdString(), c.Expected)
        << c.Day.toString(Qt::ISODate).toStdString();
}

TEST(DailyLog, LineIsTheBracketedLocalTimeThenTheMessage) {
  const QDateTime when(QDate(2026, 12, 1), QTime(13, 47, 58));
  const QString line = DailyLogLine(when, "Access violation");
  // The text between the brackets is captured and not pinned to one time format. The brackets, the
  // single blank and the message behind them must match exactly.
  const QRegularExpressionMatch m =
      QRegularExpression(R"(^\[([^\]]+)\] Access violation$)").match(line);
  ASSERT_TRUE(m.hasMatch()) << line.toStdString();
  // The long time form shows the seconds; the stamp has no zone name
  // (it reads like the task bar clock).
  EXPECT_TRUE(m.captured(1).contains("47:58")) << line.toStdString();
  EXPECT_FALSE(m.captured(1).contains(when.timeZoneAbbreviation())) << line.toStdString();
}

TEST(DailyLog, MessageOfFirstDecemberLandsBesideTheProgramNotInTheCurrentDirectory) {
  TTestProgramFolder program;
  QTemporaryDir elsewhere;
  // Objects are destroyed in reverse order, so cd leaves this folder before elsewhere deletes it.
  // Keep the declarations in this order, because some platforms refuse to remove a current
  // directory.
  TCurrentDirectory cd(elsewhere.path());

  const QDateTime when(QDate(2026, 12, 1), QTime(8, 5, 7));
  WriteLogAt(AppPath(), when, QString::fromUtf8("连接失败"));
  WriteLogAt(AppPath(), when.addSecs(1), "second");

  // The two calls are one second apart on the same day, so the second must append to the file that
  // the first one made.
  EXPECT_EQ(program.LogFiles(), QStringList{"12-1.log"});
  EXPECT_FALSE(QDir(elsewhere.path() + "/Log").exists());
  QFile file(program.Path() + "Log/12-1.log");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The expected bytes are built with DailyLogLine, so this test pins only the GBK encoding, the
  // CR LF after each line and the order. The line format itself is checked in the test above.
  const QByteArray expected = gbk::encode(DailyLogLine(when, QString::fromUtf8("连接失败"))) +
                              "\r\n" + gbk::encode(DailyLogLine(when.addSecs(1), "second")) +
                              "\r\n";
  EXPECT_EQ(file.readAll(), expected);
}

TEST(DailyLog, WriteLogUsesTodaysFileOfTheProgramFolder) {
  TTestProgramFolder program;
  QTemporaryDir elsewhere;
  TCurrentDirectory cd(elsewhere.path());

  // The date is taken on both sides of the call, because a run across midnight may write to the
  // file of either day.
  const QDate before = QDate::currentDate();
  WriteLog("disk full");
  const QDate after = QDate::currentDate();

  const QStringList files = program.LogFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files[0] == QFileInfo(DailyLogFileName("", before)).fileName() ||
              files[0] == QFileInfo(DailyLogFileName("", after)).fileName())
      << files[0].toStdString();
  ASSERT_EQ(program.LogLines().size(), 1);
  // The time stamp is not known here, so only the tail from the closing bracket on is compared.
  EXPECT_TRUE(program.LogLines()[0].endsWith("] disk full"));
  EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(DailyLog, AnUnwritableFolderIsSwallowed) {
  TTestProgramFolder program;
  // "Log" is a file, so the folder cannot be made and nothing can be opened.
  program.WriteFile("Log", "not a folder");
  EXPECT_NO_THROW(WriteLog("lost"));
  QFile file(program.Path() + "Log");
  // Reading the file back shows that the failed write did not replace or extend what stood in the
  // folder's place.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "not a folder");
}

// The writer half of the next test: run in a child process of this test
// program, it appends kLinesPerWriter long lines tagged with its name.
constexpr int kLinesPerWriter = 300;
// With the tag in front a message has 3001 characters, so one writer adds about 900 KB. Lines this
// long make writers that overlap likely to show up as cut or mixed text.
constexpr int kLineLength = 3000;

// The DISABLED_ prefix keeps this out of normal runs. The parent test starts it with a filter and
// the flag for disabled tests, and passes the folder and the tag through the environment.
TEST(DailyLogWriter, DISABLED_AppendLines) {
  const QString folder = qEnvironmentVariable("VELORA_LOG_WRITER_FOLDER");
  const QString tag = qEnvironmentVariable("VELORA_LOG_WRITER_TAG");
  ASSERT_FALSE(folder.isEmpty());
  // A fixed time sends every writer to the same file, 12-1.log.
  const QDateTime when(QDate(2026, 12, 1), QTime(12, 0));
  for (int i = 0; i < kLinesPerWriter; ++i)
    WriteLogAt(folder, when, tag + QString(kLineLength, tag[0]));
}

TEST(DailyLog, TwoProcessesAppendWholeLines) {
  TTestProgramFolder program;
  QList<QProcess*> writers;
  for (const QString tag : {"A", "B", "C"}) {
    auto* writer = new QProcess;
    // The child gets a copy of the parent's environment plus the two variables, so that settings
    // it needs to start are kept.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELORA_LOG_WRITER_FOLDER", program.Path());
    env.insert("VELORA_LOG_WRITER_TAG", tag);
    writer->setProcessEnvironment(env);
    writer->start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=DailyLogWriter.DISABLED_AppendLines"});
    writers.append(writer);
  }
  // Waiting begins only after all the writers were started, otherwise they would run one after
  // another and never compete for the file. The exit code carries the child's own test result.
  for (QProcess* writer : writers) {
    EXPECT_TRUE(writer->waitForFinished(60000));
    EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardOutput().toStdString();
    delete writer;
  }

  QMap<char, int> wholeLines;
  const QList<QByteArray> lines = program.LogLines();
  for (const QByteArray& line : lines) {
    // indexOf gives -1 when the bracket is missing, which makes start 1. That is why the next
    // check asks for more than 1.
    const int start = line.indexOf("] ") + 2;
    ASSERT_GT(start, 1) << "a line was cut into: " << line.left(80).toStdString();
    const QByteArray body = line.mid(start);
    ASSERT_EQ(body.size(), kLineLength + 1) << "a line was cut into";
    // A message repeats a single letter, so the count of its first letter must equal its length.
    // One foreign letter from another writer breaks this.
    ASSERT_EQ(body.count(body[0]), body.size()) << "two lines were mixed";
    ++wholeLines[body[0]];
  }
  // 300 lines for each tag show that no writer lost a line to another.
  EXPECT_EQ(wholeLines.value('A'), kLinesPerWriter);
  EXPECT_EQ(wholeLines.value('B'), kLinesPerWriter);
  EXPECT_EQ(wholeLines.value('C'), kLinesPerWriter);
}

TEST(DebugConsole, SpeaksOnlyWhileDebugTxtIsInTheCurrentDirectory) {
  QTemporaryDir cwd;
  TCurrentDirectory cd(cwd.path());

  testing::internal::CaptureStdout();
  DebugLog("without marker");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  QFile marker(cwd.path() + "/Debug.txt");
  // Opening for writing creates an empty file, which is enough: the marker counts by its existence
  // and not by its contents.
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  testing::internal::CaptureStdout();
  DebugLog("TClientEngineHelper.Create called");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "TClientEngineHelper.Create called\n");

  // Looked up at every call: taking the marker away silences it again.
  ASSERT_TRUE(marker.remove());
  testing::internal::CaptureStdout();
  DebugLog("after removal");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(DebugConsole, AMarkerInTheProgramFolderDoesNotCount) {
  TTestProgramFolder program;
  // AppPath() points at this folder while the current directory is another one, so a lookup beside
  // the program would wrongly print here.
  program.WriteFile("Debug.txt", "");
  QTemporaryDir cwd;
  TCurrentDirectory cd(cwd.path());
  testing::internal::CaptureStdout();
  DebugLog("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
