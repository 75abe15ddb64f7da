/*
 * Lets the user pick one of up to four quick gifts and a quantity, and writes the choice into the
 * shared gift catalogue. Each showing runs Collect, which fills the places once the catalogue is
 * ready and then leaves them alone; btnOKClick reads the checked place and the count. The window
 * closes itself when it loses activation. One instance can be registered through SetProgram, and
 * its destructor clears that pointer.
 */
#include "gifts/frmsimplegift.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "gifts/giftinfomanager.h"
#include "gifts/giftinputs.h"
#include "gifts/giftquantity.h"
#include "ui_frmsimplegift.h"

namespace {
// Read and written on the GUI thread only.
TfrmSimpleGift* gProgramWindow = nullptr;
}  // namespace

TfrmSimpleGift::TfrmSimpleGift(TGiftInfoManager& gifts, const QString& pictureFolder,
                               QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui::TfrmSimpleGift>()),
      FGifts(gifts),
      FPictureFolder(pictureFolder) {
  ui->setupUi(this);
  setFixedSize(size());
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#frmSimpleGift { background-color: rgb(238, 248, 252); }"));
  imgGift = {ui->imgGift1, ui->imgGift2, ui->imgGift3, ui->imgGift4};
  rbGift = {ui->rbGift1, ui->rbGift2, ui->rbGift3, ui->rbGift4};
  cbbCount = ui->cbbCount;
  btnOK = ui->btnOK;
  btnClose = ui->btnClose;
  cbbCount->addItems(kFormQuantityEntries);
  cbbCount->setCurrentText(kFormQuantityEntries.first());
  TDigitKeyFilter::Install(cbbCount);
  for (QLabel* picture : imgGift) picture->installEventFilter(this);
  connect(btnOK, &QPushButton::clicked, this, &TfrmSimpleGift::btnOKClick);
  connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
}

TfrmSimpleGift::~TfrmSimpleGift() {
  // Another instance going away must not unset the registered one.
  if (gProgramWindow == this) gProgramWindow = nullptr;
}

TfrmSimpleGift* TfrmSimpleGift::Program() { return gProgramWindow; }

void TfrmSimpleGift::SetProgram(TfrmSimpleGift* window) { gProgramWindow = window; }

void TfrmSimpleGift::ShowAt(const QPoint& screenPoint) {
  move(screenPoint);
  show();
  raise();
  activateWindow();
}

void TfrmSimpleGift::Collect() {
  // A catalogue still loading is not read; the next showing collects.
  if (FCollected || !FGifts.IsReady()) return;
  // Set even when no quick gift is found, so a catalogue that changes later does not alter the
  // places of this window.
  FCollected = true;
  int place = 0;
  for (int i = 0; i < FGifts.Count() && place < kPlaces; ++i) {
    // With quick gifts at indexes 2 and 5 only, places 0 and 1 get their IDs and places 2 and 3
    // stay 0.
    if (FGifts.At(i).IsSimple) FPlaceGifts[static_cast<size_t>(place++)] = FGifts.At(i).GiftID;
  }
  for (int i = 0; i < kPlaces; ++i) {
    const int id = FPlaceGifts[static_cast<size_t>(i)];
    const QPixmap picture =
        id == 0 ? QPixmap()
                : QPixmap(FPictureFolder + QString::number(id) + QStringLiteral(".bmp"));
    imgGift[static_cast<size_t>(i)]->setPixmap(picture);
    // An empty place offers nothing to choose.
    rbGift[static_cast<size_t>(i)]->setEnabled(id != 0);
  }
}

void TfrmSimpleGift::btnOKClick() {
  // Place 0 counts as chosen when no button is checked.
  size_t chosen = 0;
  for (size_t i = 0; i < rbGift.size(); ++i) {
    if (rbGift[i]->isChecked()) chosen = i;
  }
  FGifts.SetCurrentCount(NumberOr(cbbCount->currentText(), 1));
  // For an empty place the catalogue keeps its former gift, though the count above is already
  // stored.
  if (FPlaceGifts[chosen] != 0) FGifts.SetCurrentGiftID(FPlaceGifts[chosen]);
  close();
}

void TfrmSimpleGift::showEvent(QShowEvent* event) {
  Collect();
  QWidget::showEvent(event);
}

void TfrmSimpleGift::changeEvent(QEvent* event) {
  // The event also comes when the window gains activation, hence the isActiveWindow test.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) close();
  QWidget::changeEvent(event);
}

bool TfrmSimpleGift::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    for (size_t i = 0; i < imgGift.size(); ++i) {
      // A press on a picture checks its button; the disabled button of an empty place stays
      // unchecked.
      if (watched == imgGift[i] && rbGift[i]->isEnabled()) rbGift[i]->setChecked(true);
    }
  }
  return QWidget::eventFilter(watched, event);
}
