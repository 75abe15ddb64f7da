/*
 * Sets up the shared gift-sending form for message gifts to one user. The constructor hands Bind
 * the filter and the controls; PrepareRecipient then sets the user before each showing.
 */
#include "gifts/frmgiftattachmessage.h"

#include "ui_frmgiftattachmessage.h"

TfrmGiftAttachMessage::TfrmGiftAttachMessage(const TGiftInfoManager& roomGifts, QWidget* parent)
    : TGiftSendForm(parent), ui(std::make_unique<Ui::TfrmGiftAttachMessage>()) {
  ui->setupUi(this);
  // Bind needs the controls, which exist only after setupUi.
  Bind(
      roomGifts,
      [](const TGiftInfo& gift) {
        return gift.CategoryID == kMessageGiftCategory && gift.GiftType == giftkind::Message;
      },
      ui->pnlGifts, ui->edtMessage, ui->cbbCount, ui->btnSend, ui->btnCancel);
}

TfrmGiftAttachMessage::~TfrmGiftAttachMessage() = default;

void TfrmGiftAttachMessage::PrepareRecipient(int userId, const QString& nickName) {
  // Receiver() returns this value, so it is 0 until a recipient is prepared.
  FUserId = userId;
  ui->lblNickName->setText(nickName);
  Reset();
}

QLabel* TfrmGiftAttachMessage::lblNickName() const { return ui->lblNickName; }
QComboBox* TfrmGiftAttachMessage::cbbCount() const { return ui->cbbCount; }
QLineEdit* TfrmGiftAttachMessage::edtMessage() const { return ui->edtMessage; }
