/*
 * Checks for the debug file at construction and, if found, keeps a window reporter until
 * destruction.
 */
#include "app/debugconsole.h"

#include <QFile>
#include <cstdio>

#include "app/shownwindowreporter.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

bool DebugConsoleWanted() { return QFile::exists(QStringLiteral("Debug.txt")); }

TDebugConsole::TDebugConsole(QCoreApplication& app) {
  if (!DebugConsoleWanted()) return;
  FOpen = true;
#if defined(Q_OS_WIN)
  // A program with windows has no console of its own there.
  if (AllocConsole()) std::freopen("CONOUT$", "w", stdout);
#endif
  FShownWindows = std::make_unique<TShownWindowReporter>(app);
}

TDebugConsole::~TDebugConsole() {
  // Window reports end before the console can be detached.
  FShownWindows.reset();
#if defined(Q_OS_WIN)
  // Looked up again: with the file removed meanwhile, FreeConsole is skipped.
  if (FOpen && DebugConsoleWanted()) FreeConsole();
#endif
}
