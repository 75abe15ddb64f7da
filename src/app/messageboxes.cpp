/*
 * Routes message boxes through one process-wide pointer: ShowMessageBox asks MessageBoxes, which
 * picks the installed service or falls back to the Qt one. The Qt service translates icon and
 * buttons into QMessageBox terms, runs the box until it is closed and translates the pressed
 * button back. Only the pointer is kept, so an installed service must outlive its installation.
 */
#include "app/messageboxes.h"

#include <QMessageBox>

namespace {
// Returns a reference to the pointer itself, so that InstallMessageBoxes can assign through it.
IMessageBoxes*& Installed() {
  static IMessageBoxes* boxes = nullptr;
  return boxes;
}

QMessageBox::Icon QtIcon(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Information:
      return QMessageBox::Information;
    case TMsgIcon::Warning:
      return QMessageBox::Warning;
    case TMsgIcon::Error:
      return QMessageBox::Critical;
    case TMsgIcon::Question:
      return QMessageBox::Question;
    case TMsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(TMsgButtons buttons) {
  switch (buttons) {
    case TMsgButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case TMsgButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case TMsgButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case TMsgButtons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case TMsgButtons::Ok:
      break;
  }
  // TMsgButtons::Ok ends here as well.
  return QMessageBox::Ok;
}

// The numberings differ (QMessageBox::Ok is 0x400, TMsgResult::Ok is 1), so a cast would not do.
TMsgResult FromQt(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return TMsgResult::Ok;
    case QMessageBox::Yes:
      return TMsgResult::Yes;
    case QMessageBox::No:
      return TMsgResult::No;
    case QMessageBox::Retry:
      return TMsgResult::Retry;
    case QMessageBox::Abort:
      return TMsgResult::Abort;
    case QMessageBox::Ignore:
      return TMsgResult::Ignore;
    default:
      // Closing the box with Escape or its frame counts as cancelling.
      return TMsgResult::Cancel;
  }
}
}  // namespace

TMsgResult TQtMessageBoxes::Show(QWidget* owner, const QString& text, const QString& caption,
                                 TMsgIcon icon, TMsgButtons buttons) {
  QMessageBox box(QtIcon(icon), caption, text, QtButtons(buttons), owner);
  return FromQt(box.exec());
}

IMessageBoxes& MessageBoxes() {
  static TQtMessageBoxes real;
  // Looked up on each call, so a newly installed service answers the very next box.
  return Installed() ? *Installed() : real;
}

IMessageBoxes* InstallMessageBoxes(IMessageBoxes* boxes) {
  // TScopedMessageBoxes puts this value back; nested scopes must therefore end in reverse order.
  IMessageBoxes* previous = Installed();
  Installed() = boxes;
  return previous;
}

TMsgResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                          TMsgIcon icon, TMsgButtons buttons) {
  return MessageBoxes().Show(owner, text, caption, icon, buttons);
}
