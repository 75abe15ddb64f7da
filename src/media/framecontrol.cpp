/*
 * Builds a bar of microphone and volume controls: the form's widgets are copied into fields, two
 * popup menus are made in code, and both are wired to the handlers. A choice in the microphone
 * menu goes out as a signal and changes nothing here, while the sliders, mute buttons and audio
 * menu act at once on the shared TAudioSet. That object has to exist before the sliders are set
 * and the audio menu is built, since both read it. What the mixer holds is read back when the bar
 * is made and again before the audio menu shows.
 */
#include "media/framecontrol.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "app/gdorvane.h"
#include "app/skin.h"
#include "media/audioset.h"
#include "media/mickind.h"
#include "media/skinpicturebutton.h"
#include "ui_framecontrol.h"

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The two mute buttons' pictures: a microphone for what is sent, a
// speaker for what is heard; struck through while pressed (muted).
QPixmap VolumePixmap(bool microphone, bool muted, QColor ink) {
  // Two pixels per unit keep the lines sharp on dense screens: the 14 by 14 picture is stored as
  // 28 by 28 pixels, and once the ratio is set on the pixmap the coordinates below still run from
  // 0 to 14.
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
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. From
    // 200 over 140 degrees the arc ends at 340, passing the bottom at 270, so it cradles the
    // capsule from below.
    p.drawArc(QRectF(3, 3, 8, 7), 200 * 16, 140 * 16);
    p.drawLine(QPointF(7, 10), QPointF(7, 12.5));
    p.drawLine(QPointF(4.5, 12.5), QPointF(9.5, 12.5));
  } else {
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(1.5, 5), QPointF(4, 5), QPointF(7.5, 2), QPointF(7.5, 12),
                             QPointF(4, 9), QPointF(1.5, 9)}));
    p.setBrush(Qt::NoBrush);
    // Both waves run from -60 to 60 degrees, so they bulge to the right, away from the cone.
    p.drawArc(QRectF(6, 4, 4, 6), -60 * 16, 120 * 16);
    p.drawArc(QRectF(6, 2, 7, 10), -60 * 16, 120 * 16);
  }
  // Drawn last so that the stroke lies over the symbol, in its own colour whatever the ink is.
  if (muted) {
    p.setPen(QPen(QColor(232, 84, 47), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1.5, 12.5), QPointF(12.5, 1.5));
  }
  return pixmap;
}

// The struck picture is filed under the On state, which Qt picks while a button is checked; the
// click handlers therefore never have to change the icon.
QIcon VolumeIcon(bool microphone) {
  const QColor ink(31, 95, 168), greyed(128, 142, 160);
  QIcon icon;
  icon.addPixmap(VolumePixmap(microphone, false, ink), QIcon::Normal, QIcon::Off);
  icon.addPixmap(VolumePixmap(microphone, true, ink), QIcon::Normal, QIcon::On);
  icon.addPixmap(VolumePixmap(microphone, false, greyed), QIcon::Disabled, QIcon::Off);
  return icon;
}

// The audio menu's button: three mixer faders.
QIcon AudioSetIcon() {
  auto draw = [](QColor ink) {
    const qreal ratio = 2;
    QPixmap pixmap(QSize(14, 14) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap));
    const qreal knobs[] = {4.5, 9, 6};
    for (int i = 0; i < 3; ++i) {
      // The faders stand at x = 3, 7 and 11. Each knob is centred on its line: the first, at
      // height 4.5, covers 1.2 to 4.8 across and 3.3 to 5.7 down.
      const qreal x = 3 + i * 4;
      p.drawLine(QPointF(x, 1.5), QPointF(x, 12.5));
      p.setBrush(ink);
      p.drawRoundedRect(QRectF(x - 1.8, knobs[i] - 1.2, 3.6, 2.4), 0.8, 0.8);
    }
    return pixmap;
  };
  QIcon icon;
  icon.addPixmap(draw(QColor(31, 95, 168)), QIcon::Normal);
  icon.addPixmap(draw(QColor(128, 142, 160)), QIcon::Disabled);
  return icon;
}

}  // namespace

TframeControl::TframeControl(QWidget* parent) : TframeControl(CreateSystemMixer(), parent) {}

// The order matters: setupUi creates the widgets, TakeControls copies their pointers, and only
// then can menus, icons and connections use the fields.
TframeControl::TframeControl(std::unique_ptr<IMixerBackend> mixer, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TframeControl>()) {
  ui->setupUi(this);
  TakeControls();
  BuildMicMenu();
  btnVolumeSend->setIcon(VolumeIcon(true));
  btnVolumeRece->setIcon(VolumeIcon(false));
  btnAudioset->setIcon(AudioSetIcon());
  connect(btnAddMic, &QPushButton::clicked, this, &TframeControl::btnAddMicClick);
  ShowMicState(mickind::kNone);

  FAudioSet = std::make_unique<TAudioSet>(std::move(mixer));
  StartVolumes();
  BuildAudioMenu();
  // Connected after StartVolumes, so the first slider positions are not sent back to the mixer as
  // if the user had chosen them.
  connect(trdVolumeSend, &QSlider::valueChanged, this, &TframeControl::sldVolumeSendChange);
  connect(trdVolumeRece, &QSlider::valueChanged, this, &TframeControl::sldVolumeReceChange);
  connect(btnVolumeSend, &QToolButton::clicked, this, &TframeControl::btnVolumeSendClick);
  connect(btnVolumeRece, &QToolButton::clicked, this, &TframeControl::btnVolumeReceClick);
  connect(btnAudioset, &QToolButton::clicked, this, &TframeControl::btnAudiosetClick);
}

// Defined here because the header only declares Ui::TframeControl and TAudioSet, and unique_ptr
// needs the complete types to delete them.
TframeControl::~TframeControl() = default;

// The fields only borrow these pointers; the widgets belong to Qt's parent tree and must not be
// deleted through them.
void TframeControl::TakeControls() {
  btnAddMic = ui->btnAddMic;
  btnPersonMicmanager = ui->btnPersonMicmanager;
  btnAdvanceSet = ui->btnAdvanceSet;
  btnVolumeSend = ui->btnVolumeSend;
  btnVolumeRece = ui->btnVolumeRece;
  btnAudioset = ui->btnAudioset;
  trdVolumeSend = ui->trdVolumeSend;
  trdVolumeRece = ui->trdVolumeRece;
}

void TframeControl::BuildMicMenu() {
  bsSkinPopupMenu1 = new QMenu(this);
  bsSkinPopupMenu1->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
  // Without gDorvane the menu still works, with captions alone. The menu is built once, so
  // pictures that become available later are not picked up.
  const TImageList* pictures = gDorvane ? &gDorvane->imgLstMicro : nullptr;
  auto add = [&](const char* name, const char* caption, int picture) {
    QAction* item = bsSkinPopupMenu1->addAction(Text(caption));
    item->setObjectName(QString::fromLatin1(name));
    // An index outside the list leaves the item without a picture; N4 passes -1 to ask for just
    // that.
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
  // The range test relies on the four kinds being consecutive numbers. Kind 3 gives
  // "button_mic_state_3", while 7 falls outside and gives "button_mic_state_-1".
  const int shown = kind >= mickind::kPublic && kind <= mickind::kPrivateConsent ? kind : -1;
  return QStringLiteral("button_mic_state_%1").arg(shown);
}

void TframeControl::ShowMicState(int kind) { SetSkinElement(btnAddMic, MicStateElement(kind)); }

// popup returns at once; the choice arrives later through the items' triggered signals.
void TframeControl::btnAddMicClick() { bsSkinPopupMenu1->popup(QCursor::pos()); }

// None of these handlers touches the button, so a request that is turned down leaves its picture
// as it was.
void TframeControl::N1Click() { emit OnMicRequest(mickind::kPublic); }
void TframeControl::N2Click() { emit OnMicRequest(mickind::kPrivateAll); }
void TframeControl::VIP1Click() { emit OnMicRequest(mickind::kPrivateVip); }
void TframeControl::N3Click() { emit OnMicRequest(mickind::kPrivateConsent); }
void TframeControl::N4Click() { emit OnMicRequest(mickind::kLeave); }

// The sliders show what the mixer holds; the send slider shows the louder
// of the two microphone lines it drives. Nothing is written back here.
void TframeControl::StartVolumes() {
  const QSignalBlocker send(trdVolumeSend), rece(trdVolumeRece);
  trdVolumeRece->setValue(FAudioSet->GetVolume(TAudioSet::kPlaybackLine));
  // With the lines at 30 and 70 the slider starts at 70, and both keep their own level until the
  // slider is moved, which sets them equal.
  trdVolumeSend->setValue(std::max(FAudioSet->GetVolume(TAudioSet::kPlaybackMicLine),
                                   FAudioSet->GetVolume(TAudioSet::kRecordMicLine)));
}

void TframeControl::BuildAudioMenu() {
  popAudioSet = new QMenu(this);
  popAudioSet->setObjectName(QStringLiteral("popAudioSet"));
  auto add = [&](QMenu* menu, const char* name, const char* caption) {
    QAction* item = menu->addAction(Text(caption));
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(true);
    return item;
  };
  // The exclusive group keeps one mode marked: checking one item unchecks the other two. It is a
  // child of the menu and goes with it.
  auto* modes = new QActionGroup(popAudioSet);
  modes->setExclusive(true);
  NMisuc = add(popAudioSet, "NMisuc", "放歌");
  NKalaOK = add(popAudioSet, "NKalaOK", "卡拉OK");
  NSpeak = add(popAudioSet, "NSpeak", "语音");
  for (QAction* mode : {NMisuc, NKalaOK, NSpeak}) modes->addAction(mode);
  // This sets the mark alone. setChecked does not raise triggered, so building the menu applies no
  // mode to the mixer.
  NMisuc->setChecked(true);
  popAudioSet->addSeparator();
  NMicPhoneIncrease = add(popAudioSet, "NMicPhoneIncrease", "麦克加强");
  NSelectSourceLine = popAudioSet->addMenu(Text("音源"));
  NSelectSourceLine->setObjectName(QStringLiteral("NSelectSourceLine"));
  NSelectSourceLine->menuAction()->setObjectName(QStringLiteral("NSelectSourceLineItem"));

  QStringList sources;
  FAudioSet->GetSourceNames(TAudioSet::kRecordingDestination, sources);
  // A source's position in this list is its index everywhere: in SourceOff, in the captured i and
  // in the submenu's actions(). Another item or a separator put before the sources would shift the
  // marks and clicks to the wrong source.
  for (int i = 0; i < sources.size(); ++i) {
    QAction* item = NSelectSourceLine->addAction(sources[i]);
    item->setCheckable(true);
    item->setChecked(!FAudioSet->SourceOff(TAudioSet::kRecordingDestination, i));
    connect(item, &QAction::triggered, this, [this, i] { SourceItemClick(i); });
  }

  connect(NMisuc, &QAction::triggered, this, &TframeControl::NMisucClick);
  connect(NKalaOK, &QAction::triggered, this, &TframeControl::NKalaOKClick);
  connect(NSpeak, &QAction::triggered, this, &TframeControl::NSpeakClick);
  connect(NMicPhoneIncrease, &QAction::triggered, this, &TframeControl::NMicPhoneIncreaseClick);
  connect(popAudioSet, &QMenu::aboutToShow, this, &TframeControl::popAudioSetPopup);
}

void TframeControl::sldVolumeSendChange() {
  FAudioSet->SetVolume(TAudioSet::kRecordMicLine, trdVolumeSend->value());
  FAudioSet->SetVolume(TAudioSet::kPlaybackMicLine, trdVolumeSend->value());
}

void TframeControl::sldVolumeReceChange() {
  FAudioSet->SetVolume(TAudioSet::kPlaybackLine, trdVolumeRece->value());
}

// By the time clicked arrives the button has its new state, so checked means mute and unchecked
// means sound again.
void TframeControl::btnVolumeSendClick() {
  FAudioSet->SetMute(TAudioSet::kRecordMicLine, btnVolumeSend->isChecked());
  FAudioSet->SetMute(TAudioSet::kPlaybackMicLine, btnVolumeSend->isChecked());
}

void TframeControl::btnVolumeReceClick() {
  FAudioSet->SetMute(TAudioSet::kPlaybackLine, btnVolumeRece->isChecked());
}

void TframeControl::btnAudiosetClick() { popAudioSet->popup(QCursor::pos()); }

// Reads the marks afresh because the mixer can be changed from outside this bar. Setting them
// raises no triggered signal, so nothing is written back. The mode marks are left alone.
void TframeControl::popAudioSetPopup() {
  NMicPhoneIncrease->setChecked(FAudioSet->GetMicBoost());
  const QList<QAction*> items = NSelectSourceLine->actions();
  for (int i = 0; i < items.size(); ++i)
    items[i]->setChecked(!FAudioSet->SourceOff(TAudioSet::kRecordingDestination, i));
}

// A menu click has already set the mark; setting it here keeps the menu right when the handler is
// called directly, and the group clears the other modes.
void TframeControl::NMisucClick() {
  NMisuc->setChecked(true);
  FAudioSet->SetMusicMode();
}

void TframeControl::NKalaOKClick() {
  NKalaOK->setChecked(true);
  FAudioSet->SetKaraokeMode();
}

void TframeControl::NSpeakClick() {
  NSpeak->setChecked(true);
  FAudioSet->SetSpeechMode();
}

// A click has already turned the check mark over: the boost goes to what
// the mark shows now, the opposite of what it showed, and the mark then
// shows what the mixer took.
void TframeControl::NMicPhoneIncreaseClick() {
  FAudioSet->SetMicBoost(NMicPhoneIncrease->isChecked());
  NMicPhoneIncrease->setChecked(FAudioSet->GetMicBoost());
}

void TframeControl::SourceItemClick(int index) {
  const QList<QAction*> items = NSelectSourceLine->actions();
  // The handler is public, so an index without an item is ignored.
  if (index < 0 || index >= items.size()) return;
  // The click has turned the mark over already: checked now means it was
  // unchecked, so the source goes on.
  FAudioSet->SetSourceOn(TAudioSet::kRecordingDestination, index, items[index]->isChecked());
  // All the source marks are read again, not just this one, so they show what the mixer holds
  // after the change.
  popAudioSetPopup();
}
