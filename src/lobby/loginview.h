#pragma once
// What the lobby's login dialogue needs of the login window: the typed
// account and password, and the three ways a login attempt ends there.

#include <QString>

class QWidget;

class ILoginView {
 public:
  // CompleteLogin's kinds.
  static constexpr int kCompleteOk = 0;      // the login succeeded
  static constexpr int kCompleteCancel = 1;  // the program must not go on (forced update)

  virtual ~ILoginView() = default;

  virtual QString AccountText() const = 0;
  virtual QString PasswordText() const = 0;

  // The attempt was refused or failed: an error box with Text, the password
  // emptied, the inputs enabled again.
  virtual void ShowLoginError(const QString& text) = 0;
  // kCompleteOk: take the per-user lock and, when granted, end the modal
  // run with "OK"; kCompleteCancel: the modal run's result becomes "cancel".
  virtual void CompleteLogin(int kind) = 0;

  // The window that owns the boxes asked on its behalf.
  virtual QWidget* DialogOwner() = 0;
  virtual void HideLoginWindow() = 0;
  // Runs the update window modally; true when it ended with "OK".
  virtual bool RunUpdate() = 0;
};
