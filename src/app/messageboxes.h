#pragma once
// Message boxes as a replaceable service: windows ask MessageBoxes() to show
// one, the program installs the real Qt boxes, and a test installs a
// recorder that keeps what would have been shown and answers for the user.

#include <QString>

class QWidget;

enum class TMsgIcon { None, Information, Warning, Error, Question };
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
// The button the user chose, with the numbers the dialogs of the platform
// return (Ok 1, Cancel 2, ... Yes 6, No 7).
enum class TMsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class IMessageBoxes {
 public:
  virtual ~IMessageBoxes() = default;
  // Shows a modal box over owner (nullptr: no owner) and returns the choice.
  virtual TMsgResult Show(QWidget* owner, const QString& text, const QString& caption,
                          TMsgIcon icon, TMsgButtons buttons) = 0;
};

// The real boxes (QMessageBox).
class TQtMessageBoxes : public IMessageBoxes {
 public:
  TMsgResult Show(QWidget* owner, const QString& text, const QString& caption, TMsgIcon icon,
                  TMsgButtons buttons) override;
};

// The service in use: the one installed last, else the real boxes.
IMessageBoxes& MessageBoxes();

// Installs boxes (not owned; nullptr goes back to the real ones) and returns
// the previous installation.
IMessageBoxes* InstallMessageBoxes(IMessageBoxes* boxes);

// Shorthand for MessageBoxes().Show(...).
TMsgResult ShowMessageBox(QWidget* owner, const QString& text, const QString& caption,
                          TMsgIcon icon, TMsgButtons buttons = TMsgButtons::Ok);

// Installs boxes for the lifetime of this object, then puts the previous
// ones back.
class TScopedMessageBoxes {
 public:
  explicit TScopedMessageBoxes(IMessageBoxes& boxes) : FPrevious(InstallMessageBoxes(&boxes)) {}
  ~TScopedMessageBoxes() { InstallMessageBoxes(FPrevious); }
  TScopedMessageBoxes(const TScopedMessageBoxes&) = delete;
  TScopedMessageBoxes& operator=(const TScopedMessageBoxes&) = delete;

 private:
  IMessageBoxes* FPrevious;
};
