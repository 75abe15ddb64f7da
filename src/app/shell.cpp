/*
 * Passes addresses and programs to the desktop, and lets an installed shell take the place of the
 * system's.
 */
#include "app/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

bool TSystemShell::OpenUrl(const QString& url) {
  // TolerantMode: the service's addresses are typed by people, not encoded.
  return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

bool TSystemShell::StartProgram(const QString& program, const QStringList& arguments) {
  // Tells only whether the program started, not how it ended.
  return QProcess::startDetached(program, arguments);
}

namespace {
IShell*& Installed() {
  static IShell* shell = nullptr;
  return shell;
}
}  // namespace

IShell& Shell() {
  static TSystemShell system;
  return Installed() ? *Installed() : system;
}

IShell* InstallShell(IShell* shell) {
  // TScopedShell puts this value back, so nested scopes must end in reverse order.
  IShell* previous = Installed();
  Installed() = shell;
  return previous;
}
