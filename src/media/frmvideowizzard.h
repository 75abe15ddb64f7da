#pragma once
// TfrmVideoWizzard: the video device window. The camera list, followed by
// "禁用" (no camera), preselected with VideoDrvIndex of AVSet.ini; the
// chosen camera is previewed (a new choice restarts the preview, "禁用"
// shows none) and its own picture adjustments open from "画质调节". "确定"
// writes VideoDrvIndex (the position; the list's length for "禁用") to
// AVSet.ini and to the user's settings store and closes; "取消" closes.
// Closing, however it happens, stops the preview.
//
// The advanced settings window makes it once and shows it (show() or
// exec()); each showing reads the list and the stored choice again.

#include <QDialog>
#include <QSettings>
#include <memory>

#include "media/avwizardform.h"

class QComboBox;
class QLabel;
class QPushButton;
class TVideoPreview;

namespace Ui {
class TfrmVideoWizzard;
}

class TfrmVideoWizzard : public QDialog {
  Q_OBJECT

 public:
  struct TSetup {
    TAVSetupDevices Devices;
    // Where VideoDrvIndex is also kept; nullptr: the system's store.
    QSettings* Store = nullptr;
  };

  explicit TfrmVideoWizzard(QWidget* parent = nullptr);
  TfrmVideoWizzard(QWidget* parent, TSetup setup);
  ~TfrmVideoWizzard() override;

  // Reads the camera list and the stored choice (each showing does).
  void LoadDevices();
  // The chosen position; the camera count for "禁用".
  int Selected() const;
  TVideoPreview& Preview() { return *FPreview; }

  void cbVideoDeviceChange(int index);
  void btnAdjustClick();
  void btnOKClick();
  void btnCancelClick();

  // The controls, by the names the form gives them.
  QComboBox* cbVideoDevice;
  QPushButton* btnAdjust;
  QPushButton* btnOK;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

 private:
  std::unique_ptr<Ui::TfrmVideoWizzard> ui;
  TSetup FSetup;
  TVideoPreview* FPreview = nullptr;
  int FCameraCount = 0;
};
