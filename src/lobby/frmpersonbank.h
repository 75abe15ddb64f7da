#pragma once
// TfrmPersonBank: the personal bank window. It shows the coins carried and
// the coins in the bank and moves coins between the two through the bank
// server, over a socket session of its own (TBankClient holds the
// dialogue). Every click of the lobby's bank button makes one; it frees
// itself when closed, and its session goes with it.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

#include "lobby/bankclient.h"

namespace Ui {
class TfrmPersonBank;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TQuillnetHelper;

class TfrmPersonBank : public QDialog, public IBankView {
  Q_OBJECT

 public:
  // Socket: the session to use (a test's); null loads the socket library.
  explicit TfrmPersonBank(QWidget* owner, IQuillnet* socket = nullptr);
  ~TfrmPersonBank() override;

  void SetServer(int32_t userNumber, const QString& host, uint16_t port);
  // Disables the boxes, reconnects and asks for the balances again.
  void btnRefreshClick();
  void btnConfirmClick();
  // The coins carried after every answer with balances (the lobby's label
  // follows them).
  void SetOnCoins(std::function<void(int32_t carried)> onCoins) { FOnCoins = std::move(onCoins); }

  // IBankView.
  QString AmountText() const override;
  QString PasswordText() const override;
  int OperationIndex() const override;
  void SetStatus(const QString& text) override;
  void SetCoins(int32_t carried, int32_t inBank) override;
  void SetInputsEnabled(bool enabled) override;
  void ClearAmount() override;
  void SetConfirmCaption(const QString& caption) override;

  QLabel* lblCarryScore() const;
  QLabel* lblBankScore() const;
  QComboBox* cbbOperationType() const;
  QLineEdit* edtModifyScore() const;
  QLineEdit* edtPassword() const;
  QLabel* lblTip5() const;
  QPushButton* btnRefresh() const;
  QPushButton* btnConfirm() const;
  QPushButton* btnCancel() const;

 private:
  std::unique_ptr<Ui::TfrmPersonBank> ui;
  std::unique_ptr<TQuillnetHelper> FLoader;
  // Destroyed before the loader: it gives the session up first.
  std::unique_ptr<TBankClient> FBank;
  std::function<void(int32_t)> FOnCoins;
};
