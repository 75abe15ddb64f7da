/*
 * Fills a fixed-size dialog with the camera list, previews the selected camera and writes the
 * chosen position to two places on OK. A show that the program asks for reloads the list and then
 * calls the change handler by hand, because the reload itself is silent. FCameraCount ties the
 * parts together: a position below it is a camera, the position equal to it is the "禁用" entry. The
 * preview is stopped in done, closeEvent and the destructor.
 */
#include "media/frmvideowizzard.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <exception>

#include "media/videoadjustpreview.h"
#include "ui_frmvideowizzard.h"

namespace {

const char kDisabled[] = "禁用";
// The tip, one line each.
const char* const kTipLines[] = {"提示：你可以通过", "画质调节优化图像", "质量，调节完成后",
                                 "需要重新进入聊天", "室才能生效。"};

}  // namespace

TfrmVideoWizzard::TfrmVideoWizzard(QWidget* parent) : TfrmVideoWizzard(parent, TSetup{}) {}

TfrmVideoWizzard::TfrmVideoWizzard(QWidget* parent, TSetup setup)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmVideoWizzard>()), FSetup(std::move(setup)) {
  ui->setupUi(this);
  setWindowTitle(QString::fromUtf8("视频设备"));
  setFixedSize(340, 291);
  cbVideoDevice = ui->cbVideoDevice;
  btnAdjust = ui->btnAdjust;
  btnOK = ui->btnOK;
  btnCancel = ui->btnCancel;
  ui->lblDevice->setText(QString::fromUtf8("视频设备(&V):"));
  ui->lblDevice->setBuddy(cbVideoDevice);
  btnAdjust->setText(QString::fromUtf8("画质调节"));
  btnOK->setText(QString::fromUtf8("确定"));
  btnCancel->setText(QString::fromUtf8("取消"));
  QLabel* tips[] = {ui->lblTip1, ui->lblTip2, ui->lblTip3, ui->lblTip4, ui->lblTip5};
  for (int i = 0; i < 5; ++i) tips[i]->setText(QString::fromUtf8(kTipLines[i]));

  auto* previewLayout = new QVBoxLayout(ui->pnlVideo);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  FPreview = new TVideoPreview(ui->pnlVideo);
  FPreview->setObjectName("VideoPreview");
  previewLayout->addWidget(FPreview);

  connect(cbVideoDevice, &QComboBox::currentIndexChanged, this,
          &TfrmVideoWizzard::cbVideoDeviceChange);
  connect(btnAdjust, &QPushButton::clicked, this, &TfrmVideoWizzard::btnAdjustClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmVideoWizzard::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmVideoWizzard::btnCancelClick);
  btnAdjust->setEnabled(false);
}

// The preview is a child widget, so it still exists here; QWidget's destructor deletes it after
// this body.
TfrmVideoWizzard::~TfrmVideoWizzard() { FPreview->Stop(); }

void TfrmVideoWizzard::LoadDevices() {
  QStringList names;
  try {
    names = FSetup.Devices.Names(mediadevices::Kind::Camera);
  } catch (const std::exception&) {
    // No list: only "禁用" to choose.
  }
  FCameraCount = static_cast<int>(names.size());
  // Refilling the box would emit currentIndexChanged for passing positions and start cameras
  // nobody chose. A caller of LoadDevices must therefore run cbVideoDeviceChange afterwards, as
  // showEvent does.
  const QSignalBlocker quiet(cbVideoDevice);
  cbVideoDevice->clear();
  cbVideoDevice->addItems(names);
  cbVideoDevice->addItem(QString::fromUtf8(kDisabled));
  const int stored = avsetup::ReadVideoDrvIndex();
  // With two cameras "禁用" stands at 2: a stored 1 selects the second camera, a stored -1 or 7
  // selects 2.
  cbVideoDevice->setCurrentIndex(stored >= 0 && stored < FCameraCount ? stored : FCameraCount);
}

int TfrmVideoWizzard::Selected() const { return cbVideoDevice->currentIndex(); }

void TfrmVideoWizzard::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, as when a minimized window is restored;
  // reloading then would drop a choice not yet confirmed.
  if (!event->spontaneous()) {
    LoadDevices();
    cbVideoDeviceChange(cbVideoDevice->currentIndex());
  }
  QDialog::showEvent(event);
}

void TfrmVideoWizzard::cbVideoDeviceChange(int index) {
  // Stopping comes first, so that the early return for "禁用" or no selection (-1) leaves neither a
  // picture nor an enabled button.
  FPreview->Stop();
  btnAdjust->setEnabled(false);
  if (index < 0 || index >= FCameraCount) return;
  FPreview->Start(FSetup.Devices.Element(mediadevices::Kind::Camera, index));
  btnAdjust->setEnabled(FPreview->HasAdjustments());
}

void TfrmVideoWizzard::btnAdjustClick() { FPreview->ShowAdjustments(this); }

void TfrmVideoWizzard::btnOKClick() {
  avsetup::WriteVideoDrvIndex(Selected());
  avsetup::StoreVideoDrvIndex(FSetup.Store, Selected());
  accept();
}

void TfrmVideoWizzard::btnCancelClick() { reject(); }

void TfrmVideoWizzard::closeEvent(QCloseEvent* event) {
  FPreview->Stop();
  QDialog::closeEvent(event);
}

void TfrmVideoWizzard::done(int result) {
  // accept() and reject() both end here, and so does Escape, which sends no close event.
  FPreview->Stop();
  btnAdjust->setEnabled(false);
  QDialog::done(result);
}
