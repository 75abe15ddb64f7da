/*
 * Shows a picture list page by page in a grid and reports the index of the picture clicked. FGrid
 * does the cell arithmetic, while this class paints onto pbImgs and handles its mouse events
 * through an event filter. Hovering sets FHovered, and a left press refreshes it before Pick
 * copies it to FSelectedFace. FHovered counts through the whole list, not the page, so it can be
 * compared directly with the list's count.
 */
#include "chat/frmselectface.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "app/gdorvane.h"
#include "app/imagelist.h"
#include "ui_frmselectface.h"

namespace {

// TColor keeps blue in the high byte, so $FF8000 is a light blue, not orange.
const QColor kHoverColour = ColorFromTColor(16744448);  // $FF8000
const QColor kGridColour = Qt::red;

}  // namespace

TfrmSelectFace::TfrmSelectFace(const TImageList& faces, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmSelectFace>()),
      FFaces(faces) {
  ui->setupUi(this);
  pbImgs = ui->pbImgs;
  btnPrior = ui->btnPrior;
  btnNext = ui->btnNext;
  lblPages = ui->lblPages;
  btnClose = ui->btnClose;
  setFixedSize(size());
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  pbImgs->installEventFilter(this);
  connect(btnPrior, &QPushButton::clicked, this, &TfrmSelectFace::btnPriorClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmSelectFace::btnNextClick);
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
  FGrid.SetCount(FFaces.Count());
  ShowPage();
}

TfrmSelectFace::~TfrmSelectFace() = default;

void TfrmSelectFace::ShowAt(int x, int y) {
  // The list may have been filled since the picker was made.
  if (FGrid.Count() != FFaces.Count()) {
    FGrid.SetCount(FFaces.Count());
    ShowPage();
  }
  FHovered = -1;
  move(x, y);
  show();
  raise();
  activateWindow();
}

void TfrmSelectFace::btnPriorClick() {
  FGrid.Prior();
  ShowPage();
}

void TfrmSelectFace::btnNextClick() {
  FGrid.Next();
  ShowPage();
}

void TfrmSelectFace::ShowPage() {
  lblPages->setText(QStringLiteral("%1/%2").arg(FGrid.Page() + 1).arg(FGrid.Pages()));
  btnPrior->setEnabled(FGrid.CanGoBack());
  btnNext->setEnabled(FGrid.CanGoOn());
  pbImgs->update();
}

bool TfrmSelectFace::eventFilter(QObject* watched, QEvent* event) {
  if (watched != pbImgs) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Paint:
      PaintGrid();
      // Painting on pbImgs from here works because the filter runs within its paint event;
      // returning true keeps the widget from handling that event itself.
      return true;
    case QEvent::MouseMove:
      Hover(static_cast<QMouseEvent*>(event)->position().toPoint());
      return true;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Brings FHovered up to the pressed point, even if no move event came before.
        Hover(static_cast<QMouseEvent*>(event)->position().toPoint());
        Pick();
      }
      return true;
    case QEvent::Leave:
      Hover(QPoint(-1, -1));
      return false;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

bool TfrmSelectFace::event(QEvent* event) {
  // A click elsewhere ends the choice.
  if (event->type() == QEvent::WindowDeactivate && isVisible()) close();
  return QWidget::event(event);
}

void TfrmSelectFace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(kHoverColour);
  // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the -1.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TfrmSelectFace::PaintGrid() {
  QPainter painter(pbImgs);
  // With 50 cells a page and 120 pictures, page index 2 gives first = 100 and last = min(120, 150)
  // = 120.
  const int first = FGrid.Page() * FGrid.PerPage();
  const int last = qMin(FFaces.Count(), first + FGrid.PerPage());
  for (int n = first; n < last; ++n) {
    const QRect cell = FGrid.CellRect(n);
    // The offset leaves the cell's top and left pixel to the grid line, so a 40-pixel picture fits
    // a 41-pixel cell.
    painter.drawImage(cell.topLeft() + QPoint(1, 1), FFaces.Image(n));
  }
  const int size = FGrid.CellSize();
  painter.setPen(kGridColour);
  for (int x = 0; x <= FGrid.Width(); x += size) painter.drawLine(x, 0, x, FGrid.Height());
  for (int y = 0; y <= FGrid.Height(); y += size) painter.drawLine(0, y, FGrid.Width(), y);
  if (FHovered >= 0) {
    painter.setPen(kHoverColour);
    painter.drawRect(FGrid.CellRect(FHovered).adjusted(0, 0, -1, -1));
  }
}

void TfrmSelectFace::Hover(QPoint point) {
  const int hovered = FGrid.IndexAt(point);
  if (hovered == FHovered) return;
  FHovered = hovered;
  pbImgs->update();
}

void TfrmSelectFace::Pick() {
  // An empty cell names no picture: nothing is chosen there.
  if (FHovered < 0 || FHovered >= FFaces.Count()) return;
  // Stored before the signal, so that a receiver can read SelectedFace().
  FSelectedFace = FHovered;
  close();
  emit OnFaceChosen();
}
