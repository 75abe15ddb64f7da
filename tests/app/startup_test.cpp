// The order in which the program starts and ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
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
  // The given result is what ShowLogin returns, so each test chooses how the login ends.
  explicit TStepRecorder(int loginResult) : FLoginResult(loginResult) {}

  void CreateWindows() override {
    // The global is read at the moment of the call, which lets the step list prove that the data
    // module exists before the windows do.
    Steps << QStringLiteral("create windows (module %1)").arg(gDorvane ? "yes" : "no");
    // The step is written down before the throw, so a failed creation still appears in the list.
    if (ThrowOnCreate) throw EAppError("lobby failed");
  }
  int ShowLogin() override {
    Steps << "login";
    return FLoginResult;
  }
  void DestroyWindows() override {
    // A "yes" here means the windows are destroyed while the module is still there for them to
    // use.
    Steps << QStringLiteral("destroy windows (module %1)").arg(gDorvane ? "yes" : "no");
  }

  // The callbacks capture this recorder and Windows points to it, so it must outlive the
  // RunProgram call that uses the parts.
  TProgramParts Parts() {
    TProgramParts parts;
    parts.SetApplication = [this](QCoreApplication* app) {
      Steps << (app == qApp ? "bind application" : app ? "bind other" : "unbind application");
    };
    parts.CreateCatalogues = [this] {
      Steps << "catalogues";
      // The pointer is null: these tests check only when catalogues are asked for, and start-up
      // must go on without them.
      return std::unique_ptr<TDataModuleCatalogues>();
    };
    parts.Windows = this;
    parts.MessageLoop = [this] {
      Steps << "message loop";
      // A value other than 0 lets a test tell the loop's result from the exit code of a run that
      // never reached the loop.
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
  // With the filter file in place start-up has nothing of its own to log, so the error test can
  // expect exactly one log line.
  void SetUp() override { program.WriteFile("Filter.txt", "word\r\n"); }
  TTestProgramFolder program;
};

TEST_F(StartupTest, ACancelledLoginEndsWithoutTheMessageLoop) {
  // Both values differ from kLoginResultOk, and each gets a fresh recorder so that the steps do
  // not add up.
  for (int result : {0, 2}) {
    TStepRecorder steps(result);
    EXPECT_EQ(RunProgram(*qApp, steps.Parts()), 0);
    EXPECT_EQ(steps.Steps,
              (QStringList{"bind application", "catalogues", "create windows (module yes)", "login",
                           "unbind application", "destroy windows (module yes)"}));
    // The module outlives the windows but not RunProgram; a second run in the same process starts
    // without one.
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
  // The login and the message loop are skipped after the error, yet the unbinding and the
  // destruction run in the same order as after a normal end.
  EXPECT_EQ(steps.Steps,
            (QStringList{"bind application", "catalogues", "create windows (module yes)",
                         "unbind application", "destroy windows (module yes)"}));
  ASSERT_EQ(program.LogLines().size(), 1);
  // Only the end of the line is compared, so whatever the log writes in front of the message does
  // not matter.
  EXPECT_TRUE(program.LogLines()[0].endsWith("] lobby failed"));
}

TEST(ShownWindowReporter, TellsTheDebugConsoleOfEveryWindowShownAndOnlyOfWindows) {
  TShownWindowReporter reporter(*qApp);
  QTemporaryDir cwd;
  // The change of directory is declared after the temporary folder and so is destroyed before that
  // folder is removed.
  TCurrentDirectory cd(cwd.path());
  // An empty Debug.txt in the current directory is enough to turn the debug console on.
  QFile(cwd.path() + "/Debug.txt").open(QIODevice::WriteOnly);

  testing::internal::CaptureStdout();
  QWidget window;
  window.setObjectName("frmLogin");
  auto* child = new QWidget(&window);
  child->setObjectName("pnlTop");
  window.show();
  const std::string out = testing::internal::GetCapturedStdout();
  // Showing the window shows its child as well, so a reporter that did not tell windows from other
  // widgets would print a second line for pnlTop.
  EXPECT_EQ(out, "window shown: QWidget \"frmLogin\"\n");
  EXPECT_EQ(TShownWindowReporter::LineFor(&window).toStdString() + "\n", out);
}

TEST(ShownWindowReporter, SaysTheCaptionAndTextOfAMessageBoxOnOneLine) {
  TShownWindowReporter reporter(*qApp);
  QTemporaryDir cwd;
  TCurrentDirectory cd(cwd.path());
  QFile(cwd.path() + "/Debug.txt").open(QIODevice::WriteOnly);

  testing::internal::CaptureStdout();
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8("提示"),
                  QString::fromUtf8("不能进入更多的房间了！\n\r请购买\"会员\" C:\\"));
  box.show();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(QString::fromLocal8Bit(out),
            QString::fromUtf8("window shown: QMessageBox \"\" \"提示\" "
                              "\"不能进入更多的房间了！\\n\\r请购买\\\"会员\\\" C:\\\\\"\n"));
}

// The built program, watched from outside: started in a folder of its own
// with the debug console on, it goes through start-up and shows the login
// window, and nothing else, until the user logs in.
class ProgramRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // The program file is copied (its folder is where it finds its data);
    // the rest is linked.
    const QString bin = testpaths::ProgramDir();
    // If this fails the test body is skipped, but TearDown still runs and finds no process to end.
    ASSERT_TRUE(QFile::exists(bin + "chatclient"));
    for (const QString& entry : QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (entry == "chatclient") {
        ASSERT_TRUE(QFile::copy(bin + entry, program.Path() + entry));
      } else if (entry != "Log" && entry != "Filter.txt" && entry != "Users") {
        // The log, the filter file and the user data are left out, so each test starts without
        // them and the program cannot write through a link into the build's own folder.
        ASSERT_TRUE(QFile::link(bin + entry, program.Path() + entry));
      }
    }
    // The switch for the console lies in the working directory, which is deliberately not the
    // program's folder.
    QFile(cwd.path() + "/Debug.txt").open(QIODevice::WriteOnly);
  }

  void TearDown() override {
    // A successful test leaves the program waiting at its login window, so it has to be killed
    // here, before the fixture's temporary folders are removed.
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(10000);
    }
  }

  // Starts the program and reads its console until the login window is
  // shown; returns what the console said up to then.
  QStringList RunUntilTheLoginWindow() {
    process.setWorkingDirectory(cwd.path());
    // The system environment is kept and only the Qt platform is replaced, so that the program
    // runs without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(program.Path() + "chatclient", {});
    QString out;
    QElapsedTimer bound;
    bound.start();
    // The loop ends when the login window is reported, after 60 seconds, or when the program
    // exits. In the last two cases the caller gets what was read so far and its checks fail.
    while (!out.contains("window shown: TfrmLogin") && bound.elapsed() < 60000 &&
           process.state() != QProcess::NotRunning) {
      // This returns early when output arrives; the limit of one second only makes sure that the
      // time and the process state are looked at again.
      process.waitForReadyRead(1000);
      // A line may arrive in pieces, so the search runs over all output collected so far and not
      // over the latest piece.
      out += QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    // The text ends in a line feed, and skipping empty parts keeps that from counting as an extra
    // line.
    return out.split('\n', Qt::SkipEmptyParts);
  }

  TTestProgramFolder program;
  QTemporaryDir cwd;
  QProcess process;
};

TEST_F(ProgramRunTest, StartUpEndsAtTheLoginWindowAndShowsNothingElse) {
  program.WriteFile("Filter.txt", "word\r\n");
  const QStringList out = RunUntilTheLoginWindow();
  ASSERT_EQ(out.size(), 3) << out.join('\n').toStdString();
  EXPECT_EQ(out[0], "start-up: data module created");
  EXPECT_EQ(out[1], "start-up: windows created");
  EXPECT_TRUE(out[2].startsWith("window shown: TfrmLogin")) << out[2].toStdString();
  // The program must still be waiting for the user, not have ended after its report.
  EXPECT_EQ(process.state(), QProcess::Running);
  EXPECT_TRUE(program.LogFiles().isEmpty());
}

TEST_F(ProgramRunTest, WithoutFilterTxtTheProgramLogsOneLineBesideItselfAndStillStarts) {
  const QStringList out = RunUntilTheLoginWindow();
  ASSERT_FALSE(out.isEmpty());
  EXPECT_TRUE(out.last().startsWith("window shown: TfrmLogin")) << out.join('\n').toStdString();
  const QList<QByteArray> lines = program.LogLines();
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines[0].contains("Filter.txt")) << lines[0].toStdString();
  // The working directory and the program's folder differ here, so this proves that the log goes
  // by the program's place.
  EXPECT_FALSE(QDir(cwd.path() + "/Log").exists());
}

}  // namespace
