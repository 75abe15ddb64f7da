/*
 * Wires a two-button question to the dialog's accept and reject, and centres its text and itself
 * at each showing.
 */
#include "gifts/frmclearseal.h"

#include <QLabel>
#include <QPushButton>

#include "gifts/formplacement.h"
#include "ui_frmclearseal.h"

TfrmClearSeal::TfrmClearSeal(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmClearSeal>()) {
  ui->setupUi(this);
  // The designed size is known only after setupUi.
  setFixedSize(size());
  lblHint = ui->lblHint;
  btnOK = ui->btnOK;
  btnCancel = ui->btnCancel;
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because unique_ptr needs the complete Ui type to delete it.
TfrmClearSeal::~TfrmClearSeal() = default;

void TfrmClearSeal::showEvent(QShowEvent* event) {
  // The text is centred each time, in whatever font the skin gives it.
  lblHint->adjustSize();
  lblHint->move((width() - lblHint->width()) / 2, lblHint->y());
  CentreOnOwner(*this);
  QDialog::showEvent(event);
}
