/*
 * Moves a window so that its middle meets that of its owner or, without a visible owner, that of
 * the screen.
 */
#include "gifts/formplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& form) {
  const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
}

void CentreOnOwner(QWidget& form) {
  // The parent may be a control inside a window, so its top-level window is taken.
  const QWidget* owner = form.parentWidget() ? form.parentWidget()->window() : nullptr;
  if (!owner || !owner->isVisible()) return CentreOnScreen(form);
  const QRect frame = owner->frameGeometry();
  form.move(frame.center() - QPoint(form.width() / 2, form.height() / 2));
}
