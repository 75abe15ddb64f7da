/*
 * Shows progress text over the lobby and guards a room's connection with a timer. Watch starts the
 * guard; hiding the window, by the time-out or by the room once it is shown, ends it. Hiding is
 * therefore also the step that gives the lobby back to the user.
 */
#include "room/frmloginhint.h"

#include <QLabel>
#include <QPalette>

#include "app/gdorvane.h"
#include "app/messageboxes.h"
#include "app/resdll.h"
#include "ui_frmloginhint.h"

TfrmLoginHint::TfrmLoginHint(QWidget* lobby)
    : QWidget(lobby, Qt::Dialog | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::TfrmLoginHint>()),
      FLobby(lobby) {
  ui->setupUi(this);
  lblStatus = ui->lblStatus;
  FTimeOver.setSingleShot(false);
  FTimeOver.setInterval(TimeOverMs);
  connect(&FTimeOver, &QTimer::timeout, this, &TfrmLoginHint::tmrTimeOverTimer);
}

TfrmLoginHint::~TfrmLoginHint() = default;

void TfrmLoginHint::SetStatus(const QString& text) {
  lblStatus->setText(text);
  // Painting happens at once, without waiting for the event loop, which does not run while the
  // room is being created in the same thread.
  lblStatus->repaint();
}

QString TfrmLoginHint::Status() const { return lblStatus->text(); }

void TfrmLoginHint::Watch(QWidget* room) {
  FRoom = room;
  FTimeOver.start();
}

void TfrmLoginHint::tmrTimeOverTimer() {
  // The timer repeats, so it is stopped before the message box, during which another tick could
  // arrive.
  FTimeOver.stop();
  if (QWidget* room = FRoom) {
    ShowMessageBox(FLobby, QStringLiteral("与服务器连接失败！"), QStringLiteral("提示"),
                   TMsgIcon::Error);
    room->close();
  }
  hide();
}

void TfrmLoginHint::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (gResDLL) {
    QImage picture;
    if (gResDLL->LoadJpeg(picture, QStringLiteral("loginhint"), QStringLiteral("JPG"))) {
      QPalette palette = this->palette();
      palette.setBrush(QPalette::Window, QPixmap::fromImage(picture));
      setPalette(palette);
      setAutoFillBackground(true);
    }
  }
  if (FLobby) move(FLobby->geometry().center() - rect().center());
  SetStatus(QStringLiteral("正在创建房间..."));
}

void TfrmLoginHint::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (FLobby) FLobby->setEnabled(true);
  FTimeOver.stop();
  FRoom = nullptr;
}
