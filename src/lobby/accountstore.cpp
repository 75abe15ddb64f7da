/*
 * Keeps each account's login settings in its own Config.dat and moves them to and from the login
 * window. SaveLogin writes what ListAccounts and LoadAccount read back at a later login. Encipher
 * and RememberedPassword are the two directions of one conversion and need the same key. The
 * methods are const, yet loading and saving change the shared font record, and saving also
 * redirects the shared switches.
 */
#include "lobby/accountstore.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "app/errorhandler.h"
#include "common/cipher.h"
#include "common/gbk.h"
#include "common/inifile.h"
#include "common/log.h"
#include "common/maskoffset.h"
#include "common/userfont.h"

namespace {

const QString kUser = QStringLiteral("user");
const QString kGuestType = QStringLiteral("guest");

QString LastLoginFile(const QString& appPath) { return appPath + "lastlogin.dat"; }

// A new account's Config.dat starts with these, before the login's own values.
bool WriteFirstLoginDefaults(const QString& configFile) {
  // The empty "path" means no remembered password; SaveLogin then writes the real value over it.
  IniFile config(configFile);
  const QString font = TUserFont::DefaultText();
  return config.WriteString(kUser, "path", {}) &&
         config.WriteStrings("font",
                             {{"roomfont", font}, {"labafont", font}, {"notifyfont", font}});
}

}  // namespace

TAccountStore::TAccountStore(const QString& appPath, const QByteArray& passwordKey,
                             TUserFont& fonts, TMaskOffSet& switches)
    : FAppPath(appPath), FPasswordKey(passwordKey), FFonts(fonts), FSwitches(switches) {}

bool TAccountStore::IsAccountName(const QString& account) {
  if (account.isEmpty() || account == "." || account == "..") return false;
  for (QChar c : account) {
    if (c == '/' || c == '\\' || c == ':' || c.unicode() < 0x20 || c.unicode() == 0x7F)
      return false;
  }
  return true;
}

QString TAccountStore::UsersFolder() const { return FAppPath + "Users"; }

QString TAccountStore::ConfigFile(const QString& account) const {
  return UsersFolder() + "/" + account + "/Config.dat";
}

void TAccountStore::ListAccounts(ILoginAccountView& view) const {
  view.ClearAccounts();
  // Clearing first keeps a password from an earlier listing out of sight when no account is found.
  view.SetPassword({});
  view.SetRememberChecked(false);
  view.SetAutoLoginChecked(false);
  QDir().mkpath(UsersFolder());

  QStringList accounts;
  const QStringList folders =
      QDir(UsersFolder())
          .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : folders) {
    // A folder counts as an account only when its Config.dat is a regular file; stray folders are
    // passed over.
    if (!IsAccountName(name) || !QFileInfo(ConfigFile(name)).isFile()) continue;
    if (IniFile(ConfigFile(name)).ReadString(kUser, "type") == kGuestType) continue;
    accounts << name;
    view.AddAccount(name);
  }
  if (accounts.isEmpty()) return;

  const QString lastUser = IniFile(LastLoginFile(FAppPath)).ReadString("lastuser", "userid");
  // An exact match wins over one that differs in case only, which matters where the file system
  // allows both "Anna" and "anna".
  qsizetype selected = accounts.indexOf(lastUser);
  if (selected < 0) {
    // Account names are compared as the platform's list boxes do, without regard to case.
    selected = 0;
    // The first match in list order is taken; when nothing matches, index 0 stays selected.
    for (qsizetype i = 0; i < accounts.size(); ++i) {
      if (accounts[i].compare(lastUser, Qt::CaseInsensitive) == 0) {
        selected = i;
        break;
      }
    }
  }
  view.SelectAccount(int(selected));
  // The early return on an empty list guarantees that this index is valid.
  LoadAccount(view, accounts[selected]);
}

void TAccountStore::LoadAccount(ILoginAccountView& view, const QString& accountText) const {
  const QString account = accountText.trimmed();
  // A text that is no account name, or names no saved account, leaves the view and the fonts as
  // they were. So half-typed names do not disturb what is shown.
  if (!IsAccountName(account)) return;
  const QString path = ConfigFile(account);
  if (!QFileInfo(path).isFile()) return;

  const IniFile config(path);
  const QString cipher = config.ReadString(kUser, "path");
  // Both the mark "1" and a stored cipher text are needed; either one alone shows an empty
  // password and an unchecked box.
  if (config.ReadString(kUser, "isp") == "1" && !cipher.isEmpty()) {
    view.SetRememberChecked(true);
    view.SetPassword(RememberedPassword(account, cipher));
  } else {
    view.SetPassword({});
    view.SetRememberChecked(false);
  }
  FFonts.Load(path);
}

void TAccountStore::SaveLogin(const ILoginAccountView& view, const QString& accountText,
                              bool guestLogin) const {
  QDir().mkpath(UsersFolder());
  const QString account = accountText.trimmed();
  if (!IsAccountName(account)) return;

  IniFile(LastLoginFile(FAppPath)).WriteString("lastuser", "userid", account);
  const QString path = ConfigFile(account);
  // Defaults go only into a file that does not exist yet, so a returning account keeps its fonts.
  // This must come before the values below, since the defaults also set "path".
  if (!QFileInfo::exists(path)) WriteFirstLoginDefaults(path);
  if (!QFileInfo(path).isFile()) return;

  IniFile config(path);
  if (guestLogin) config.WriteString(kUser, "type", kGuestType);
  // An unchecked box and a failed encryption both end as an empty text, which stores "0" and
  // erases any password remembered before.
  const QString cipher = view.RememberChecked() ? Encipher(view.Password()) : QString();
  if (cipher.isEmpty())
    config.WriteStrings(kUser, {{"path", {}}, {"isp", "0"}});
  else
    config.WriteStrings(kUser, {{"path", cipher}, {"isp", "1"}});

  // Whatever account was shown before, from now on the fonts and switches
  // are this account's.
  FFonts.Load(path);
  // The file name must be set before loading, otherwise the switches would be read from the file
  // of the previous account.
  FSwitches.SetFileName(path);
  FSwitches.LoadSwitches();
}

QString TAccountStore::RememberedPassword(const QString& account, const QString& cipher) const {
  try {
    const QByteArray plain = DecryptText(cipher, FPasswordKey);
    // The decrypted bytes are GBK text that ends at the first zero byte, so padding after it does
    // not reach the password box.
    return gbk::decodeZeroTerminated(plain.constData(), int(plain.size())).trimmed();
  } catch (const std::exception& e) {
    // The box stays empty and the rest of the account still loads; the
    // error goes where every unhandled error of the program goes.
    HandleApplicationError(std::make_exception_ptr(
        EAppError(QStringLiteral("The remembered password of account %1 cannot be read: %2")
                      .arg(account, QString::fromLocal8Bit(e.what())))));
    return {};
  }
}

QString TAccountStore::Encipher(const QString& password) const {
  try {
    return EncryptText(gbk::encode(password), FPasswordKey);
  } catch (const std::exception& e) {
    WriteLog(QStringLiteral("The password cannot be remembered: %1")
                 .arg(QString::fromLocal8Bit(e.what())));
    // SaveLogin takes the empty result as nothing to remember, so the login is still recorded
    // without a password.
    return {};
  }
}
