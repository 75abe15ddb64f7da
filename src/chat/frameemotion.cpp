/*
 * Draws one tab of faces as a paged grid and turns the mouse events on it into a hover frame, an
 * animated preview, a name hint and a pick. AddFace fills the image list and FFaces side by side,
 * so one index serves both; BuildGrid has to follow the last AddFace, since it gives the grid its
 * count. After that the event filter on pbImgs drives the tab: a move sets FHovered, UpdatePreview
 * brings FPreviewed after it, and a left press picks when the two agree.
 */
#include "chat/frameemotion.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

#include "app/cursormargin.h"
#include "app/gdorvane.h"
#include "ui_frameemotion.h"

namespace {

const QColor kHoverColour = ColorFromTColor(16744448);  // $FF8000
const QColor kGridColour = ColorFromTColor(13816530);   // $D2D2D2
// The preview moves away from the mouse: to the grid's right end for the
// first columns, to its left end for the last ones.
constexpr int kPreviewRightBelow = 4;
// Column values from 4 to 10 pass neither test in UpdatePreview, so the preview then stays where
// it was last put.
constexpr int kPreviewLeftAbove = 10;
// The 24 pixels of a picture and 3 on either side make up the 30 of kCellSize.
constexpr int kPictureInset = 3;

}  // namespace

TframeEmotion::TframeEmotion(const QString& folder, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TframeEmotion>()), FFolder(folder) {
  ui->setupUi(this);
  pbImgs = ui->pbImgs;
  btnPrior = ui->btnPrior;
  btnNext = ui->btnNext;
  lblPages = ui->lblPages;
  btnClose = ui->btnClose;
  pnlPreview = ui->pnlPreview;
  imgPreview = ui->imgPreview;
  pnlPreview->setFrameShape(QFrame::Box);
  QPalette border = pnlPreview->palette();
  border.setColor(QPalette::WindowText, kHoverColour);
  border.setColor(QPalette::Window, Qt::white);
  pnlPreview->setPalette(border);
  pnlPreview->setAutoFillBackground(true);
  pnlPreview->hide();
  // The preview lies over the grid: the mouse keeps reaching the cells below.
  pnlPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
  FMovie = new QMovie(this);
  imgPreview->setMovie(FMovie);
  pbImgs->installEventFilter(this);
  connect(btnPrior, &QPushButton::clicked, this, &TframeEmotion::btnPriorClick);
  connect(btnNext, &QPushButton::clicked, this, &TframeEmotion::btnNextClick);
  ShowPage();
}

TframeEmotion::~TframeEmotion() = default;

// The checks come before either list is touched, because ilLstEmotion and FFaces must keep the
// same length: PaintGrid draws picture n where UpdatePreview names face n. An empty FP leaves only
// the folder path, which is no file, so such a face is dropped too.
void TframeEmotion::AddFace(const TFaceItem& face) {
  const QString file = FFolder + face.FP;
  if (!QFileInfo(file).isFile()) return;
  QImageReader reader(file, "gif");
  const QImage first = reader.read();
  if (first.isNull()) return;
  const QImage cell =
      first.convertToFormat(QImage::Format_ARGB32)
          .scaled(kPictureSize, kPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  ilLstEmotion.AddMasked(cell, cell.pixel(0, 0));
  FFaces.append(face);
}

// Runs again whenever the picker opens. Clearing FHovered keeps the cell of the last visit from
// being framed, and Pick refuses a click until a new move has set it.
void TframeEmotion::BuildGrid() {
  FGrid.SetCount(ilLstEmotion.Count());
  FHovered = -1;
  ShowPage();
}

void TframeEmotion::btnPriorClick() {
  FGrid.Prior();
  ShowPage();
}

void TframeEmotion::btnNextClick() {
  FGrid.Next();
  ShowPage();
}

// Page counts from 0, so the first page of three reads 1/3. update only queues the repaint;
// PaintGrid draws the page when the paint event comes through the filter.
void TframeEmotion::ShowPage() {
  lblPages->setText(QStringLiteral("%1/%2").arg(FGrid.Page() + 1).arg(FGrid.Pages()));
  btnPrior->setEnabled(FGrid.CanGoBack());
  btnNext->setEnabled(FGrid.CanGoOn());
  pbImgs->update();
}

// Resetting FPreviewed matters as much as hiding the panel: UpdatePreview returns early for the
// face already previewed, so without the reset the same cell would bring up no preview on the next
// visit.
void TframeEmotion::HidePreview() {
  FPreviewed = -1;
  FMovie->stop();
  pnlPreview->hide();
  FHintText.clear();
  QToolTip::hideText();
}

bool TframeEmotion::eventFilter(QObject* watched, QEvent* event) {
  if (watched != pbImgs) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    // Returning true stops the event here, so pbImgs does not run its own painting after the grid
    // is drawn.
    case QEvent::Paint:
      PaintGrid();
      return true;
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      Hover(mouse->position().toPoint(), mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Pick();
      return true;
    case QEvent::Leave:
      FHintText.clear();
      QToolTip::hideText();
      // The widget still gets its own Leave handling, unlike the events above that end here.
      return false;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TframeEmotion::PaintGrid() {
  QPainter painter(pbImgs);
  // With 90 faces a page and 100 in all, the second page (Page 1) draws 90 to 99; qMin ends a
  // short page at the last picture.
  const int first = FGrid.Page() * FGrid.PerPage();
  const int last = qMin(ilLstEmotion.Count(), first + FGrid.PerPage());
  for (int n = first; n < last; ++n) {
    painter.drawImage(FGrid.CellRect(n).topLeft() + QPoint(kPictureInset, kPictureInset),
                      ilLstEmotion.Image(n));
  }
  painter.setPen(kGridColour);
  for (int x = 0; x <= FGrid.Width(); x += kCellSize) painter.drawLine(x, 0, x, FGrid.Height());
  for (int y = 0; y <= FGrid.Height(); y += kCellSize) painter.drawLine(0, y, FGrid.Width(), y);
  if (FHovered >= 0) {
    painter.setPen(kHoverColour);
    // A one pixel outline covers one pixel more than the rectangle's width and height, so the -1
    // keeps it inside: a 30 pixel cell gets its edges at 0 and 29.
    painter.drawRect(FGrid.CellRect(FHovered).adjusted(0, 0, -1, -1));
  }
}

void TframeEmotion::Hover(QPoint point, QPoint globalPoint) {
  const int hovered = FGrid.IndexAt(point);
  if (hovered != FHovered) {
    FHovered = hovered;
    pbImgs->update();
  }
  UpdatePreview(globalPoint);
}

void TframeEmotion::UpdatePreview(QPoint globalPoint) {
  // Covers both a point on no cell and an index with no face behind it, so the FFaces access below
  // stays in range.
  if (FHovered < 0 || FHovered >= FFaces.size()) {
    HidePreview();
    return;
  }
  if (FHovered == FPreviewed) return;
  const int column = FGrid.ColumnOf(FHovered);
  if (column < kPreviewRightBelow) {
    pnlPreview->move(pbImgs->x() + pbImgs->width() - pnlPreview->width(), pbImgs->y());
  } else if (column > kPreviewLeftAbove) {
    pnlPreview->move(pbImgs->pos());
  }
  const TFaceItem& face = FFaces[FHovered];
  // One movie object serves the whole tab, so the running animation stops before the file is
  // exchanged.
  FMovie->stop();
  FMovie->setFileName(FFolder + face.FP);
  FMovie->start();
  pnlPreview->show();
  pnlPreview->raise();
  FPreviewed = FHovered;
  FHintText = face.FN;
  if (FHintText.isEmpty()) {
    QToolTip::hideText();
  } else {
    // The hint's own font, whatever the application's hints use.
    QToolTip::showText(globalPoint + QPoint(0, CursorHeightMargin()),
                       QStringLiteral("<span style=\"font-family:'宋体'; font-size:9pt\">%1</span>")
                           .arg(FHintText.toHtmlEscaped()),
                       pbImgs);
  }
}

void TframeEmotion::Pick() {
  if (FPreviewed < 0 || FPreviewed != FHovered) return;
  // A copy, because a receiver that closes the picker resets FPreviewed through HidePreview while
  // the signal is still being delivered.
  const TFaceItem face = FFaces[FPreviewed];
  emit OnPick(face.FP, face.nType);
}
