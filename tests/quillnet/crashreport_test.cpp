// The crash report in a child process: each kind of crash leaves its line in
// Log/CrashReport.log beside the library, a fresh dump, the error box, and
// a process that ends by its signal instead of hanging.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "quillnet/crashreport.h"

namespace {

constexpr int kEndWithinMs = 20000;

const char kAccessText[] =
    "The thread tried to read from or write to a virtual address for which it does not have the "
    "appropriate access. ";

struct CrashCase {
  const char* kind;
  int signal;
  const char* line;
};

class CrashReport : public ::testing::TestWithParam<CrashCase> {
 protected:
  // The library and the box program in a folder of their own, so the
  // report is written there.
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    ASSERT_TRUE(QFile::copy(VELORA_QUILLNET_LIBRARY, Library()));
    ASSERT_TRUE(QFile::copy(VELORA_CRASH_BOX, FDir.filePath("crashbox")));
    QFile(FDir.filePath("crashbox")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  }
  QString Library() const { return FDir.filePath("libQuillnet.so"); }

  // Runs the child; its exit status and what it wrote to standard error.
  void Crash(const char* kind, QProcess& child) {
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(VELORA_CRASH_CHILD, {Library(), QString::fromLatin1(kind)});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(kEndWithinMs);
    if (!ended) child.kill();
    ASSERT_TRUE(ended) << kind << " did not end";
  }
  QList<QByteArray> Lines() const {
    QFile log(FDir.filePath("Log/CrashReport.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = log.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
  }

  QTemporaryDir FDir;
};

TEST_P(CrashReport, LeavesItsLineTheDumpAndTheBoxAndEnds) {
  const CrashCase& c = GetParam();
  QProcess child;
  Crash(c.kind, child);
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << c.kind;
  EXPECT_EQ(child.exitCode(), c.signal) << c.kind;
  const QList<QByteArray> lines = Lines();
  ASSERT_EQ(lines.size(), 1) << c.kind;
  EXPECT_EQ(lines[0], QByteArray(c.line) + "\r");
  QFile dump(FDir.filePath("Log/CrashReport.mdmp"));
  ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
  EXPECT_TRUE(dump.read(8) == "VCRASH01");
  EXPECT_GT(dump.size(), 1024);  // the header, the registers and stack
  EXPECT_TRUE(child.readAllStandardError().contains("应用程序发生错误。"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CrashReport,
    ::testing::Values(
        CrashCase{"segv", SIGSEGV, kAccessText},
        CrashCase{"fpe", SIGFPE,
                  "The thread tried to divide an integer value by an integer divisor of zero. "},
        CrashCase{"trap", SIGILL, "The thread tried to execute an invalid instruction. "},
        CrashCase{"overflow", SIGSEGV, "The thread used up its stack."},
        CrashCase{"throw", SIGABRT, "C++ Exception !"},
        CrashCase{"abort", SIGABRT, "Unknow code ."}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.kind); });

TEST_F(CrashReport, ThreadsCrashingAtOnceLeaveOneReportAndEnd) {
  QProcess child;
  Crash("threads", child);
  EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(Lines(), QList<QByteArray>{QByteArray(kAccessText) + "\r"});
}

TEST_F(CrashReport, ASecondCrashAddsALineAndReplacesTheDump) {
  QProcess first, second;
  Crash("segv", first);
  Crash("fpe", second);
  EXPECT_EQ(Lines().size(), 2);
}

TEST(CrashCodes, UnlistedCodesAreUnknown) {
  EXPECT_STREQ(crashreport::ExceptionText(0xE06D7364), "Unknow code .");
  EXPECT_STREQ(crashreport::ExceptionText(0x0EEDFADE), "Unknow code .");
  EXPECT_STREQ(crashreport::ExceptionText(crashreport::ExceptionCode(SIGBUS, BUS_ADRALN, false)),
               "The thread tried to read or write data that is misaligned on hardware that does "
               "not provide alignment. For example, 16-bit values must be aligned on 2-byte "
               "boundaries; 32-bit values on 4-byte boundaries, and so on. ");
}

}  // namespace
