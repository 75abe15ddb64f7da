/*
 * Sizes, centres and shows a one-shot box that ends at the first mouse press or deactivation.
 * Presses reach it by two paths: event() sees those on the bare window, eventFilter() those on the
 * three labels. It must live on the heap, since closing deletes it.
 */
#include "room/frmabout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "ui_frmabout.h"

namespace {
constexpr int kTitleGap = 20;
}  // namespace

TfrmAbout::TfrmAbout()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), ui(std::make_unique<Ui::TfrmAbout>()) {
  ui->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(size());
  QPalette back = palette();
  // A TColor holds red in its lowest byte: 16706762 is 0xFEECCA, which gives red 202, green 236
  // and blue 254.
  const quint32 c = BackColor;
  back.setColor(QPalette::Window, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  setPalette(back);
  setAutoFillBackground(true);
  for (QLabel* label : {ui->lblTitle, ui->lblRights, ui->lblRights2}) {
    label->installEventFilter(this);
  }
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::PlaceLabels() {
  for (QLabel* label : {ui->lblTitle, ui->lblRights, ui->lblRights2}) label->adjustSize();
  // Title and rights are centred as one pair. In a window 400 wide with labels of 100 and 80, pair
  // is 200, left is 100 and the rights label starts at 220.
  const int pair = ui->lblTitle->width() + kTitleGap + ui->lblRights->width();
  const int left = (width() - pair) / 2;
  ui->lblTitle->move(left, ui->lblTitle->y());
  ui->lblRights->move(left + ui->lblTitle->width() + kTitleGap, ui->lblRights->y());
  ui->lblRights2->move((width() - ui->lblRights2->width()) / 2, ui->lblRights2->y());
}

void TfrmAbout::ShowAbout() {
  PlaceLabels();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  show();
  activateWindow();
}

bool TfrmAbout::event(QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::WindowDeactivate) {
    close();
    return true;
  }
  return QWidget::event(event);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    close();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
