#pragma once
// TfrmGiveCheque ("支票"): writes a cheque of 50 to 5000 ten-thousands of
// coins to one user, who must be named again by his ID to confirm.

#include <QDialog>
#include <functional>
#include <memory>

#include "room/giftrules.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace Ui {
class TfrmGiveCheque;
}

class TfrmGiveCheque : public QDialog {
  Q_OBJECT

 public:
  // The amount is in ten-thousands of coins.
  static constexpr int kMinAmount = giftrules::kChequeMinWan;
  static constexpr int kMaxAmount = giftrules::kChequeMaxWan;

  using TOnSendCheque =
      std::function<void(int userId, int giftId, int amount, const QString& nickName)>;

  explicit TfrmGiveCheque(QWidget* parent = nullptr);
  ~TfrmGiveCheque() override;

  void SetOnSendCheque(TOnSendCheque onSendCheque) { FOnSendCheque = std::move(onSendCheque); }
  void PrepareCheque(int userId, int giftId, const QString& nickName);
  void btnOKClick();

  QLineEdit* edtMoney() const;
  QLineEdit* edtConfirmID() const;
  QLabel* lblUser() const;
  QLabel* lblHint() const;
  QPushButton* btnOK() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmGiveCheque> ui;
  TOnSendCheque FOnSendCheque;
  int FUserId = 0;
  int FGiftId = 0;
  QString FNickName;
};
