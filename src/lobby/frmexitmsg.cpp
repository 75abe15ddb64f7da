/*
 * Ends the closing question with a result of its own for each button, so exec() returns 1 for
 * leaving and 6 for changing the account. Closing the dialog by its frame or with Escape gives
 * QDialog's 0, which matches neither, and the lobby then stays open.
 */
#include "lobby/frmexitmsg.h"

#include <QPushButton>

#include "app/skin.h"
#include "ui_frmexitmsg.h"

TfrmExitMsg::TfrmExitMsg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint),
      FUi(std::make_unique<Ui::TfrmExitMsg>()) {
  FUi->setupUi(this);
  // Only after setupUi does size() hold the form's designed size.
  setFixedSize(size());
  connect(FUi->btnChangeAccount, &QPushButton::clicked, this,
          [this] { done(ResultChangeAccount); });
  connect(FUi->btnExit, &QPushButton::clicked, this, [this] { done(ResultExit); });
}

TfrmExitMsg::~TfrmExitMsg() = default;

void TfrmExitMsg::showEvent(QShowEvent* event) {
  // The picture buttons take their look from the skin in force each time.
  SetSkinElement(FUi->btnChangeAccount, QStringLiteral("button_changeaccount"));
  SetSkinElement(FUi->btnExit, QStringLiteral("button_exit"));
  QDialog::showEvent(event);
}

QPushButton* TfrmExitMsg::btnChangeAccount() const { return FUi->btnChangeAccount; }
QPushButton* TfrmExitMsg::btnExit() const { return FUi->btnExit; }
