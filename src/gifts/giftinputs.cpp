/*
 * Helpers for the gift windows' input and hints, built on Qt events and signals. The key filter
 * swallows a key press before its box sees it, the byte limit corrects an edit after its text has
 * changed, and the hint is a label in tool tip style.
 */
#include "gifts/giftinputs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolTip>

#include "app/cursormargin.h"
#include "common/gbk.h"

void TDigitKeyFilter::Install(QWidget* target) {
  if (auto* combo = qobject_cast<QComboBox*>(target); combo && combo->lineEdit()) {
    // An editable combo box takes its typing in its line edit, so the filter must sit there.
    target = combo->lineEdit();
  }
  target->installEventFilter(new TDigitKeyFilter(target));
}

bool TDigitKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Delete edits without typing a character, as the arrows move.
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return false;
  const QString text = key->text();
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    // Returning true stops the event here. One unwanted character is enough to drop the whole key
    // press.
    if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char(' ')) return true;
  }
  return false;
}

void LimitEditBytes(QLineEdit* edit, int bytes) {
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, bytes](const QString& text) {
    if (gbk::byteLength(text) <= bytes) return;
    // Without the blocker, setText would emit textChanged again and re-enter this handler.
    const QSignalBlocker block(edit);
    edit->setText(gbk::cut(text, bytes));
  });
}

TGiftHintWindow::TGiftHintWindow(QWidget* owner) : QLabel(owner, Qt::ToolTip) {
  setObjectName(QStringLiteral("hintWindow"));
  QFont hintFont(QStringLiteral("宋体"));
  hintFont.setPointSize(9);
  setFont(hintFont);
  setPalette(QToolTip::palette());
  setAutoFillBackground(true);
  setMargin(2);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void TGiftHintWindow::ShowAt(const QPoint& globalPos, const QString& text) {
  setText(text);
  setMaximumWidth(screen() ? screen()->geometry().width() : 1024);
  // The size is fitted after the width limit is set, so that long text cannot exceed it.
  adjustSize();
  move(globalPos + QPoint(0, CursorHeightMargin()));
  show();
}
