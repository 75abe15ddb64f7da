// The update window: what each notice of the download service shows, the
// questions when closing, and that only a file the signing key vouches for
// is ever started. With a service of the test's own and with the engine
// library's real one against a small HTTP server.
#include <gtest/gtest.h>

#include <httplib.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "app/messageboxrecorder.h"
#include "app/shell.h"
#include "common/apppath.h"
#include "platform/chatkern/downloadservice.h"
#include "support/testpaths.h"
#include "update/downloadservicehelper.h"
#include "update/frmdownload.h"
#include "updatetestkit.h"

namespace {

const QString kDownloadError = QStringLiteral("下载错误，请稍后再试！");

// Keeps the tasks it is given; the test posts the notices.
class TRecordingService : public IDownLoadService {
 public:
  int32_t QueryInterface(const TDownloadGuid&, void**) override { return -1; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  int32_t Reserved() override { return 0; }
  // The handle is the number of tasks so far: 1 for the first, 2 for the second. It is never 0,
  // which the engine library's service returns for a refused task.
  uint32_t StartDownload(TDownloadTask task) override {
    Tasks.push_back(task);
    return static_cast<uint32_t>(Tasks.size());
  }
  int32_t StopDownload(uint32_t task) override {
    Stopped.push_back(task);
    return 1;
  }
  std::vector<TDownloadTask> Tasks;
  std::vector<uint32_t> Stopped;
};

// Runs the window against a service that moves no data. The test plays the service's part: it puts
// files in the folder with Put and reports them with Notify, so each step of a download happens
// exactly when the test wants it.
class DownloadWindow : public ::testing::Test {
 protected:
  // When this returns the window has already asked for the signed statement, so each test begins
  // with one task in Service.
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    Window = std::make_unique<TfrmDownload>(WindowSetup());
    Window->show();
  }
  // Kept apart from SetUp so that a test can build further windows with the same folder, key and
  // service.
  TfrmDownload::TSetup WindowSetup() {
    TfrmDownload::TSetup setup;
    setup.AppPath = FDir.path() + "/";
    setup.SourceAddress = "http://updates.test/download/update.exe";
    setup.PublicKeyHex = Key.PublicKeyHex();
    setup.Service = &Service;
    return setup;
  }
  // The window goes first, while the service and the recorders it may still call exist.
  void TearDown() override { Window.reset(); }

  // The notice carries the handle of the newest task, which equals the number of tasks. sendEvent
  // delivers it before returning, so the window's reaction can be checked on the next line, and
  // the notice may live on the stack.
  void Notify(int message, int64_t value) {
    TDownloadNotice notice(message, static_cast<uint32_t>(Service.Tasks.size()), value);
    QCoreApplication::sendEvent(Window.get(), &notice);
  }
  // The file is closed on return, so its content is on disk before a notice about it goes out.
  void Put(const QString& name, const QByteArray& content) {
    QFile file(FDir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // The statement comes first, then the file.
  void Deliver(const QByteArray& statement, const QByteArray& content) {
    Put("update.exe.sig", statement);
    Notify(dmComplete, 0);
    Notify(dmEnded, 1);
    ASSERT_EQ(Service.Tasks.size(), 2u);
    EXPECT_STREQ(Service.Tasks[1].FileName, "update.exe");
    Notify(dmStarted, content.size());
    Put("update.exe", content);
    Notify(dmProgress, content.size());
    Notify(dmComplete, 0);
  }

  // The order matters: each recorder stands before the object that installs it, and members are
  // destroyed from the last to the first, so a recorder outlives its installation.
  QTemporaryDir FDir;
  TTestSigningKey Key;
  TRecordingService Service;
  TMessageBoxRecorder Boxes;
  TScopedMessageBoxes FBoxes{Boxes};
  TShellRecorder Shell;
  TScopedShell FShell{Shell};
  std::unique_ptr<TfrmDownload> Window;
};

// The statement's address and file name are those of the program with ".sig" added; LocalFile
// still names the program itself.
TEST_F(DownloadWindow, FetchesTheStatementFirstIntoTheProgramFolder) {
  EXPECT_EQ(Window->windowTitle(), QStringLiteral("软件更新"));
  EXPECT_EQ(Window->size(), QSize(418, 150));
  ASSERT_EQ(Service.Tasks.size(), 1u);
  EXPECT_EQ(Service.Tasks[0].Window, Window.get());
  EXPECT_STREQ(Service.Tasks[0].FileName, "update.exe.sig");
  EXPECT_STREQ(Service.Tasks[0].Source, "http://updates.test/download/update.exe.sig");
  EXPECT_EQ(QString::fromUtf8(Service.Tasks[0].Folder), FDir.path() + "/");
  EXPECT_EQ(Window->LocalFile(), FDir.path() + "/update.exe");
}

// A kilobyte is 1000 bytes here and fractions are dropped. 250000 bytes show as 250, and 125999 of
// them are 50.4 percent, shown as 50. The first step counts 125999 new bytes and shows 125; the
// second counts 127998 - 125999 = 1999 and shows 1.
TEST_F(DownloadWindow, ShowsSizeProgressAndWholeKilobytesASecond) {
  Put("update.exe.sig", Key.StatementFor("x"));
  Notify(dmComplete, 0);
  Notify(dmStarted, 250000);
  EXPECT_EQ(Window->lblSizeValue()->text(), "250");
  Notify(dmProgress, 125999);
  EXPECT_EQ(Window->gauge()->value(), 50);
  EXPECT_EQ(Window->lblProgressValue()->text(), QStringLiteral("50% 正在下载"));
  testpaths::KeepPicture(Window->grab().toImage(), "frmdownload.png");
  // Called by hand in place of the timer, so the speed doesn't depend on how fast the test runs.
  Window->TimerStep();
  EXPECT_EQ(Window->lblSpeedValue()->text(), "125");
  Notify(dmProgress, 127998);
  Window->TimerStep();
  EXPECT_EQ(Window->lblSpeedValue()->text(), "1");
  Notify(dmEnded, 1);  // a non-zero end changes nothing
  EXPECT_TRUE(Boxes.Shown().isEmpty());
  EXPECT_EQ(Window->lblSpeedValue()->text(), "1");
}

// The statement is made over exactly the bytes delivered. Accepted is how the window's caller
// learns that the update was started, and the statement is removed since it has served its
// purpose.
TEST_F(DownloadWindow, AVouchedFileIsStartedAndTheWindowEndsWithOk) {
  const QByteArray content(5000, 'p');
  Deliver(Key.StatementFor(content), content);
  ASSERT_EQ(Shell.Started.size(), 1);
  EXPECT_EQ(Shell.Started[0].Program, FDir.path() + "/update.exe");
  EXPECT_EQ(Window->result(), QDialog::Accepted);
  EXPECT_FALSE(QFile::exists(FDir.filePath("update.exe.sig")));
  Window->close();  // after the file came nothing is asked
  EXPECT_TRUE(Boxes.Shown().isEmpty());
}

// Three ways to fail the check: a proper statement by another key, a file of the same length with
// other bytes, so that its size gives nothing away, and an empty statement. Each must end with the
// file gone, nothing started and one error box.
TEST_F(DownloadWindow, AFileTheKeyDoesNotVouchForIsRemovedAndNeverStarted) {
  const QByteArray content(5000, 'p');
  const TTestSigningKey stranger;
  struct Case {
    const char* name;
    QByteArray statement;
    QByteArray file;
  } cases[] = {
      {"another key", stranger.StatementFor(content), content},
      {"changed file", Key.StatementFor(content), QByteArray(5000, 'q')},
      {"no statement", QByteArray(), content},
  };
  for (const Case& c : cases) {
    // The old window goes before the task list is emptied, and the list is emptied before the new
    // window adds its first task. Otherwise the count of two in Deliver would not hold.
    Window.reset();
    Service.Tasks.clear();
    Window = std::make_unique<TfrmDownload>(WindowSetup());
    Window->show();
    // Drops the box of the case before, so that exactly one is expected each time.
    Boxes.Clear();
    Deliver(c.statement, c.file);
    EXPECT_TRUE(Shell.Started.isEmpty()) << c.name;
    EXPECT_FALSE(QFile::exists(FDir.filePath("update.exe"))) << c.name;
    ASSERT_EQ(Boxes.Shown().size(), 1) << c.name;
    EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::Error);
    EXPECT_NE(Window->result(), QDialog::Accepted);
  }
}

// A dmEnded with value 0 means failure; here it comes for the statement, before the program was
// even asked for.
TEST_F(DownloadWindow, AFailedTransferSaysSoAndTheWindowStays) {
  Notify(dmEnded, 0);
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Text, kDownloadError);
  EXPECT_EQ(Boxes.Shown()[0].Caption, "Error");
  EXPECT_TRUE(Window->isVisible());
}

// Answers are queued before the click, because the question is asked and answered while the click
// is handled. Both buttons lead to it, and No leaves the download running.
TEST_F(DownloadWindow, ClosingWhileDownloadingAsksAndNoKeepsTheWindow) {
  Boxes.QueueAnswer(TMsgResult::No);
  QTest::mouseClick(Window->btnCancelUpdate(), Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Text, QStringLiteral("正在下载更新程序，您确定要退出？"));
  EXPECT_EQ(Boxes.Shown()[0].Buttons, TMsgButtons::YesNo);
  EXPECT_TRUE(Window->isVisible());
  Boxes.QueueAnswer(TMsgResult::Yes);
  QTest::mouseClick(Window->btnCancelAll(), Qt::LeftButton);
  EXPECT_FALSE(Window->isVisible());
  // One stop in all, for handle 1: the earlier No stopped nothing.
  EXPECT_EQ(Service.Stopped, std::vector<uint32_t>{1});
}

// With no service in the setup the window has to find the engine library through the program
// folder, which is empty here. The user gets the same text as for a failed transfer.
TEST(DownloadWindowWithoutService, SaysTheDownloadCannotBeMadeAndStartsNothing) {
  QTemporaryDir empty;  // a program folder without the engine library
  // The path is shared by the whole test program, so it is put back at the end, after the window
  // is gone.
  const QString oldAppPath = AppPath();
  SetAppPath(empty.path() + "/");
  TMessageBoxRecorder boxes;
  TScopedMessageBoxes installed(boxes);
  TfrmDownload::TSetup setup;
  setup.AppPath = empty.path() + "/";
  setup.SourceAddress = "http://updates.test/download/update.exe";
  {
    TfrmDownload window(setup);
    window.show();
    ASSERT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(boxes.Shown()[0].Text, kDownloadError);
  }
  SetAppPath(oldAppPath);
}

// The engine library's own service against an HTTP server of the test.
class DownloadService : public ::testing::Test {
 protected:
  // The helper finds the engine library through the program path, so that has to point at the
  // built program before CreateInstance.
  void SetUp() override {
    FOldAppPath = AppPath();
    SetAppPath(qEnvironmentVariable("VELORA_PROGRAM_DIR") + "/");
    ASSERT_TRUE(FDir.isValid());
    FServer.Get("/whole", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(300000, 'w'), "application/octet-stream");
    });
    // Announces 300000 bytes and stops after half of them.
    FServer.Get("/half", [](const httplib::Request&, httplib::Response& response) {
      // Called again for each piece: offsets 0, 50000 and 100000 send 50000 bytes each, and at
      // 150000 the false breaks off the transfer short of the announced length.
      response.set_content_provider(300000, "application/octet-stream",
                                    [](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset >= 150000) return false;
                                      const std::string piece(50000, 'h');
                                      return sink.write(piece.data(), piece.size());
                                    });
    });
    // Binding comes before the thread starts, so the port is known and Address can use it.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
    while (!FServer.is_running()) std::this_thread::yield();
  }
  void TearDown() override {
    // Stopping makes the listening call return; without it the join would wait forever.
    FServer.stop();
    FThread.join();
    SetAppPath(FOldAppPath);
  }

  QString Address(const char* path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(QLatin1String(path));
  }

  QString FOldAppPath;
  QTemporaryDir FDir;
  httplib::Server FServer;
  int FPort = 0;
  std::thread FThread;
};

// Collects the notices of the service on the GUI thread.
class TNoticeWindow : public QObject {
 public:
  // Copies the two values, since the event is gone once it has been handled.
  bool event(QEvent* event) override {
    if (event->type() != TDownloadNotice::kType) return QObject::event(event);
    const auto* notice = static_cast<TDownloadNotice*>(event);
    Messages.push_back({notice->Message, notice->Value});
    return true;
  }
  bool Ended() const { return !Messages.empty() && Messages.back().first == dmEnded; }
  std::vector<std::pair<int, int64_t>> Messages;
};

// The number of progress notices depends on how the data arrives, so the checks count from the
// end: the full size, then dmComplete, then dmEnded with 1. The first notice carries the total
// size.
TEST_F(DownloadService, AWholeFileArrivesWithStartedProgressCompleteAndEnded) {
  TDownloadServiceHelper helper;
  ASSERT_TRUE(helper.CreateInstance());
  TNoticeWindow window;
  TDownloadTask task;
  task.Window = &window;
  std::strcpy(task.FileName, "update.exe");
  std::strcpy(task.Folder, (FDir.path() + "/").toUtf8().constData());
  std::strcpy(task.Source, Address("/whole").toUtf8().constData());
  const uint32_t handle = helper.Service()->StartDownload(task);
  ASSERT_NE(handle, 0u);
  // Waiting this way runs the event loop, without which posted notices would never reach the
  // window. It gives up after 20 seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Ended(); }, 20000));
  EXPECT_EQ(window.Messages.front(), std::make_pair(int(dmStarted), int64_t{300000}));
  EXPECT_EQ(window.Messages[window.Messages.size() - 3].first, dmProgress);
  EXPECT_EQ(window.Messages[window.Messages.size() - 3].second, 300000);
  EXPECT_EQ(window.Messages[window.Messages.size() - 2].first, dmComplete);
  EXPECT_EQ(window.Messages.back().second, 1);
  EXPECT_EQ(QFile(FDir.filePath("update.exe")).size(), 300000);
  helper.Service()->StopDownload(handle);  // harmless after the end
}

// The server breaks off at 150000 of 300000 bytes. The end must report 0 with no dmComplete before
// it, as that notice makes the update window check the file.
TEST_F(DownloadService, ATransferCutHalfWayEndsInFailureAndLeavesNoFile) {
  TDownloadServiceHelper helper;
  ASSERT_TRUE(helper.CreateInstance());
  TNoticeWindow window;
  TDownloadTask task;
  task.Window = &window;
  std::strcpy(task.FileName, "update.exe");
  std::strcpy(task.Folder, (FDir.path() + "/").toUtf8().constData());
  std::strcpy(task.Source, Address("/half").toUtf8().constData());
  ASSERT_NE(helper.Service()->StartDownload(task), 0u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Ended(); }, 20000));
  EXPECT_EQ(window.Messages.back(), std::make_pair(int(dmEnded), int64_t{0}));
  for (const auto& message : window.Messages) EXPECT_NE(message.first, dmComplete);
  // Lists the whole folder, so a partial file under another name would be found too.
  EXPECT_TRUE(QDir(FDir.path()).entryList(QDir::Files).isEmpty());
}

// The refusal is the return value 0, given at once, so there is nothing to wait for.
TEST_F(DownloadService, ANameThatLeavesTheFolderIsRefused) {
  TDownloadServiceHelper helper;
  ASSERT_TRUE(helper.CreateInstance());
  TNoticeWindow window;
  TDownloadTask task;
  task.Window = &window;
  std::strcpy(task.FileName, "../update.exe");
  std::strcpy(task.Folder, (FDir.path() + "/").toUtf8().constData());
  std::strcpy(task.Source, Address("/whole").toUtf8().constData());
  EXPECT_EQ(helper.Service()->StartDownload(task), 0u);
}

}  // namespace
