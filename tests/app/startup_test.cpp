// The order in which the program starts and ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include "app/errorhandler.h"
#include "app/shownwindowreporter.h"
#include "app/startup.h"
#include "common/apppath.h"
#include "programfolder.h"
#include "support/testpaths.h"

namespace {

// Writes down each step of the start-up as it happens, with what existed
// at that moment.
class TStepRecorder : public IStartupWindows {
 public:
  explicit TStepRecorder(int loginResult) : FLoginResult(loginResult) {}

  void CreateWindows() override {
    Steps << QStringLiteral("create windows (module %1)").arg(gDorvane ? "yes" : "no");
    if (ThrowOnCreate) throw EAppError("lobby failed");
  }
  int ShowLogin() override {
    Steps << "login";
    return FLoginResult;
  }
  void DestroyWindows() override {
    Steps << QStringLiteral("destroy windows (module %1)").arg(gDorvane ? "yes" : "no");
  }

  TProgramParts Parts() {
    TProgramParts parts;
    parts.SetApplication = [this](QCoreApplication* app) {
      Steps << (app == qApp ? "bind application" : app ? "bind other" : "unbind application");
    };
    parts.CreateCatalogues = [this] { Steps << "catalogues"; };
    parts.Windows = this;
    parts.MessageLoop = [this] {
      Steps << "message loop";
      return 7;
    };
    return parts;
  }

  QStringList Steps;
  bool ThrowOnCreate = false;

 private:
  int FLoginResult;
};

class StartupTest : public testing::Test {
 protected:
  void SetUp() override { program.WriteFile("Filter.txt", "word\r\n"); }
  TTestProgramFolder program;
};

TEST_F(StartupTest, ACancelledLoginEndsWithoutTheMessageLoop) {
  for (int result : {0, 2}) {
    TStepRecorder steps(result);
    EXPECT_EQ(RunProgram(*qApp, steps.Parts()), 0);
    EXPECT_EQ(steps.Steps,
              (QStringList{"bind application", "catalogues", "create windows (module yes)", "login",
                           "unbind application", "destroy windows (module yes)"}));
    EXPECT_EQ(gDorvane, nullptr);
  }
}

TEST_F(StartupTest, ASuccessfulLoginRunsTheMessageLoopAndItsResultIsTheExitCode) {
  TStepRecorder steps(kLoginResultOk);
  EXPECT_EQ(RunProgram(*qApp, steps.Parts()), 7);
  EXPECT_EQ(steps.Steps,
            (QStringList{"bind application", "catalogues", "create windows (module yes)", "login",
                         "message loop", "unbind application", "destroy windows (module yes)"}));
}

TEST_F(StartupTest, AnErrorWhileCreatingTheWindowsIsLoggedAndTheProgramStillShutsDown) {
  TStepRecorder steps(kLoginResultOk);
  steps.ThrowOnCreate = true;
  EXPECT_EQ(RunProgram(*qApp, steps.Parts()), 0);
  EXPECT_EQ(steps.Steps,
            (QStringList{"bind application", "catalogues", "create windows (module yes)",
                         "unbind application", "destroy windows (module yes)"}));
  ASSERT_EQ(program.LogLines().size(), 1);
  EXPECT_TRUE(program.LogLines()[0].endsWith("] lobby failed"));
}

TEST(ShownWindowReporter, TellsTheDebugConsoleOfEveryWindowShownAndOnlyOfWindows) {
  TShownWindowReporter reporter(*qApp);
  QTemporaryDir cwd;
  TCurrentDirectory cd(cwd.path());
  QFile(cwd.path() + "/Debug.txt").open(QIODevice::WriteOnly);

  testing::internal::CaptureStdout();
  QWidget window;
  window.setObjectName("frmLogin");
  auto* child = new QWidget(&window);
  child->setObjectName("pnlTop");
  window.show();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, TShownWindowReporter::LineFor(&window).toStdString() + "\n");
  EXPECT_NE(out.find("frmLogin"), std::string::npos);
}

// The built program, watched from outside: started in a folder of its own
// with the debug console on, it must end by itself with code 0, showing no
// window.
class ProgramRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // The program file is copied (its folder is where it finds its data);
    // the rest is linked.
    const QString bin = testpaths::ProgramDir();
    ASSERT_TRUE(QFile::exists(bin + "chatclient"));
    for (const QString& entry : QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (entry == "chatclient") {
        ASSERT_TRUE(QFile::copy(bin + entry, program.Path() + entry));
      } else if (entry != "Log" && entry != "Filter.txt") {
        ASSERT_TRUE(QFile::link(bin + entry, program.Path() + entry));
      }
    }
    QFile(cwd.path() + "/Debug.txt").open(QIODevice::WriteOnly);
  }

  QProcess* Run() {
    process.setWorkingDirectory(cwd.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(program.Path() + "chatclient", {});
    EXPECT_TRUE(process.waitForFinished(60000));
    return &process;
  }

  TTestProgramFolder program;
  QTemporaryDir cwd;
  QProcess process;
};

TEST_F(ProgramRunTest, ACancelledLoginEndsTheProgramWithoutShowingAnyWindow) {
  program.WriteFile("Filter.txt", "word\r\n");
  Run();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // The debug console tells every step and every window shown.
  const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
  EXPECT_EQ(out.split('\n', Qt::SkipEmptyParts),
            (QStringList{"start-up: data module created", "start-up: windows created",
                         "start-up: login result 0", "shutdown: done"}))
      << out.toStdString();
  EXPECT_TRUE(program.LogFiles().isEmpty());
}

TEST_F(ProgramRunTest, WithoutFilterTxtTheProgramLogsOneLineBesideItselfAndStillEnds) {
  Run();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QList<QByteArray> lines = program.LogLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains("Filter.txt")) << lines[0].toStdString();
  EXPECT_FALSE(QDir(cwd.path() + "/Log").exists());
}

}  // namespace
