/*
 * Runs the update as two downloads in a row over one service: showing the window fetches the
 * statement, its arrival starts the update file, and that file's arrival leads to the check and
 * the launch. The service answers with events sent to the window; event() passes on those of the
 * current task, and FPhase tells which download they belong to. Closing the window goes through
 * closeEvent, which asks first until the file has arrived and then stops the task.
 */
#include "update/frmdownload.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cstring>

#include "app/gifimage.h"
#include "app/messageboxes.h"
#include "app/resdll.h"
#include "app/shell.h"
#include "app/skin.h"
#include "common/apppath.h"
#include "common/programsettings.h"
#include "common/updatesignature.h"
#include "common/webaddress.h"
#include "platform/chatkern/downloadservice.h"
#include "ui_frmdownload.h"
#include "update/downloadservicehelper.h"

namespace {
constexpr int kUpdateAddress = 12;
constexpr int kSpeedStepMs = 1000;
constexpr int64_t kKilo = 1000;

const char kDownloadError[] = "下载错误，请稍后再试！";
const char kDownloadErrorCaption[] = "Error";
const char kQuitQuestion[] = "正在下载更新程序，您确定要退出？";
const char kQuitCaption[] = "提示";
const char kDownloading[] = "% 正在下载";
// The file came, but nobody we trust vouches for it: it is not started.
const char kNotVouched[] = "更新程序的签名不正确，没有运行它，原来的程序保持不变。";

// Cuts the UTF-8 form to kTextBytes - 1 bytes, which keeps room for the closing zero in the task's
// fixed array.
void CopyText(char (&into)[TDownloadTask::kTextBytes], const QString& text) {
  const QByteArray bytes = text.toUtf8().left(TDownloadTask::kTextBytes - 1);
  std::memcpy(into, bytes.constData(), static_cast<size_t>(bytes.size()));
  into[bytes.size()] = '\0';
}

// Both counts are first cut to whole kilobytes: 2500 of 10000 bytes gives 2 * 100 / 10 = 20, not
// 25. A total of 0 gives 0, and the clamp holds the gauge at 100 when more arrives than was
// announced.
int GaugeValue(int64_t received, int64_t total) {
  int64_t value = 0;
  if (total >= kKilo)
    value = (received / kKilo) * 100 / (total / kKilo);
  else if (total > 0)
    value = received * 100 / total;  // a file under a kilobyte
  return static_cast<int>(std::clamp<int64_t>(value, 0, 100));
}
}  // namespace

TfrmDownload::TSetup TfrmDownload::TSetup::ForProgram() {
  TSetup setup;
  // The "::" picks the global function; a plain AppPath would name the struct's own member.
  setup.AppPath = ::AppPath();
  setup.SourceAddress = WebAddress(kUpdateAddress);
  setup.PublicKeyHex = ProgramSettings::Load(setup.AppPath).updatePublicKeyHex;
  return setup;
}

TfrmDownload::TfrmDownload(TSetup setup, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDownload>()), FSetup(std::move(setup)) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(418, 150);
  SetSkinElement(ui->gauge, QStringLiteral("gauge"));
  TGifImage background;
  if (FSetup.Resources &&
      FSetup.Resources->LoadGif(background, QStringLiteral("gifDownLoad"), QStringLiteral("GIF")))
    ui->imgBackground->setPixmap(QPixmap::fromImage(background.Frame()));
  // Puts the picture behind the labels, buttons and gauge, which share the window with it.
  ui->imgBackground->lower();
  ui->gauge->setValue(0);
  FTimer.setInterval(kSpeedStepMs);
  connect(&FTimer, &QTimer::timeout, this, &TfrmDownload::TimerStep);
  connect(ui->btnCancelUpdate, &QPushButton::clicked, this, &QDialog::close);
  connect(ui->btnCancelAll, &QPushButton::clicked, this, &QDialog::close);
  // A service handed in by the setup is used as it is, and FLoader stays null. If loading fails,
  // FService stays null too, and Start reports that once the window is shown.
  FService = FSetup.Service;
  if (!FService) {
    FLoader = std::make_unique<TDownloadServiceHelper>();
    if (FLoader->CreateInstance()) FService = FLoader->Service();
  }
}

TfrmDownload::~TfrmDownload() {
  // The task is stopped while the service is still held; CloseInstance releases it next.
  StopTask();
  if (FLoader) FLoader->CloseInstance();
}

void TfrmDownload::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window can be shown more than once; only the first showing starts the download.
  if (FPhase != TPhase::Idle) return;
  ui->gauge->setFocus();
  FLocalFile = FSetup.AppPath + QLatin1String(kFileName);
  Start(QLatin1String(kFileName) + QLatin1String(kStatementSuffix),
        FSetup.SourceAddress + QLatin1String(kStatementSuffix), TPhase::Statement);
}

void TfrmDownload::Start(const QString& fileName, const QString& source, TPhase phase) {
  FPhase = phase;
  TDownloadTask task;
  task.Window = this;
  CopyText(task.FileName, fileName);
  CopyText(task.Folder, FSetup.AppPath);
  CopyText(task.Source, source);
  // Task number 0 means that nothing was started, be it for want of a service or because the
  // service gave no task.
  FTask = FService ? FService->StartDownload(task) : 0;
  if (FTask == 0)
    ShowMessageBox(this, QString::fromUtf8(kDownloadError),
                   QString::fromUtf8(kDownloadErrorCaption), TMsgIcon::Error);
}

bool TfrmDownload::event(QEvent* event) {
  if (event->type() == TDownloadNotice::kType) {
    const auto* notice = static_cast<TDownloadNotice*>(event);
    // Notices of an earlier or stopped task are dropped here, yet still count as handled.
    if (notice->Task == FTask) Notice(*notice);
    return true;
  }
  return QDialog::event(event);
}

void TfrmDownload::Notice(const TDownloadNotice& notice) {
  // The statement's start and progress leave the display alone; size, gauge and speed are about
  // the update file.
  const bool file = FPhase == TPhase::File;
  switch (notice.Message) {
    case dmStarted:
      if (!file) return;
      FTotal = notice.Value;
      ui->lblSizeValue->setText(QString::number(FTotal / kKilo));
      FLastReceived = 0;
      FTimer.start();
      // Fills the speed label at once instead of a second later.
      TimerStep();
      return;
    case dmProgress:
      if (!file) return;
      FReceived = notice.Value;
      ui->gauge->setValue(GaugeValue(FReceived, FTotal));
      ui->lblProgressValue->setText(QString::number(ui->gauge->value()) +
                                    QString::fromUtf8(kDownloading));
      return;
    case dmComplete:
      file ? FileArrived() : StatementArrived();
      return;
    case dmEnded:
      // Only an end with value 0 is shown as an error; other values pass without a word.
      if (notice.Value == 0)
        ShowMessageBox(this, QString::fromUtf8(kDownloadError),
                       QString::fromUtf8(kDownloadErrorCaption), TMsgIcon::Error);
      return;
    default:
      return;
  }
}

// The steps are a second apart, so the bytes gained since the last one, divided by 1000, are
// kilobytes per second: from 250000 to 500000 shows 250.
void TfrmDownload::TimerStep() {
  ui->lblSpeedValue->setText(QString::number((FReceived - FLastReceived) / kKilo));
  FLastReceived = FReceived;
}

// Keeps at most 4096 bytes of the statement in memory and removes its file before the update file
// is fetched. If it can't be opened, FStatement stays empty and the later check gets it that way.
void TfrmDownload::StatementArrived() {
  const QString path = FSetup.AppPath + QLatin1String(kFileName) + QLatin1String(kStatementSuffix);
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) FStatement = file.read(4096);
  file.close();
  QFile::remove(path);
  Start(QLatin1String(kFileName), FSetup.SourceAddress, TPhase::File);
}

void TfrmDownload::FileArrived() {
  // Set before any message box, so that closing the window no longer asks, whether the file passes
  // the check or not.
  FFinished = true;
  FPhase = TPhase::Done;
  FTimer.stop();
  if (CheckUpdateFile(FLocalFile, FStatement, FSetup.PublicKeyHex) != TUpdateCheck::Verified) {
    QFile::remove(FLocalFile);
    ShowMessageBox(this, QString::fromUtf8(kNotVouched), QString::fromUtf8(kDownloadErrorCaption),
                   TMsgIcon::Error);
    return;
  }
  // A downloaded file need not carry the execute permission that some platforms demand for a
  // start; the owner's is added to those it has.
  QFile::setPermissions(
      FLocalFile, QFile::permissions(FLocalFile) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  Shell().StartProgram(FLocalFile, {});
  done(QDialog::Accepted);
}

void TfrmDownload::StopTask() {
  if (FService && FTask) FService->StopDownload(FTask);
  // With 0 here a second call does nothing, as when the destructor follows closeEvent.
  FTask = 0;
}

// Escape ends in reject(); sending it to close() brings it to the question in closeEvent as well.
void TfrmDownload::reject() { close(); }

void TfrmDownload::closeEvent(QCloseEvent* event) {
  if (!FFinished &&
      ShowMessageBox(this, QString::fromUtf8(kQuitQuestion), QString::fromUtf8(kQuitCaption),
                     TMsgIcon::Information, TMsgButtons::YesNo) != TMsgResult::Yes) {
    event->ignore();
    return;
  }
  StopTask();
  event->accept();
  // The base class is named on purpose: this class's own reject() would call close() again.
  QDialog::reject();
}

QLabel* TfrmDownload::lblSizeValue() const { return ui->lblSizeValue; }
QLabel* TfrmDownload::lblProgressValue() const { return ui->lblProgressValue; }
QLabel* TfrmDownload::lblSpeedValue() const { return ui->lblSpeedValue; }
QProgressBar* TfrmDownload::gauge() const { return ui->gauge; }
QPushButton* TfrmDownload::btnCancelUpdate() const { return ui->btnCancelUpdate; }
QPushButton* TfrmDownload::btnCancelAll() const { return ui->btnCancelAll; }
