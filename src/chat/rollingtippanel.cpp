/*
 * Draws a text document at a moving horizontal offset. SetTip cleans and loads the text and puts
 * the offset at the right edge; from then on each timer tick runs Step, which moves the offset and
 * asks for a repaint. The timer runs from the show event to the hide event, and the offset is kept
 * in between, so a strip shown again goes on where it stopped.
 */
#include "chat/rollingtippanel.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextOption>

#include "common/apppath.h"
#include "common/htmlsanitizer.h"

namespace {

// The strip's page: no margin, 10 pt 宋体, black on white, one line.
QFont TipFont() {
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(10);
  return font;
}

}  // namespace

TRollingTipPanel::TRollingTipPanel(QWidget* parent)
    : QWidget(parent), FDocument(std::make_unique<QTextDocument>()) {
  resize(200, 50);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setFocusPolicy(Qt::ClickFocus);
  // Qt does not clear the background of an opaque widget, so paintEvent has to fill the whole
  // strip itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FDocument->setDocumentMargin(0);
  FDocument->setDefaultFont(TipFont());
  QTextOption option = FDocument->defaultTextOption();
  // Without wrapping, the ideal width is that of the whole line, which TipWidth relies on.
  option.setWrapMode(QTextOption::NoWrap);
  FDocument->setDefaultTextOption(option);
  FDocument->setDefaultStyleSheet(QStringLiteral("body { color: #000000; }"));
  FTimer.setInterval(kStepMs);
  connect(&FTimer, &QTimer::timeout, this, &TRollingTipPanel::Step);
  FOffset = width();
}

TRollingTipPanel::~TRollingTipPanel() = default;

void TRollingTipPanel::SetTip(const QString& html) {
  FTip = THtmlSanitizer(AppPath()).Clean(html);
  FDocument->setHtml(FTip);
  FOffset = width();
  update();
}

QString TRollingTipPanel::TipText() const { return FDocument->toPlainText(); }

// Rounded up, so that a last fraction of a pixel has also left before the tip starts again.
int TRollingTipPanel::TipWidth() const { return qCeil(FDocument->idealWidth()); }

void TRollingTipPanel::Step() {
  // With a strip of 200 and a tip of 100 the offset runs from 200 down to -100; there the sum is 0
  // and it returns to 200, after 150 steps.
  FOffset -= kStepPixels;
  // Once the whole tip has left at the left edge it enters again at the right.
  if (FOffset + TipWidth() <= 0) FOffset = width();
  update();
}

bool TRollingTipPanel::SwallowsKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  // The virtual key codes 65 to 126: the letters (65-90), the Windows keys
  // and the menu key (91-93), sleep (95), the number pad's digits and
  // operators (96-111) and the function keys F1 to F15 (112-126).
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return true;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F15) return true;
  switch (qtKey) {
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
    case Qt::Key_Sleep:
      return true;
    default:
      break;
  }
  // Qt gives the digits of the number pad the same key codes as those of the main row; only the
  // modifier tells them apart, and the main row is not swallowed.
  if (modifiers & Qt::KeypadModifier) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return true;
    switch (qtKey) {
      case Qt::Key_Asterisk:
      case Qt::Key_Plus:
      case Qt::Key_Minus:
      case Qt::Key_Period:
      case Qt::Key_Slash:
      case Qt::Key_Comma:
        return true;
      default:
        break;
    }
  }
  return false;
}

void TRollingTipPanel::keyPressEvent(QKeyEvent* event) {
  if (SwallowsKey(event->key(), event->modifiers()))
    event->accept();
  else
    QWidget::keyPressEvent(event);
}

void TRollingTipPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  // Centres the tip vertically; a tip higher than the strip gets a negative top and is cut evenly
  // at both edges.
  const qreal top = (height() - FDocument->size().height()) / 2.0;
  painter.translate(FOffset, top);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, Qt::black);
  FDocument->documentLayout()->draw(&painter, context);
}

void TRollingTipPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FTimer.start();
}

void TRollingTipPanel::hideEvent(QHideEvent* event) {
  FTimer.stop();
  QWidget::hideEvent(event);
}

void TRollingTipPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A narrower strip would leave a tip that has not entered yet far beyond the right edge, so it
  // is pulled back to the edge. A wider strip leaves the tip where it is.
  if (FOffset > width()) FOffset = width();
}
