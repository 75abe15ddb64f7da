#include "media/framecontrol.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "app/gdorvane.h"
#include "app/skin.h"
#include "media/mickind.h"
#include "media/skinpicturebutton.h"
#include "ui_framecontrol.h"

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The two mute buttons' pictures: a microphone for what is sent, a
// speaker for what is heard; struck through while pressed (muted).
QPixmap VolumePixmap(bool microphone, bool muted, QColor ink) {
  const qreal ratio = 2;
  QPixmap pixmap(QSize(14, 14) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  if (microphone) {
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(5, 1, 4, 7), 2, 2);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 3, 8, 7), 200 * 16, 140 * 16);
    p.drawLine(QPointF(7, 10), QPointF(7, 12.5));
    p.drawLine(QPointF(4.5, 12.5), QPointF(9.5, 12.5));
  } else {
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(1.5, 5), QPointF(4, 5), QPointF(7.5, 2), QPointF(7.5, 12),
                             QPointF(4, 9), QPointF(1.5, 9)}));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(6, 4, 4, 6), -60 * 16, 120 * 16);
    p.drawArc(QRectF(6, 2, 7, 10), -60 * 16, 120 * 16);
  }
  if (muted) {
    p.setPen(QPen(QColor(232, 84, 47), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1.5, 12.5), QPointF(12.5, 1.5));
  }
  return pixmap;
}

QIcon VolumeIcon(bool microphone) {
  const QColor ink(31, 95, 168), greyed(128, 142, 160);
  QIcon icon;
  icon.addPixmap(VolumePixmap(microphone, false, ink), QIcon::Normal, QIcon::Off);
  icon.addPixmap(VolumePixmap(microphone, true, ink), QIcon::Normal, QIcon::On);
  icon.addPixmap(VolumePixmap(microphone, false, greyed), QIcon::Disabled, QIcon::Off);
  return icon;
}

}  // namespace

TframeControl::TframeControl(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TframeControl>()) {
  ui->setupUi(this);
  TakeControls();
  BuildMicMenu();
  btnVolumeSend->setIcon(VolumeIcon(true));
  btnVolumeRece->setIcon(VolumeIcon(false));
  // The mixer behind the sliders and the mute buttons is not driven yet:
  // the mute buttons stay off rather than show a mute that does not
  // happen; the sliders only move.
  btnVolumeSend->setEnabled(false);
  btnVolumeRece->setEnabled(false);
  connect(btnAddMic, &QPushButton::clicked, this, &TframeControl::btnAddMicClick);
  ShowMicState(mickind::kNone);
}

TframeControl::~TframeControl() = default;

void TframeControl::TakeControls() {
  btnAddMic = ui->btnAddMic;
  btnPersonMicmanager = ui->btnPersonMicmanager;
  btnAdvanceSet = ui->btnAdvanceSet;
  btnVolumeSend = ui->btnVolumeSend;
  btnVolumeRece = ui->btnVolumeRece;
  trdVolumeSend = ui->trdVolumeSend;
  trdVolumeRece = ui->trdVolumeRece;
}

void TframeControl::BuildMicMenu() {
  bsSkinPopupMenu1 = new QMenu(this);
  bsSkinPopupMenu1->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
  const TImageList* pictures = gDorvane ? &gDorvane->imgLstMicro : nullptr;
  auto add = [&](const char* name, const char* caption, int picture) {
    QAction* item = bsSkinPopupMenu1->addAction(Text(caption));
    item->setObjectName(QString::fromLatin1(name));
    if (pictures && picture >= 0 && picture < pictures->Count())
      item->setIcon(QIcon(pictures->Pixmap(picture)));
    return item;
  };
  N1 = add("N1", "公麦", 0);
  N2 = add("N2", "私麦(所有人可连)", 1);
  VIP1 = add("VIP1", "私麦(VIP可连)", 2);
  N3 = add("N3", "私麦(需我同意可连)", 3);
  N4 = add("N4", "下麦", -1);
  connect(N1, &QAction::triggered, this, &TframeControl::N1Click);
  connect(N2, &QAction::triggered, this, &TframeControl::N2Click);
  connect(VIP1, &QAction::triggered, this, &TframeControl::VIP1Click);
  connect(N3, &QAction::triggered, this, &TframeControl::N3Click);
  connect(N4, &QAction::triggered, this, &TframeControl::N4Click);
}

QString TframeControl::MicStateElement(int kind) {
  const int shown = kind >= mickind::kPublic && kind <= mickind::kPrivateConsent ? kind : -1;
  return QStringLiteral("button_mic_state_%1").arg(shown);
}

void TframeControl::ShowMicState(int kind) { SetSkinElement(btnAddMic, MicStateElement(kind)); }

void TframeControl::btnAddMicClick() { bsSkinPopupMenu1->popup(QCursor::pos()); }

void TframeControl::N1Click() { emit OnMicRequest(mickind::kPublic); }
void TframeControl::N2Click() { emit OnMicRequest(mickind::kPrivateAll); }
void TframeControl::VIP1Click() { emit OnMicRequest(mickind::kPrivateVip); }
void TframeControl::N3Click() { emit OnMicRequest(mickind::kPrivateConsent); }
void TframeControl::N4Click() { emit OnMicRequest(mickind::kLeave); }
