/*
 * Supplies the shared send form with its own controls, gifts and recipient.
 */
#include "gifts/frmworldgiftprop.h"

#include "ui_frmworldgiftprop.h"

TfrmWorldGiftProp::TfrmWorldGiftProp(const TGiftInfoManager& worldGifts, QWidget* parent)
    : TGiftSendForm(parent), ui(std::make_unique<Ui::TfrmWorldGiftProp>()) {
  ui->setupUi(this);
  // The filter accepts each gift it is asked about. Bind takes widgets that setupUi creates, so
  // setupUi must run first.
  Bind(
      worldGifts, [](const TGiftInfo&) { return true; }, ui->pnlGifts, ui->edtMessage, ui->cbbCount,
      ui->btnSend, ui->btnCancel);
}

TfrmWorldGiftProp::~TfrmWorldGiftProp() = default;

void TfrmWorldGiftProp::PrepareRecipient(int userId, const QString& nickName) {
  FUserId = userId;
  ui->lblNickName->setText(QStringLiteral("%1(%2)").arg(nickName).arg(userId));
  Reset();
}

QLabel* TfrmWorldGiftProp::lblNickName() const { return ui->lblNickName; }
QComboBox* TfrmWorldGiftProp::cbbCount() const { return ui->cbbCount; }
QLineEdit* TfrmWorldGiftProp::edtMessage() const { return ui->edtMessage; }
