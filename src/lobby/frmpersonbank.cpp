/*
 * Passes clicks and operation changes from the bank window's widgets to a TBankClient, which reads
 * the inputs and writes its results back through the IBankView overrides below. The client works
 * on this window and perhaps on a session from FLoader, so it is built after the widgets and given
 * up before the library is unloaded.
 */
#include "lobby/frmpersonbank.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "quillnet/quillnethelper.h"
#include "ui_frmpersonbank.h"

TfrmPersonBank::TfrmPersonBank(QWidget* owner, IQuillnet* socket)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmPersonBank>()) {
  ui->setupUi(this);
  // Closing deletes the object, so it must be made with new, and a plain pointer kept elsewhere
  // dangles afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(306, 259);
  // A session passed in leaves FLoader null. If loading fails, the client is built with a null
  // socket.
  if (!socket) {
    FLoader = std::make_unique<TQuillnetHelper>();
    if (FLoader->Load()) socket = FLoader->Socket();
  }
  FBank = std::make_unique<TBankClient>(socket, *this);
  ui->edtModifyScore->setEnabled(false);
  ui->edtPassword->setEnabled(false);
  connect(ui->btnRefresh, &QPushButton::clicked, this, &TfrmPersonBank::btnRefreshClick);
  connect(ui->btnConfirm, &QPushButton::clicked, this, &TfrmPersonBank::btnConfirmClick);
  connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::close);
  // Connected after setupUi, so index changes made while the form is being built do not reach
  // FBank.
  connect(ui->cbbOperationType, &QComboBox::currentIndexChanged, this,
          [this](int index) { FBank->OperationChanged(index); });
}

TfrmPersonBank::~TfrmPersonBank() {
  // Members are destroyed only after this body has run, which would be too late for the client to
  // let go of its session before Unload; hence the explicit reset.
  FBank.reset();
  if (FLoader) FLoader->Unload();
}

void TfrmPersonBank::SetServer(int32_t userNumber, const QString& host, uint16_t port) {
  FBank->SetServer(userNumber, host, port);
}

void TfrmPersonBank::btnRefreshClick() { FBank->Refresh(); }

void TfrmPersonBank::btnConfirmClick() { FBank->Confirm(); }

QString TfrmPersonBank::AmountText() const { return ui->edtModifyScore->text(); }
QString TfrmPersonBank::PasswordText() const { return ui->edtPassword->text(); }
int TfrmPersonBank::OperationIndex() const { return ui->cbbOperationType->currentIndex(); }
void TfrmPersonBank::SetStatus(const QString& text) { ui->lblTip5->setText(text); }

void TfrmPersonBank::SetCoins(int32_t carried, int32_t inBank) {
  ui->lblCarryScore->setText(QString::number(carried));
  ui->lblBankScore->setText(QString::number(inBank));
  if (FOnCoins) FOnCoins(carried);
}

void TfrmPersonBank::SetInputsEnabled(bool enabled) {
  ui->edtModifyScore->setEnabled(enabled);
  ui->edtPassword->setEnabled(enabled);
}

void TfrmPersonBank::ClearAmount() { ui->edtModifyScore->clear(); }
void TfrmPersonBank::SetConfirmCaption(const QString& caption) { ui->btnConfirm->setText(caption); }

QLabel* TfrmPersonBank::lblCarryScore() const { return ui->lblCarryScore; }
QLabel* TfrmPersonBank::lblBankScore() const { return ui->lblBankScore; }
QComboBox* TfrmPersonBank::cbbOperationType() const { return ui->cbbOperationType; }
QLineEdit* TfrmPersonBank::edtModifyScore() const { return ui->edtModifyScore; }
QLineEdit* TfrmPersonBank::edtPassword() const { return ui->edtPassword; }
QLabel* TfrmPersonBank::lblTip5() const { return ui->lblTip5; }
QPushButton* TfrmPersonBank::btnRefresh() const { return ui->btnRefresh; }
QPushButton* TfrmPersonBank::btnConfirm() const { return ui->btnConfirm; }
QPushButton* TfrmPersonBank::btnCancel() const { return ui->btnCancel; }
