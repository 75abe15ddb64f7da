/*
 * Lets the user choose between two network types and stores the choice when OK is pressed; Cancel
 * writes nothing. A null store stands for the default one of ReadNetType and WriteNetType.
 */
#include "lobby/frmnetchoose.h"

#include "app/skin.h"
#include "common/nettype.h"
#include "ui_frmnetchoose.h"

namespace {
int ReadChoice(QSettings* store) { return store ? ReadNetType(*store) : ReadNetType(); }

void WriteChoice(QSettings* store, int netType) {
  if (store)
    WriteNetType(*store, netType);
  else
    WriteNetType(netType);
}
}  // namespace

TfrmNetChoose::TfrmNetChoose(QWidget* parent, QSettings* store)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmNetChoose>()), FStore(store) {
  ui->setupUi(this);
  setFixedSize(267, 232);
  SetSkinElement(ui->btnOK, QStringLiteral("button"));
  SetSkinElement(ui->btnCancel, QStringLiteral("button"));
  // Any stored value other than kTelecom shows as the second choice.
  if (ReadChoice(FStore) != nettype::kTelecom)
    ui->crbNetcom->setChecked(true);
  else
    ui->crbTelecom->setChecked(true);
  connect(ui->btnOK, &QPushButton::clicked, this, &TfrmNetChoose::Confirm);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNetChoose::~TfrmNetChoose() = default;

void TfrmNetChoose::Confirm() {
  // The second choice is written as kOther, so confirming it replaces whatever other value was
  // stored.
  WriteChoice(FStore, ui->crbTelecom->isChecked() ? nettype::kTelecom : nettype::kOther);
  accept();
}
