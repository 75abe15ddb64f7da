#pragma once
// TfrmClearSeal: asks whether to clear a user's seal for its price; shown
// modally, it ends accepted with "确定" and rejected with "取消".

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class TfrmClearSeal;
}

class TfrmClearSeal : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmClearSeal(QWidget* owner);
  ~TfrmClearSeal() override;

  QLabel* lblHint;
  QPushButton* btnOK;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmClearSeal> ui;
};
