#pragma once
// TfrmHideLogon: asks a user who may enter rooms hidden whether to enter
// this room hidden, and whether to stop asking for the rest of the run.

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmHideLogon;
}
class QCheckBox;
class QPushButton;

class TfrmHideLogon : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmHideLogon(QWidget* owner = nullptr);
  ~TfrmHideLogon() override;

  // "是" ends the dialog with Accepted, "否" (and closing it) with Rejected.
  bool KeepChoice() const;

  QCheckBox* CheckBox1() const;
  QPushButton* btnOK() const;
  QPushButton* btnCancel() const;

 private:
  std::unique_ptr<Ui::TfrmHideLogon> FUi;
};
