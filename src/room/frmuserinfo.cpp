/*
 * Presents one user's details in a window of fixed size. ShowDetail calls FillDetail, centres the
 * window on the primary screen and opens it. Points, coins and address arrive as arguments, while
 * nickname, role, level and face come from the TRoomUser record, which is read during the call and
 * not kept.
 */
#include "room/frmuserinfo.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include "app/gdorvane.h"
#include "common/names.h"
#include "common/netutil.h"
#include "media/userlistrules.h"
#include "ui_frmuserinfo.h"

TfrmUserInfo::TfrmUserInfo(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmUserInfo>()) {
  ui->setupUi(this);
  setFixedSize(size());
  connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmUserInfo::~TfrmUserInfo() = default;

void TfrmUserInfo::FillDetail(quint32 userId, qint32 points, qint32 coins, quint32 ipAddress,
                              const TRoomUser& user) {
  ui->edtUserID->setText(QString::number(userId));
  ui->edtNickName->setText(user.NickName);
  ui->edtPoints->setText(QString::number(points));
  ui->edtCoins->setText(QString::number(coins));
  ui->edtLoginIP->setText(IpToText(ipAddress));
  ui->edtUserType->setText(RoleName(static_cast<uint8_t>(user.Role)));
  ui->edtUserLevel->setText(VipKindName(user.VipKind));
  const QPixmap face = gDorvane ? gDorvane->FaceList.Pixmap(user.Face) : QPixmap();
  // An earlier user's face would remain when the form is filled again, so a missing picture clears
  // the label.
  if (face.isNull()) {
    ui->imgHead->clear();
  } else {
    ui->imgHead->setPixmap(face);
  }
}

void TfrmUserInfo::ShowDetail(quint32 userId, qint32 points, qint32 coins, quint32 ipAddress,
                              const TRoomUser& user) {
  FillDetail(userId, points, coins, ipAddress, user);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // On a 1920 wide screen starting at 0, a 400 wide window gets left = (1920 - 400) / 2 = 760.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  // Modal without holding up the room's engine events.
  open();
}
