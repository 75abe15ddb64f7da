#pragma once
// What the account store needs of the login window: its account box, its
// password box and its "remember password" and "automatic login" check
// boxes. Setting a value here is the program's doing, never the user's: it
// must not run the window's own change handlers.

#include <QString>

class ILoginAccountView {
 public:
  virtual ~ILoginAccountView() = default;

  // Empties the account list and the account text.
  virtual void ClearAccounts() = 0;
  virtual void AddAccount(const QString& account) = 0;
  // Selects the account at Index of the list (its text becomes the account text).
  virtual void SelectAccount(int index) = 0;

  virtual QString Password() const = 0;
  virtual void SetPassword(const QString& password) = 0;

  virtual bool RememberChecked() const = 0;
  virtual void SetRememberChecked(bool checked) = 0;
  virtual void SetAutoLoginChecked(bool checked) = 0;
};
