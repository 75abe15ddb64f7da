/*
 * An event filter notes where a mouse press on the button lands, and Point reports it.
 */
#include "chat/presspoint.h"

#include <QMouseEvent>
#include <QWidget>

TPressPoint::TPressPoint(QWidget* button) : QObject(button), FButton(button) {
  button->installEventFilter(this);
}

QPoint TPressPoint::Point() const {
  return FPressed ? FPoint : FButton->mapToGlobal(FButton->rect().center());
}

bool TPressPoint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FButton && event->type() == QEvent::MouseButtonPress) {
    FPoint = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    FPressed = true;
  }
  // The press still has to reach the button, so it is never held back.
  return false;
}
