#pragma once
// The program's own settings, from Velora.ini in the program folder. Each
// value has a built-in default that points at the local service, so a
// missing file or key still gives a working program. Keys are never logged.

#include <QByteArray>
#include <QString>

struct ProgramSettings {
  // [Web] Portal, MiniSite, ServiceSite: base web addresses, each ending in "/".
  QString portalBase;
  QString miniSiteBase;
  QString serviceSiteBase;
  // [Keys] AddressModulus, AddressExponent: the RSA-512 key (128 hex digits
  // each) that deciphers the stored web address paths.
  QString addressModulusHex;
  QString addressExponentHex;
  // [Keys] PasswordKey: the key of the remembered login password.
  QByteArray passwordKey;
  // [Keys] UpdatePublicKey: the Ed25519 public key (64 hex digits) that
  // signs update files; empty: no update is ever started.
  QString updatePublicKeyHex;

  static ProgramSettings Defaults();
  // Defaults, overridden by what AppPath + "Velora.ini" holds.
  static ProgramSettings Load(const QString& appPath);
};
