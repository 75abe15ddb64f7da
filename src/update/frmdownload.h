#pragma once
// TfrmDownload: the update window. It downloads the update file into the
// program folder through the engine library's download service, shows its
// size, progress and speed, and starts it only when the statement the
// service signs for it (fetched first, see common/updatesignature.h)
// verifies with the program's public key and matches the file. Otherwise
// it says so, removes the file and the program stays as it is.

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <memory>

class IDownLoadService;
class QLabel;
class QProgressBar;
class QPushButton;
class TDownloadServiceHelper;
class TDownloadNotice;
class TResDLL;

namespace Ui {
class TfrmDownload;
}

class TfrmDownload : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kFileName[] = "update.exe";
  static constexpr char kStatementSuffix[] = ".sig";

  struct TSetup {
    QString AppPath;                      // with a trailing "/"
    QString SourceAddress;                // the update file's address
    QString PublicKeyHex;                 // the key the statement must verify with
    TResDLL* Resources = nullptr;         // the background picture; nullptr: none
    IDownLoadService* Service = nullptr;  // a test's; nullptr: the engine library's

    // The program's own: its folder, WebAddress(12), Velora.ini's key.
    static TSetup ForProgram();
  };

  explicit TfrmDownload(TSetup setup, QWidget* parent = nullptr);
  ~TfrmDownload() override;

  const QString& LocalFile() const { return FLocalFile; }
  bool Finished() const { return FFinished; }
  // One step of the speed timer.
  void TimerStep();

  QLabel* lblSizeValue() const;
  QLabel* lblProgressValue() const;
  QLabel* lblSpeedValue() const;
  QProgressBar* gauge() const;
  QPushButton* btnCancelUpdate() const;
  QPushButton* btnCancelAll() const;

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  enum class TPhase { Idle, Statement, File, Done };

  void Start(const QString& fileName, const QString& source, TPhase phase);
  void Notice(const TDownloadNotice& notice);
  void StatementArrived();
  void FileArrived();
  void StopTask();

  std::unique_ptr<Ui::TfrmDownload> ui;
  TSetup FSetup;
  std::unique_ptr<TDownloadServiceHelper> FLoader;
  IDownLoadService* FService = nullptr;
  uint32_t FTask = 0;
  TPhase FPhase = TPhase::Idle;
  QString FLocalFile;
  QByteArray FStatement;
  int64_t FTotal = 0;
  int64_t FReceived = 0;
  int64_t FLastReceived = 0;
  bool FFinished = false;
  QTimer FTimer;
};
