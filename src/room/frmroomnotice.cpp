/*
 * Gives the room notice its own window on top of TNoticeForm, which receives the input, font and
 * send widgets through Bind once setupUi has created them. A mouse press on the emotion button
 * passes the event filter first, which stores the screen position, and the click then emits
 * OnSelectEmotion with it.
 */
#include "room/frmroomnotice.h"

#include <QMouseEvent>
#include <QPushButton>

#include "chat/chatedit.h"
#include "common/apppath.h"
#include "ui_frmroomnotice.h"

TfrmRoomNotice::TfrmRoomNotice(QWidget* owner)
    : TNoticeForm(owner, {TUserFont::Field::RoomNotice, MaxLength, QStringLiteral("错误"),
                          TMsgIcon::Error, QString()}),
      ui(std::make_unique<Ui::TfrmRoomNotice>()) {
  ui->setupUi(this);
  Bind(ui->hceNotice, ui->frmFont, ui->btnFont, ui->btnSend);
  ui->btnEmotion->installEventFilter(this);
  connect(ui->btnEmotion, &QPushButton::clicked, this,
          [this] { emit OnSelectEmotion(FEmotionPoint); });
}

TfrmRoomNotice::~TfrmRoomNotice() = default;

void TfrmRoomNotice::ShowNotice() {
  if (QWidget* owner = parentWidget()) {
    const QRect area = owner->frameGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  show();
  raise();
  activateWindow();
}

void TfrmRoomNotice::InsertEmotion(const QString& fileName) {
  Input()->InsertPicture(AppPath() + QStringLiteral("emotions/"), fileName);
}

bool TfrmRoomNotice::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->btnEmotion && event->type() == QEvent::MouseButtonPress) {
    FEmotionPoint = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
  }
  // The press is only noted, not consumed; swallowing it here would keep the button from ever
  // reporting a click.
  return TNoticeForm::eventFilter(watched, event);
}
