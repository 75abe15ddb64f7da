/*
 * Shows the hidden-entry question as a dialog whose two buttons end it through accept and reject,
 * while the tick box is read separately through KeepChoice.
 */
#include "lobby/frmhidelogon.h"

#include <QCheckBox>
#include <QPushButton>

#include "ui_frmhidelogon.h"

TfrmHideLogon::TfrmHideLogon(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FUi(std::make_unique<Ui::TfrmHideLogon>()) {
  FUi->setupUi(this);
  // Must follow setupUi, which gives the dialog the size that is fixed here.
  setFixedSize(size());
  connect(FUi->btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmHideLogon::~TfrmHideLogon() = default;

bool TfrmHideLogon::KeepChoice() const { return FUi->CheckBox1->isChecked(); }
QCheckBox* TfrmHideLogon::CheckBox1() const { return FUi->CheckBox1; }
QPushButton* TfrmHideLogon::btnOK() const { return FUi->btnOK; }
QPushButton* TfrmHideLogon::btnCancel() const { return FUi->btnCancel; }
