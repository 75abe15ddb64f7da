#pragma once
// The accounts remembered on this machine: one folder per account under
// Users in the program folder, each with a Config.dat holding the
// remembered password, the font texts and the message shielding switches,
// and lastlogin.dat naming the account used last.
//
// Account texts are used as folder names only when they are one plain name
// (not empty, not "." or "..", no "/", "\", ":" or control characters):
// anything else could reach files outside the account's own folder.

#include <QByteArray>
#include <QString>

#include "lobby/loginaccountview.h"

class TMaskOffSet;
class TUserFont;

class TAccountStore {
 public:
  // AppPath is the program folder with a trailing "/"; PasswordKey the key
  // of the remembered password. The font record and the switches are the
  // logged-in account's (the program's shared ones).
  TAccountStore(const QString& appPath, const QByteArray& passwordKey, TUserFont& fonts,
                TMaskOffSet& switches);

  // Fills the view with the remembered accounts (guest accounts left out),
  // selects the last one used and loads its password and fonts.
  void ListAccounts(ILoginAccountView& view) const;
  // Shows the account's remembered password (or none) and loads its fonts.
  void LoadAccount(ILoginAccountView& view, const QString& account) const;
  // Remembers a successful login: the last account, the account's folder
  // and Config.dat, the password when "remember password" is checked, the
  // guest mark, and points the fonts and switches at the account's file.
  void SaveLogin(const ILoginAccountView& view, const QString& account, bool guestLogin) const;

  static bool IsAccountName(const QString& account);
  QString UsersFolder() const;
  QString ConfigFile(const QString& account) const;

 private:
  QString RememberedPassword(const QString& account, const QString& cipher) const;
  QString Encipher(const QString& password) const;

  QString FAppPath;
  QByteArray FPasswordKey;
  TUserFont& FFonts;
  TMaskOffSet& FSwitches;
};
