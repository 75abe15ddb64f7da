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

QString ChoiceMarkStyle() {
  return QStringLiteral(
      "QCheckBox::indicator, QRadioButton::indicator {"
      " width: 13px; height: 13px; border: 1px solid #5A9FE0; background: #FFFFFF; }"
      "QRadioButton::indicator { border-radius: 7px; }"
      "QCheckBox::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.7,"
      " fx:0.5, fy:0.5, stop:0 #2E8BE6, stop:0.55 #2E8BE6, stop:0.62 #FFFFFF, stop:1 #FFFFFF); }"
      "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,"
      " fx:0.5, fy:0.5, stop:0 #2E8BE6, stop:0.5 #2E8BE6, stop:0.6 #FFFFFF, stop:1 #FFFFFF); }"
      "QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: #2E8BE6; }"
      "QCheckBox::indicator:disabled, QRadioButton::indicator:disabled {"
      " border-color: #A8BED6; background: #F0F0EA; }");
}

TfrmNetChoose::TfrmNetChoose(QWidget* parent, QSettings* store)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmNetChoose>()), FStore(store) {
  ui->setupUi(this);
  setFixedSize(267, 232);
  setStyleSheet(ChoiceMarkStyle());
  SetSkinElement(ui->btnOK, QStringLiteral("button"));
  SetSkinElement(ui->btnCancel, QStringLiteral("button"));
  if (ReadChoice(FStore) != nettype::kTelecom)
    ui->crbNetcom->setChecked(true);
  else
    ui->crbTelecom->setChecked(true);
  connect(ui->btnOK, &QPushButton::clicked, this, &TfrmNetChoose::Confirm);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmNetChoose::~TfrmNetChoose() = default;

void TfrmNetChoose::Confirm() {
  WriteChoice(FStore, ui->crbTelecom->isChecked() ? nettype::kTelecom : nettype::kOther);
  accept();
}
