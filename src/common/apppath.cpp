/*
 * Keeps one process-wide folder override and falls back to the folder of the running program;
 * either way the result uses "/" separators and ends with one, so callers append relative names
 * directly.
 */
#include "common/apppath.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {
QString& Chosen() {
  static QString folder;
  return folder;
}

QString WithSlash(QString folder) {
  folder = QDir::fromNativeSeparators(folder);
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}
}  // namespace

QString AppPath() {
  if (!Chosen().isEmpty()) return Chosen();
  return WithSlash(QCoreApplication::applicationDirPath());
}

void SetAppPath(const QString& folder) {
  // An empty folder clears the override, so AppPath falls back again.
  Chosen() = folder.isEmpty() ? QString() : WithSlash(folder);
}

QString LibraryFileName(const QString& plainName) {
#if defined(Q_OS_WIN)
  return plainName + ".dll";
#elif defined(Q_OS_MACOS)
  return "lib" + plainName + ".dylib";
#else
  return "lib" + plainName + ".so";
#endif
}
