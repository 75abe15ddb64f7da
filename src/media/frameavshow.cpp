/*
 * Runs a panel that plays one user's stream at a time and turns clicks into signals for its owner.
 * StartShow fills the panel and opens the stream, and StopShow undoes this; between them a timer
 * shows and hides the toolbar, and the engine's events uncover the video and feed the spectrum
 * bars. A shown user ID of 0 marks the empty panel, and several handlers do nothing then. FShowing
 * numbers the shows, so that queued work can tell whether it is out of date. Mouse events of the
 * child controls come through eventFilter, which shares the dragging code with the panel's own
 * mouse handlers.
 */
#include "media/frameavshow.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

#include "app/gdorvane.h"
#include "app/gifimage.h"
#include "app/resdll.h"
#include "app/skin.h"
#include "common/apppath.h"
#include "media/mickind.h"
#include "media/spectrumpanel.h"
#include "platform/mediax/avengine.h"
#include "ui_frameavshow.h"

namespace {

// The part of the name bar and of the panel's top edge that moves a
// floating panel.
constexpr int kMoveBandPx = 20;
constexpr int kToolBarHeight = 24;
constexpr int kSpectrumMargin = 2;

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The toolbar and name bar pictures: light line drawings, drawn here so
// that they follow the device pixel ratio of the screen.
enum class ToolPicture { Zoom, Video, Audio, Capture, Close, Gift, GiftList, Menu };

// All coordinates lie on a 16 x 16 grid, whatever the pixel size of the target. The painter's pen
// and brush are left changed.
void DrawToolPicture(QPainter& p, ToolPicture picture, bool off, QColor ink) {
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (picture) {
    case ToolPicture::Zoom:
      p.drawEllipse(QPointF(7, 7), 4.5, 4.5);
      p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
      p.drawLine(QPointF(5, 7), QPointF(9, 7));
      p.drawLine(QPointF(7, 5), QPointF(7, 9));
      break;
    case ToolPicture::Video:
      p.drawRoundedRect(QRectF(1.5, 4.5, 9, 7), 1.5, 1.5);
      p.drawPolygon(
          QPolygonF({QPointF(11, 7), QPointF(14.5, 5), QPointF(14.5, 11), QPointF(11, 9)}));
      break;
    case ToolPicture::Audio:
      p.setBrush(ink);
      p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(5, 6), QPointF(9, 2.5), QPointF(9, 13.5),
                               QPointF(5, 10), QPointF(2, 10)}));
      p.setBrush(Qt::NoBrush);
      if (!off) {
        // Qt counts arc angles in sixteenths of a degree, so this runs from -60 to +60 degrees, a
        // sound wave open to the left.
        p.drawArc(QRectF(7, 4.5, 5, 7), -60 * 16, 120 * 16);
        p.drawArc(QRectF(7, 2, 8, 12), -60 * 16, 120 * 16);
      }
      break;
    case ToolPicture::Capture:
      p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
      p.drawRect(QRectF(5, 2.5, 5, 2));
      p.drawEllipse(QPointF(8, 9), 2.6, 2.6);
      break;
    case ToolPicture::Close:
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
    case ToolPicture::Gift:
      p.setBrush(QColor(232, 84, 47));
      p.setPen(QPen(QColor(150, 40, 20), 1));
      p.drawRect(QRectF(2.5, 6.5, 11, 7));
      p.setBrush(QColor(246, 199, 90));
      p.drawRect(QRectF(1.5, 4.5, 13, 3));
      p.drawRect(QRectF(7, 4.5, 2, 9));
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(246, 199, 90), 1.4));
      p.drawEllipse(QRectF(4, 1.5, 4, 3));
      p.drawEllipse(QRectF(8, 1.5, 4, 3));
      break;
    case ToolPicture::GiftList:
      p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
      p.drawLine(QPointF(3, 8), QPointF(13, 8));
      p.drawLine(QPointF(3, 11.5), QPointF(9, 11.5));
      p.setBrush(ink);
      p.drawPolygon(QPolygonF({QPointF(10, 10.5), QPointF(14, 10.5), QPointF(12, 13.5)}));
      break;
    case ToolPicture::Menu:
      p.setBrush(ink);
      p.drawPolygon(QPolygonF({QPointF(4, 6), QPointF(12, 6), QPointF(8, 11)}));
      break;
  }
  // Most pictures are struck through from corner to corner. The loudspeaker instead gets a small
  // cross in the place of its sound waves, which were left out above.
  if (off && picture != ToolPicture::Audio) {
    p.setPen(QPen(QColor(232, 84, 47), 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2, 14), QPointF(14, 2));
  } else if (off) {
    p.setPen(QPen(QColor(232, 84, 47), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 5.5), QPointF(14.5, 10.5));
    p.drawLine(QPointF(14.5, 5.5), QPointF(10.5, 10.5));
  }
}

QPixmap ToolPixmap(ToolPicture picture, bool off, QColor ink) {
  const qreal ratio = 2;
  QPixmap pixmap(QSize(16, 16) * ratio);
  // The pixmap has 32 x 32 real pixels. With the ratio set before the painter starts, the 16-unit
  // drawing fills all of it.
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  DrawToolPicture(p, picture, off, ink);
  return pixmap;
}

// A switch shows the struck-through picture while it is pressed (off).
QIcon ToolIcon(ToolPicture picture, QColor ink, bool isSwitch = false) {
  QIcon icon;
  icon.addPixmap(ToolPixmap(picture, false, ink), QIcon::Normal, QIcon::Off);
  // QIcon::On belongs to the checked state, and the click handlers check a switch when its stream
  // is off. That is why the struck-through picture goes here.
  if (isSwitch) icon.addPixmap(ToolPixmap(picture, true, ink), QIcon::Normal, QIcon::On);
  return icon;
}

// Shows or hides a picture; an animation runs only while it is seen.
void ShowPicture(QLabel* label, bool shown) {
  label->setVisible(shown);
  if (QMovie* movie = label->movie()) movie->setPaused(!shown);
}

}  // namespace

// Dividing by 100 gives the family: 1003 / 100 is 10, so role 10 with VIP kind 1003 yields 1003.
// Role 100 with the same kind yields 100, because the listed roles win over the VIP kind.
int BadgePictureCode(uint16_t role, uint16_t vipKind) {
  const int family = vipKind / 100;
  const bool vipFamily = family == 10 || family == 20;
  if (role == 49 || role == 50 || role == 100 || role == 200 || !vipFamily) return role;
  return vipKind;
}

QString BadgePictureFile(uint16_t role, uint16_t vipKind) {
  return AppPath() + QStringLiteral("Dat/%1.gif").arg(BadgePictureCode(role, vipKind));
}

QString NextCaptureFile(const QString& folder, int userID, int& count) {
  // Captures count by reference, so each call builds the name from the current number. User 12
  // with count 7 gives "12007.bmp"; from 1000 on the number simply grows wider.
  auto file = [&] {
    return folder + "/" + QString::number(userID) + QString::asprintf("%.3d", count) + ".bmp";
  };
  // Steps on before the first test, so a number handed out once is not used again by this counter,
  // even if its file was never written.
  ++count;
  while (QFileInfo::exists(file())) ++count;
  return file();
}

TframeAVShow::TframeAVShow(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TframeAVShow>()) {
  ui->setupUi(this);
  // The order matters: setupUi creates the controls, TakeControls copies their pointers, and
  // BuildMenu makes the actions. ConnectHandlers and the picture calls further down use all of
  // these.
  TakeControls();
  BuildMenu();
  // Must hold a callable function at all times, since the timer and the menu call it without a
  // check.
  FCursorSource = [] { return QCursor::pos(); };

  const QColor light(255, 255, 255), dark(31, 95, 168);
  btnZoomIn->setIcon(ToolIcon(ToolPicture::Zoom, light));
  btnVideoSwitch->setIcon(ToolIcon(ToolPicture::Video, light, true));
  btnVideoSwitch->setCheckable(true);
  btnAudioSwitch->setIcon(ToolIcon(ToolPicture::Audio, light, true));
  btnCaptureVideo->setIcon(ToolIcon(ToolPicture::Capture, light));
  btnCloseVideo->setIcon(ToolIcon(ToolPicture::Close, light));
  btnGift1->setIcon(ToolIcon(ToolPicture::Gift, dark));
  btnGift2->setIcon(ToolIcon(ToolPicture::GiftList, dark));
  btnVideoRecvMenu->setIcon(ToolIcon(ToolPicture::Menu, dark));
  SetSkinElement(pnlVideoClient, QStringLiteral("panel_video_client"));
  SetSkinElement(pnlVideoTop, QStringLiteral("panel_video_top"));
  SetSkinElement(pnlVideoBottom, QStringLiteral("panel_video_bottom"));
  SetSkinElement(pnlSpectrum, QStringLiteral("gauge_spectrum"));

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kToolBarIntervalMs);

  // The empty panel: the idle picture, no name, nothing to press.
  ShowPicture(imgFlash, false);
  pnlSpectrum->hide();
  pnlVideoTop->hide();
  for (QToolButton* b : {btnZoomIn, btnVideoSwitch, btnAudioSwitch, btnCaptureVideo})
    b->setVisible(false);
  btnCloseVideo->setVisible(false);
  btnGift1->setEnabled(false);
  btnGift2->setEnabled(false);
  pnlVideoTop->raise();

  // This one is watched for its resizing, the other three for the mouse.
  pnlVideoClient->installEventFilter(this);
  pnlVideoBottom->installEventFilter(this);
  lblName->installEventFilter(this);
  avngn->installEventFilter(this);
  ConnectHandlers();
  if (gResDLL) LoadPictures(gResDLL);
  // Gives the parts their first places; later ones follow from the Resize events caught in
  // eventFilter.
  PlaceVideoParts();
}

// The child controls are destroyed only by the base class destructor, after this body, so avngn
// still exists here.
TframeAVShow::~TframeAVShow() { avngn->CloseStream(); }

// The copied pointers own nothing; the controls belong to the widget tree that setupUi built.
void TframeAVShow::TakeControls() {
  pnlVideoClient = ui->pnlVideoClient;
  avngn = ui->avngn;
  imgVideoBack = ui->imgVideoBack;
  imgFlash = ui->imgFlash;
  pnlSpectrum = ui->pnlSpectrum;
  pnlVideoTop = ui->pnlVideoTop;
  btnZoomIn = ui->btnZoomIn;
  btnVideoSwitch = ui->btnVideoSwitch;
  btnAudioSwitch = ui->btnAudioSwitch;
  btnCaptureVideo = ui->btnCaptureVideo;
  btnCloseVideo = ui->btnCloseVideo;
  pnlVideoBottom = ui->pnlVideoBottom;
  imgGif = ui->imgGif;
  lblName = ui->lblName;
  btnGift1 = ui->btnGift1;
  btnGift2 = ui->btnGift2;
  btnVideoRecvMenu = ui->btnVideoRecvMenu;
}

void TframeAVShow::BuildMenu() {
  popMenu = new QMenu(this);
  popMenu->setObjectName(QStringLiteral("popMenu"));
  auto add = [this](const char* name, const char* caption) {
    QAction* action = popMenu->addAction(Text(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  miSelectToChat = add("miSelectToChat", "选中聊天");
  miSelectToGift = add("miSelectToGift", "选中赠送");
  miCancelMic = add("miCancelMic", "取消主持");
  popMenu->addSeparator();
  miFindInUserList = add("miFindInUserList", "用户定位");
}

void TframeAVShow::ConnectHandlers() {
  connect(Timer1, &QTimer::timeout, this, &TframeAVShow::Timer1Timer);
  connect(btnZoomIn, &QToolButton::clicked, this, &TframeAVShow::btnZoomInClick);
  connect(btnVideoSwitch, &QToolButton::clicked, this, &TframeAVShow::btnVideoSwitchClick);
  connect(btnAudioSwitch, &QToolButton::clicked, this, &TframeAVShow::btnAudioSwitchClick);
  connect(btnCaptureVideo, &QToolButton::clicked, this, &TframeAVShow::btnCaptureVideoClick);
  connect(btnCloseVideo, &QToolButton::clicked, this, &TframeAVShow::btnCloseVideoClick);
  connect(btnGift1, &QToolButton::clicked, this, &TframeAVShow::btnGift1Click);
  connect(btnGift2, &QToolButton::clicked, this, &TframeAVShow::btnGift2Click);
  connect(btnVideoRecvMenu, &QToolButton::clicked, this, &TframeAVShow::btnVideoRecvMenuClick);
  // The four menu handlers read the fields when the action is triggered. They therefore name the
  // user shown at that moment, who may differ from the one shown when the menu opened.
  connect(miSelectToChat, &QAction::triggered, this,
          [this] { emit OnSelectUserToChat(FShownUserID, FShownNickName); });
  connect(miSelectToGift, &QAction::triggered, this,
          [this] { emit OnSelectUserToGift(FShownUserID, FShownNickName); });
  connect(miCancelMic, &QAction::triggered, this,
          [this] { emit OnCancelMic(FShownUserID, FShownNickName); });
  connect(miFindInUserList, &QAction::triggered, this,
          [this] { emit OnFindUserInUserList(FShownUserID, FShownNickName); });
  connect(avngn, &TAVEngine2::OnVideoOut, this, &TframeAVShow::avngnVideoOut);
  connect(avngn, &TAVEngine2::OnFFTOut, this,
          [this](QObject*, const int16_t* data, int32_t count) { avngnFFTOut(data, count); });
  connect(avngn, &TAVEngine2::OnClick, this, &TframeAVShow::SelectUserClick);
}

// A picture that can't be loaded leaves its label as it was, and each of the two is tried
// independently of the other.
void TframeAVShow::LoadPictures(TResDLL* resources) {
  if (!resources) return;
  const QString gif = QStringLiteral("GIF");
  TGifImage back, wait;
  if (resources->LoadGif(back, QStringLiteral("gifVideoBack"), gif)) {
    FBackGif = back.Data();
    SetPicture(imgVideoBack, FBackGif);
  }
  if (resources->LoadGif(wait, QStringLiteral("gifVideoWait"), gif)) {
    FWaitGif = wait.Data();
    SetPicture(imgFlash, FWaitGif);
  }
}

void TframeAVShow::SetPicture(QLabel* label, const QByteArray& data) {
  if (QMovie* old = label->movie()) {
    // The label lets go of the old movie before it is deleted, so it is never left pointing at a
    // dead one.
    label->setMovie(nullptr);
    delete old;
  }
  TGifImage gif;
  if (!gif.LoadFromData(data)) return;
  if (gif.IsAnimated()) {
    QMovie* movie = gif.CreateMovie(label);
    label->setMovie(movie);
    movie->start();
    // The pause has to follow start, which would set a paused movie running again. isHidden is
    // asked rather than isVisible: in the constructor the panel is not on screen yet, so isVisible
    // would be false even for the idle picture, and nothing would wake it later.
    movie->setPaused(label->isHidden());
  } else {
    label->setPixmap(QPixmap::fromImage(gif.Frame()));
  }
}

void TframeAVShow::SetAccount(const QString& account) {
  FAccount = account;
  // Account prefers the source to the fixed text, so an earlier source has to go for this text to
  // count.
  FAccountSource = nullptr;
}

void TframeAVShow::SetAccountSource(std::function<QString()> source) {
  FAccountSource = std::move(source);
}

QString TframeAVShow::Account() const { return FAccountSource ? FAccountSource() : FAccount; }

void TframeAVShow::SetCursorSource(std::function<QPoint()> source) {
  // An empty function brings back the real pointer, which keeps FCursorSource callable.
  FCursorSource = source ? std::move(source) : [] { return QCursor::pos(); };
}

// Can be called while another user is shown: the fields are overwritten and an open stream is
// closed first, so StopShow is not needed in between.
void TframeAVShow::StartShow(bool own, int userID, const QString& nickName, int micKind,
                             uint16_t role, uint16_t vipKind, const QString& address,
                             uint16_t port) {
  for (QToolButton* b : {btnZoomIn, btnVideoSwitch, btnAudioSwitch, btnCaptureVideo})
    b->setVisible(true);
  FShownUserID = userID;
  FShownNickName = nickName;
  FShownMicKind = micKind;
  // Makes first pictures still queued for the earlier show stale. If one was queued under number 4
  // and this makes it 5, FirstPicture drops it.
  ++FShowing;
  lblName->setText(nickName);
  lblName->setToolTip(nickName);
  Timer1->start();
  // The waiting picture stays until FirstPicture hides it.
  ShowPicture(imgFlash, true);
  ShowPicture(imgVideoBack, false);

  if (avngn->IsOpen()) avngn->CloseStream();
  // Both values and the ticket are set before OpenStream, after any former stream has been closed.
  avngn->SetValueA(kStreamValue);
  avngn->SetValueB(kStreamValue);
  avngn->SetTicket(FMediaTicket);
  avngn->OpenStream(address, port, kStreamConstant, own);
  // The own sound is not played back here: it would echo.
  FAudioOn = !own;
  FVideoOn = true;
  avngn->SetAudioOn(FAudioOn);
  // A checked switch means off, hence the negation. setChecked does not emit clicked, so the click
  // handlers don't run from here.
  btnAudioSwitch->setChecked(!FAudioOn);
  btnVideoSwitch->setChecked(false);

  btnGift1->setEnabled(true);
  btnGift2->setEnabled(true);
  const QString badge = BadgePictureFile(role, vipKind);
  if (QFileInfo::exists(badge)) {
    SetBadge(badge);
  } else {
    // Without this the former user's badge would stay beside the new name.
    ClearBadge();
  }
}

void TframeAVShow::RenameUser(const QString& nickName) {
  FShownNickName = nickName;
  lblName->setText(nickName);
  lblName->setToolTip(nickName);
}

// Leaves the capture counter, the floating state and the ticket as they are, so the same panel can
// show another user later.
void TframeAVShow::StopShow() {
  for (QToolButton* b : {btnZoomIn, btnVideoSwitch, btnAudioSwitch, btnCaptureVideo})
    b->setVisible(false);
  // From here on the timer, switch and menu handlers treat the panel as empty.
  FShownUserID = 0;
  FShownMicKind = mickind::kNone;
  // Also makes a queued first picture stale; otherwise it could take the idle picture away again
  // if a new show began before it ran.
  ++FShowing;
  Timer1->stop();
  avngn->CloseStream();
  FShownNickName.clear();
  lblName->clear();
  lblName->setToolTip(QString());
  ShowPicture(imgVideoBack, true);
  ShowPicture(imgFlash, false);
  pnlSpectrum->hide();
  // The stopped timer would no longer hide the toolbar.
  pnlVideoTop->hide();
  btnGift1->setEnabled(false);
  btnGift2->setEnabled(false);
  ClearBadge();
}

void TframeAVShow::SetBadge(const QString& file) {
  ClearBadge();
  QFile in(file);
  // The old badge is already gone, so a file that can't be opened or decoded leaves the place
  // empty.
  if (!in.open(QIODevice::ReadOnly)) return;
  TGifImage gif;
  if (!gif.LoadFromData(in.readAll())) return;
  if (gif.IsAnimated()) {
    FBadgeMovie = gif.CreateMovie(imgGif);
    imgGif->setMovie(FBadgeMovie);
    FBadgeMovie->start();
  } else {
    imgGif->setPixmap(QPixmap::fromImage(gif.Frame()));
  }
}

void TframeAVShow::ClearBadge() {
  // Detaches the movie from the label before it is deleted. Without a movie the pointer is null
  // and the delete does nothing.
  imgGif->clear();
  delete FBadgeMovie;
  FBadgeMovie = nullptr;
}

void TframeAVShow::MakeFloating() {
  FFloating = true;
  btnCloseVideo->setVisible(true);
}

QString TframeAVShow::CaptureFolder() const {
  return AppPath() + QStringLiteral("Users/") + Account() + QStringLiteral("/capture");
}

QString TframeAVShow::NextCaptureFile() {
  const QString folder = CaptureFolder();
  QDir().mkpath(folder);
  // The leading :: reaches the free function, which this member's name would otherwise hide. The
  // counter is shared by all users of the panel: after 001 for user 12, user 34 starts at 002.
  return ::NextCaptureFile(folder, FShownUserID, FCaptureCount);
}

// Looks at the pointer's position instead of waiting for enter and leave events, so the toolbar
// can lag by up to one timer interval.
void TframeAVShow::Timer1Timer() {
  if (FShownUserID == 0) return;
  const QPoint at = FCursorSource();
  const QPoint origin = mapToGlobal(QPoint(0, 0));
  // The edges count as outside. A panel of 320 x 240 at (100, 50) takes x from 101 to 419 and y
  // from 51 to 289.
  const bool inside = at.x() > origin.x() && at.x() < origin.x() + width() && at.y() > origin.y() &&
                      at.y() < origin.y() + height();
  if (inside) {
    pnlVideoTop->setGeometry(avngn->x(), avngn->y(), avngn->width(), kToolBarHeight);
    pnlVideoTop->show();
    pnlVideoTop->raise();
  } else {
    pnlVideoTop->hide();
  }
}

void TframeAVShow::btnZoomInClick() { avngn->ZoomIn(); }

void TframeAVShow::btnVideoSwitchClick() {
  if (FShownUserID == 0) {
    // The click has already flipped the checkable button, so on an empty panel it is flipped back.
    btnVideoSwitch->setChecked(!btnVideoSwitch->isChecked());
    return;
  }
  FVideoOn = !FVideoOn;
  avngn->SetVideoOn(FVideoOn);
  btnVideoSwitch->setChecked(!FVideoOn);
  // The idle picture covers the video while it is switched off.
  ShowPicture(imgVideoBack, !FVideoOn);
  pnlSpectrum->ResetBackground();
}

void TframeAVShow::btnAudioSwitchClick() {
  if (FShownUserID == 0) {
    btnAudioSwitch->setChecked(!btnAudioSwitch->isChecked());
    return;
  }
  FAudioOn = !FAudioOn;
  avngn->SetAudioOn(FAudioOn);
  btnAudioSwitch->setChecked(!FAudioOn);
  // The bars would otherwise stand still at their last height; avngnFFTOut shows them again with
  // the next block that is not silent.
  pnlSpectrum->hide();
}

void TframeAVShow::btnCaptureVideoClick() {
  const QString path = NextCaptureFile();
  // Only a result of 1 is announced. After any other result no signal goes out, yet the number
  // stays used.
  if (avngn->SaveSnapshot(path) == 1) emit OnCaptureVideo(path);
}

void TframeAVShow::btnCloseVideoClick() {
  if (!FFloating) return;
  // The owner may free the panel in answer: the event goes out from the
  // event loop, not from inside the button's own click.
  QMetaObject::invokeMethod(this, &TframeAVShow::CloseVideoAfterEvent, Qt::QueuedConnection);
}

void TframeAVShow::CloseVideoAfterEvent() {
  // The handler may destroy the panel during the emit. The guarded pointer then becomes null, and
  // no member may be touched any more.
  const QPointer<TframeAVShow> self(this);
  emit OnCloseVideo(FShownUserID);
  if (!self) return;
  // An owner that has called StopShow leaves the ID at 0, and the panel is not freed here. If the
  // owner has already called deleteLater, a second call does no harm.
  if (self->FShownUserID != 0) {
    self->StopShow();
    self->deleteLater();
  }
}

// No check for an empty panel: StartShow and StopShow enable and disable the button.
void TframeAVShow::btnGift1Click() { emit OnGiveGift(FShownUserID); }

void TframeAVShow::btnGift2Click() {
  // The point is the button's lower right corner, in screen coordinates.
  emit OnSelectGift(btnGift2->mapToGlobal(QPoint(btnGift2->width(), btnGift2->height())));
}

void TframeAVShow::btnVideoRecvMenuClick() {
  if (FShownUserID == 0) return;
  // Ending the hosting is for the public microphone only; a panel of
  // another kind never offers it again.
  if (FShownMicKind != mickind::kPublic) miCancelMic->setVisible(false);
  // popup returns at once, so the panel goes on working while the menu is open.
  popMenu->popup(FCursorSource());
}

void TframeAVShow::SelectUserClick() {
  const int id = FShownUserID;
  // Copies, because a handler of the first signal may start or stop a show; the other two signals
  // must still name the user who was clicked.
  const QString nick = FShownNickName;
  emit OnSelectUserToChat(id, nick);
  emit OnSelectUserToGift(id, nick);
  emit OnFindUserInUserList(id, nick);
}

void TframeAVShow::avngnVideoOut() {
  // The rest runs once the control's event has returned.
  const unsigned showing = FShowing;
  QMetaObject::invokeMethod(
      this, [this, showing] { FirstPicture(showing); }, Qt::QueuedConnection);
}

void TframeAVShow::FirstPicture(unsigned showing) {
  if (showing != FShowing || FShownUserID == 0) return;
  ShowPicture(imgVideoBack, false);
  ShowPicture(imgFlash, false);
  // Puts the bars in the lower left corner of the video: with a video 240 high at y 0 and bars 40
  // high, y is 240 - 2 - 40 = 198.
  pnlSpectrum->move(avngn->x() + kSpectrumMargin,
                    avngn->y() + avngn->height() - kSpectrumMargin - pnlSpectrum->height());
  pnlSpectrum->raise();
  // Raised last, so the toolbar stays above the bars where they overlap.
  pnlVideoTop->raise();
}

void TframeAVShow::avngnFFTOut(const int16_t* data, int32_t count) {
  if (!data || count <= 0) return;
  // A silent block neither shows nor hides the bars and does not redraw them.
  if (std::all_of(data, data + count, [](int16_t v) { return v == 0; })) return;
  pnlSpectrum->show();
  pnlSpectrum->ShowSpectrum(data, count);
}

void TframeAVShow::PlaceVideoParts() {
  const QRect area = pnlVideoClient->rect();
  avngn->setGeometry(area);
  imgVideoBack->setGeometry(avngn->geometry());
  imgFlash->setGeometry(avngn->geometry());
  pnlSpectrum->move(avngn->x() + kSpectrumMargin,
                    avngn->y() + avngn->height() - kSpectrumMargin - pnlSpectrum->height());
  // A hidden toolbar needs no placing, because Timer1Timer sets its geometry each time before
  // showing it.
  if (pnlVideoTop->isVisible())
    pnlVideoTop->setGeometry(avngn->x(), avngn->y(), avngn->width(), kToolBarHeight);
}

bool TframeAVShow::StartsMove(QWidget* part, const QMouseEvent* event) const {
  // button is the one just pressed and buttons are all those held, so a left press with another
  // button down starts nothing.
  if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton) return false;
  if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return false;
  const QPoint at = event->position().toPoint();
  // The position is relative to part, so each part has its own band: y 19 starts a move, y 20 does
  // not.
  return at.x() >= 0 && at.x() < part->width() && at.y() >= 0 && at.y() < kMoveBandPx;
}

void TframeAVShow::StartMoving(const QPoint& globalPos) {
  FMoving = false;
  // When the system takes over the move, FMoving stays false and FollowMouse ignores the events
  // that still arrive.
  if (isWindow() && windowHandle() && windowHandle()->startSystemMove()) return;
  // A panel inside the room window, or a platform without system moves:
  // the panel (or its window) follows the mouse until the button is up.
  FMoving = true;
  FMoveStart = globalPos;
  FMoveOrigin = pos();
}

// True means the event is used up and must go no further. Callers pass mouse events only, as the
// cast relies on it.
bool TframeAVShow::FollowMouse(QEvent* event) {
  if (!FMoving) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (event->type() == QEvent::MouseMove) {
    // Adds the pointer's way since the press to the old position: from (300, 200), with the press
    // at (350, 210) and the pointer now at (360, 230), the panel goes to (310, 220). Only the
    // difference of screen points counts, so it works for a child panel and for a window.
    move(FMoveOrigin + mouse->globalPosition().toPoint() - FMoveStart);
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    FMoving = false;
    // A release after the panel moved is the end of the move, not a click.
    return pos() != FMoveOrigin;
  }
  return false;
}

void TframeAVShow::mousePressEvent(QMouseEvent* event) {
  if (FFloating && StartsMove(this, event)) {
    StartMoving(event->globalPosition().toPoint());
    return;
  }
  QWidget::mousePressEvent(event);
}

void TframeAVShow::mouseMoveEvent(QMouseEvent* event) {
  if (!FollowMouse(event)) QWidget::mouseMoveEvent(event);
}

void TframeAVShow::mouseReleaseEvent(QMouseEvent* event) {
  if (!FollowMouse(event)) QWidget::mouseReleaseEvent(event);
}

bool TframeAVShow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == pnlVideoClient) PlaceVideoParts();
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      auto* part = static_cast<QWidget*>(watched);
      if (watched == avngn) {
        // The video of a private microphone panel moves it as a whole.
        if (FShownMicKind > mickind::kPublic && mouse->button() == Qt::LeftButton)
          StartMoving(mouse->globalPosition().toPoint());
      } else if ((watched == pnlVideoBottom || watched == lblName) && FFloating &&
                 StartsMove(part, mouse)) {
        StartMoving(mouse->globalPosition().toPoint());
        // Keeps the press from travelling on to the panel's own mousePressEvent; a press on the
        // name is let through.
        if (watched == pnlVideoBottom) return true;
      }
      break;
    }
    case QEvent::MouseMove:
      // No move starts from pnlVideoClient, so its mouse events are left alone.
      if (watched != pnlVideoClient && FollowMouse(event)) return true;
      break;
    case QEvent::MouseButtonRelease:
      // Comes before the click test: a release that ends a real move is used up here, while one
      // after a press without movement goes on and counts as a click on the name.
      if (watched != pnlVideoClient && FollowMouse(event)) return true;
      if (watched == lblName) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            lblName->rect().contains(mouse->position().toPoint()))
          SelectUserClick();
      }
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}
