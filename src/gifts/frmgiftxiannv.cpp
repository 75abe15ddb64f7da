/*
 * Sets up the shared gift-sending form for fairy gifts, which go to a group instead of a single
 * user. Receiver turns the checked radio button into a group code, which takes the place of a user
 * ID.
 */
#include "gifts/frmgiftxiannv.h"

#include <QRadioButton>

#include "gifts/gifticonlist.h"
#include "ui_frmgiftxiannv.h"

TfrmGiftXianNv::TfrmGiftXianNv(const TGiftInfoManager& roomGifts, QWidget* parent)
    : TGiftSendForm(parent), ui(std::make_unique<Ui::TfrmGiftXianNv>()) {
  ui->setupUi(this);
  // The null pointer stands where other forms pass their quantity box; this one has none.
  Bind(
      roomGifts, [](const TGiftInfo& gift) { return gift.GiftType == giftkind::Fairy; },
      ui->pnlGifts, ui->edtMessage, nullptr, ui->btnSend, ui->btnCancel);
}

TfrmGiftXianNv::~TfrmGiftXianNv() = default;

int TfrmGiftXianNv::Receiver() const {
  // All hosts is the fallback, so rbHost needs no test of its own.
  TGiftTarget target = TGiftTarget::AllHosts;
  if (ui->rbManager->isChecked()) target = TGiftTarget::AllManagers;
  if (ui->rbVip->isChecked()) target = TGiftTarget::VipAndAbove;
  if (ui->rbRegistered->isChecked()) target = TGiftTarget::RegisteredAndAbove;
  return static_cast<int>(target);
}

void TfrmGiftXianNv::showEvent(QShowEvent* event) {
  // Each showing starts with the first gift selected, whatever was chosen the time before.
  GiftList()->SelectFirst();
  TGiftSendForm::showEvent(event);
}

QRadioButton* TfrmGiftXianNv::rbHost() const { return ui->rbHost; }
QRadioButton* TfrmGiftXianNv::rbManager() const { return ui->rbManager; }
QRadioButton* TfrmGiftXianNv::rbVip() const { return ui->rbVip; }
QRadioButton* TfrmGiftXianNv::rbRegistered() const { return ui->rbRegistered; }
QLineEdit* TfrmGiftXianNv::edtMessage() const { return ui->edtMessage; }
