/*
 * Runs the shared picker window: it builds a tab for each group, sorts the faces into them, places
 * the window on the screen and hands a pick to the current callback. The constructor does the
 * whole loading and lets events run in between; the grids are laid out after the last face is in.
 * Closing only hides the window, so the next ShowAt reuses the loaded tabs.
 */
#include "chat/frmemotion.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QThread>

#include "app/gdorvane.h"
#include "chat/emotionmanager.h"
#include "chat/frameemotion.h"
#include "ui_frmemotion.h"

namespace {

const QColor kBorderColour = ColorFromTColor(16744448);  // $FF8000
// While the faces load, the window stays responsive: every few faces the
// loader rests a moment and lets pending events run.
constexpr int kFacesBetweenRests = 3;
constexpr unsigned long kRestMs = 1;

// The QPointer turns null when the picker is destroyed, so Shared then makes a new one and
// Existing returns nullptr.
QPointer<TfrmEmotion>& SharedPicker() {
  static QPointer<TfrmEmotion> picker;
  return picker;
}

}  // namespace

TfrmEmotion::TfrmEmotion(TEmotionManager& catalogue, const QString& folder, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmEmotion>()),
      FFolder(folder) {
  ui->setupUi(this);
  lblLoading = ui->lblLoading;
  pgTab = ui->pgTab;
  // The form's size is fixed before the first show, as ShowAt reckons with width() and height()
  // before it calls show.
  setFixedSize(size());
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  pgTab->hide();
  Build(catalogue);
}

TfrmEmotion::~TfrmEmotion() = default;

// The arguments count only for the call that makes the picker. It has no parent, so no other
// object deletes it.
TfrmEmotion* TfrmEmotion::Shared(TEmotionManager& catalogue, const QString& folder) {
  if (!SharedPicker()) SharedPicker() = new TfrmEmotion(catalogue, folder);
  return SharedPicker();
}

TfrmEmotion* TfrmEmotion::Existing() { return SharedPicker(); }

void TfrmEmotion::Build(TEmotionManager& catalogue) {
  if (!catalogue.Loaded()) catalogue.LoadFaces(FFolder);
  for (int i = 0; i < catalogue.Tabs().size(); ++i) {
    auto* frame = new TframeEmotion(FFolder);
    frame->setObjectName(QStringLiteral("FframeEmotion%1").arg(i));
    connect(frame, &TframeEmotion::OnPick, this, &TfrmEmotion::FramePicked);
    connect(frame->btnClose, &QPushButton::clicked, this, &QWidget::close);
    // addTab makes the tab widget the frame's parent and owner; FFrames keeps plain pointers in
    // the order of the tabs, so tab number 1 is FFrames[0].
    pgTab->addTab(frame, catalogue.Tabs()[i].TabName);
    FFrames.append(frame);
  }
  const QList<TFaceItem>& faces = catalogue.Faces();
  for (int i = 0; i < faces.size(); ++i) {
    // A face names its tab by position; one that names no tab is left out.
    const int tab = faces[i].TabNumber() - 1;
    if (tab >= 0 && tab < FFrames.size()) FFrames[tab]->AddFace(faces[i]);
    // With 10 faces it rests at 0, 3, 6 and 9, left-out faces included. Whatever runs in
    // processEvents must leave this picker alive, as the loop goes on using it.
    if (i % kFacesBetweenRests == 0) {
      QThread::msleep(kRestMs);
      QCoreApplication::processEvents();
    }
  }
  FBuilt = true;
  // isHidden tells whether pgTab itself was hidden, as the constructor did; isVisible would also
  // be false just because the window is not shown yet.
  if (pgTab->isHidden()) {
    lblLoading->hide();
    pgTab->show();
    for (TframeEmotion* frame : FFrames) frame->BuildGrid();
  }
}

void TfrmEmotion::ShowAt(QPoint point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  // A point on no screen uses the primary one, and without that a square of 32768 pixels stands
  // in.
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
  int left = point.x();
  int top = point.y();
  // QRect::right() is the last column inside, hence the + 1. On a screen from 0 to 1919, a picker
  // 480 wide asked for at 1500 would end at 1980, past 1920, so it moves to 1020.
  if (left + width() > area.right() + 1) left -= width();
  if (top + height() > area.bottom() + 1) top -= height();
  move(left, top);
  if (FBuilt) {
    lblLoading->hide();
    pgTab->show();
    for (TframeEmotion* frame : FFrames) frame->BuildGrid();
  }
  show();
  raise();
  activateWindow();
}

// The callback runs from a local copy, so it may call SetOnPick without destroying the function
// being run.
void TfrmEmotion::FramePicked(const QString& fp, const QString& nType) {
  // The callback may open another window: the picker is out of the way first.
  const TOnPick onPick = FOnPick;
  close();
  if (onPick) onPick(fp, nType);
}

bool TfrmEmotion::event(QEvent* event) {
  // Hiding the window can deactivate it as well; the isVisible test keeps that from closing it a
  // second time.
  if (event->type() == QEvent::WindowDeactivate && isVisible()) close();
  return QWidget::event(event);
}

void TfrmEmotion::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(kBorderColour);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Every way of closing ends here, so no animation plays on in a hidden window and the next hover
// starts afresh.
void TfrmEmotion::hideEvent(QHideEvent* event) {
  for (TframeEmotion* frame : FFrames) frame->HidePreview();
  QWidget::hideEvent(event);
}
