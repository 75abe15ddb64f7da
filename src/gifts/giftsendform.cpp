/*
 * Runs the common part of a gift dialog: a derived form calls Bind to wire its controls, the user
 * picks an icon, and the send button passes the choice to the callback set with SetOnSendGift. The
 * derived form supplies the receiver through Receiver().
 */
#include "gifts/giftsendform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gifts/formplacement.h"
#include "gifts/gifticonlist.h"
#include "gifts/giftinfomanager.h"
#include "gifts/giftinputs.h"
#include "gifts/giftquantity.h"

TGiftSendForm::TGiftSendForm(QWidget* parent) : QDialog(parent), FHint(new TGiftHintWindow(this)) {}

TGiftSendForm::~TGiftSendForm() = default;

void TGiftSendForm::Bind(const TGiftInfoManager& gifts, TGiftFilterModel::TRule rule,
                         QWidget* listArea, QLineEdit* message, QComboBox* quantity,
                         QPushButton* send, QPushButton* cancel) {
  setFixedSize(size());
  FList = new TGiftIconList(FHint, &GiftFormHint, listArea);
  FList->setObjectName(QStringLiteral("lvGift"));
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setItemDelegate(new TSelectedGiftDelegate(FList));
  auto* layout = new QVBoxLayout(listArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FList);
  // The list has no model until this runs, which may be after Bind has returned, so the rule is
  // moved into the closure to outlive the call.
  gifts.WhenReady(this, [this, &gifts, rule = std::move(rule)] {
    auto* filter = new TGiftFilterModel(rule, this);
    filter->setSourceModel(new TGiftListModel(gifts, this));
    FList->setModel(filter);
    FList->SelectFirst();
  });

  FMessage = message;
  LimitEditBytes(FMessage, kMessageBytes);
  FQuantity = quantity;
  if (FQuantity) {
    FQuantity->addItems(kFormQuantityEntries);
    FQuantity->setCurrentText(kFormQuantityEntries.first());
    TDigitKeyFilter::Install(FQuantity);
  }
  connect(send, &QPushButton::clicked, this, &TGiftSendForm::btnSendClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void TGiftSendForm::Reset() {
  FMessage->clear();
  FList->SelectFirst();
}

// Null before Bind has created the list.
PGiftInfo TGiftSendForm::SelectedGift() const { return FList ? FList->SelectedGift() : nullptr; }

void TGiftSendForm::btnSendClick() {
  const PGiftInfo gift = SelectedGift();
  // Without a selected gift or a callback the click does nothing and the dialog stays open.
  if (!gift || !FOnSendGift) return;
  // "99" gives 99; unreadable text, or a form without a quantity box, gives 1.
  const int quantity = FQuantity ? NumberOr(FQuantity->currentText(), 1) : 1;
  FOnSendGift(Receiver(), gift->GiftID, quantity, FMessage->text().trimmed());
  close();
}

void TGiftSendForm::showEvent(QShowEvent* event) {
  CentreOnOwner(*this);
  QDialog::showEvent(event);
}
