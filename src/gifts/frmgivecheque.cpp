/*
 * Takes an amount and a repeated user ID, checks both and hands the cheque to a callback.
 * PrepareCheque must run before each showing, because btnOKClick compares and sends the values it
 * stored. A failed check puts its reason in the hint label and the focus in the box to correct,
 * and the window stays open.
 */
#include "gifts/frmgivecheque.h"

#include "common/refusaltexts.h"
#include "gifts/formplacement.h"
#include "gifts/giftinputs.h"
#include "gifts/giftquantity.h"
#include "ui_frmgivecheque.h"

TfrmGiveCheque::TfrmGiveCheque(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmGiveCheque>()) {
  ui->setupUi(this);
  setFixedSize(size());
  TDigitKeyFilter::Install(ui->edtMoney);
  connect(ui->btnOK, &QPushButton::clicked, this, &TfrmGiveCheque::btnOKClick);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::close);
}

TfrmGiveCheque::~TfrmGiveCheque() = default;

void TfrmGiveCheque::PrepareCheque(int userId, int giftId, const QString& nickName) {
  FUserId = userId;
  FGiftId = giftId;
  FNickName = nickName;
  // The name is filled in last, so a "%1" inside it is not taken for a placeholder. User 123 named
  // Tom gives "(123)Tom".
  ui->lblUser->setText(QStringLiteral("(%1)%2").arg(userId).arg(nickName));
  ui->edtMoney->setText(QString::number(kMinAmount));
  ui->edtConfirmID->clear();
  ui->lblHint->clear();
}

void TfrmGiveCheque::btnOKClick() {
  const int amount = NumberOr(ui->edtMoney->text(), 0);
  if (!giftrules::ChequeAmountValid(amount)) {
    ui->lblHint->setText(QString::fromUtf8(refusal::kChequeAmount));
    ui->edtMoney->setFocus();
    return;
  }
  // An empty box counts as 0 and so does not confirm a user with any other ID.
  if (NumberOr(ui->edtConfirmID->text(), 0) != FUserId) {
    ui->lblHint->setText(QStringLiteral("提示：请重新输入确认ID"));
    ui->edtConfirmID->setFocus();
    return;
  }
  if (FOnSendCheque) FOnSendCheque(FUserId, FGiftId, amount, FNickName);
  // Closing only hides the form, which can then be prepared for another user.
  close();
}

void TfrmGiveCheque::showEvent(QShowEvent* event) {
  CentreOnOwner(*this);
  QDialog::showEvent(event);
}

QLineEdit* TfrmGiveCheque::edtMoney() const { return ui->edtMoney; }
QLineEdit* TfrmGiveCheque::edtConfirmID() const { return ui->edtConfirmID; }
QLabel* TfrmGiveCheque::lblUser() const { return ui->lblUser; }
QLabel* TfrmGiveCheque::lblHint() const { return ui->lblHint; }
QPushButton* TfrmGiveCheque::btnOK() const { return ui->btnOK; }
