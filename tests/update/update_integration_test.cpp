// An update through the real velora-service: the service signs its update
// file with the key of its folder; the window starts the file when the
// program holds that key and refuses it with any other.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/messageboxrecorder.h"
#include "app/shell.h"
#include "common/apppath.h"
#include "update/frmdownload.h"
#include "updatetestkit.h"

namespace {

// Each wait has this limit to itself: the service's start, each read of its output and the
// window's end.
constexpr int kWaitMs = 15000;

class UpdateThroughService : public ::testing::Test {
 protected:
  // Leaves a running service and its web port in FWebPort. The old path is saved first because
  // gtest runs TearDown even after a failed ASSERT here.
  void SetUp() override {
    FOldAppPath = AppPath();
    SetAppPath(qEnvironmentVariable("VELORA_PROGRAM_DIR") + "/");
    ASSERT_TRUE(FService.isValid() && FProgram.isValid());
    ASSERT_TRUE(QDir(FService.path()).mkpath("update"));
    QFile file(FService.filePath("update/update.exe"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A script of 17 bytes, padded with one long shell comment to 200017 bytes, so the download
    // has some length and the file still runs.
    file.write("#!/bin/sh\nexit 0\n" + QByteArray(200000, '#'));
    file.close();
    QFile config(FService.filePath("service.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Port 0 lets the system choose free ports, so the real web port has to be read from the
    // service's output.
    config.write(QStringLiteral("lobby_port = 0\nroom_port = 0\nweb_port = 0\ndatabase = %1\n")
                     .arg(FService.filePath("velora.db"))
                     .toUtf8());
    config.close();
    FProcess.setProgram(QStringLiteral(VELORA_SERVICE_PROGRAM));
    FProcess.setArguments({"--config", config.fileName()});
    FProcess.setWorkingDirectory(FService.path());
    FProcess.start();
    ASSERT_TRUE(FProcess.waitForStarted(kWaitMs));
    QByteArray out;
    while (!out.contains('\n') && FProcess.waitForReadyRead(kWaitMs))
      out += FProcess.readAllStandardOutput();
    const qsizetype at = out.indexOf("web=");
    ASSERT_GE(at, 0) << out.constData();
    // The number ends at the next space or at the line end: "web=40123\n" gives 40123.
    FWebPort = out.mid(at + 4).split(' ').first().trimmed().toInt();
  }
  void TearDown() override {
    FProcess.terminate();
    if (!FProcess.waitForFinished(10000)) FProcess.kill();
    SetAppPath(FOldAppPath);
  }

  // Empty when the key file cannot be opened; the test's check for 64 hex digits, which is 32
  // bytes, then fails.
  QString PublishedKey() const {
    QFile key(FService.filePath("update-signing.pub"));
    return key.open(QIODevice::ReadOnly) ? QString::fromLatin1(key.readAll()).trimmed() : QString();
  }

  // Shows the window with the key given and waits until it is done or
  // said something.
  void Update(const QString& publicKey, std::unique_ptr<TfrmDownload>& window) {
    TfrmDownload::TSetup setup;
    setup.AppPath = FProgram.path() + "/";
    setup.SourceAddress =
        QStringLiteral("http://127.0.0.1:%1/mini/download/update.exe").arg(FWebPort);
    setup.PublicKeyHex = publicKey;
    // The window goes out through the parameter because ASSERT macros need a function that returns
    // void.
    window = std::make_unique<TfrmDownload>(setup);
    window->show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->Finished() || !Boxes.Shown().isEmpty(); }, kWaitMs));
  }

  QString FOldAppPath;
  QTemporaryDir FService, FProgram;
  QProcess FProcess;
  int FWebPort = 0;
  TMessageBoxRecorder Boxes;
  // A recorder is declared before its guard, so it exists when the guard is built and outlives it
  // at the end.
  TScopedMessageBoxes FBoxes{Boxes};
  TShellRecorder Shell;
  TScopedShell FShell{Shell};
};

TEST_F(UpdateThroughService, TheServicesKeyVouchesForItsFileAndItIsStarted) {
  const QString key = PublishedKey();
  ASSERT_EQ(key.size(), 64);
  std::unique_ptr<TfrmDownload> window;
  // A failed ASSERT inside Update leaves only Update; this wrapper ends the test too, before
  // window is used.
  ASSERT_NO_FATAL_FAILURE(Update(key, window));
  EXPECT_TRUE(Boxes.Shown().isEmpty());
  ASSERT_EQ(Shell.Started.size(), 1);
  EXPECT_EQ(QFile(Shell.Started[0].Program).size(),
            QFile(FService.filePath("update/update.exe")).size());
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_EQ(window->gauge()->value(), 100);
}

TEST_F(UpdateThroughService, AnUpdateWithAWrongSignatureIsRefused) {
  // A well-formed key that did not sign the file, so the refusal tests the signature and not the
  // key's form.
  const TTestSigningKey other;
  std::unique_ptr<TfrmDownload> window;
  ASSERT_NO_FATAL_FAILURE(Update(other.PublicKeyHex(), window));
  EXPECT_TRUE(Shell.Started.isEmpty());
  ASSERT_EQ(Boxes.Shown().size(), 1);
  EXPECT_EQ(Boxes.Shown()[0].Icon, TMsgIcon::Error);
  EXPECT_FALSE(QFile::exists(FProgram.filePath("update.exe")));
  EXPECT_NE(window->result(), QDialog::Accepted);
}

}  // namespace
