#pragma once
// TfrmExitMsg: the question when the lobby closes: change the account (a
// new copy of the program starts at its login window) or leave.

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmExitMsg;
}
class QPushButton;

class TfrmExitMsg : public QDialog {
  Q_OBJECT

 public:
  // The dialog's results, with the numbers the lobby compares.
  static constexpr int ResultExit = 1;           // "OK": leave
  static constexpr int ResultChangeAccount = 6;  // "yes": start a new copy, then leave

  explicit TfrmExitMsg(QWidget* owner = nullptr);
  ~TfrmExitMsg() override;

  QPushButton* btnChangeAccount() const;
  QPushButton* btnExit() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmExitMsg> FUi;
};
