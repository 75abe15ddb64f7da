#include "app/startup.h"

#include <QApplication>
#include <memory>

#include "app/debugconsole.h"
#include "app/errorhandler.h"
#include "common/log.h"
#include "common/maskoffset.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

void PrepareProcess() {
#if defined(Q_OS_UNIX)
  // The browser engine of the lobby pages refuses to start as root without
  // this; an ordinary user keeps its sandbox.
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
  // The browser engine shares its drawing contexts with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

namespace {
// Runs a creation step; its error goes to the application-wide handler, like
// an error of the event loop, and the start-up goes on.
template <typename Step>
void Guarded(Step&& step) {
  try {
    step();
  } catch (...) {
    HandleCurrentException();
  }
}

int RunMessageLoop(const TProgramParts& parts) {
  return parts.MessageLoop ? parts.MessageLoop() : QApplication::exec();
}
}  // namespace

int RunProgram(QApplication& app, const TProgramParts& parts) {
  // Unit initialisation, before any window exists: the debug console (only
  // with Debug.txt), the shielding switches, the engine library's binding.
  TDebugConsole console(app);
  // The account's shielding switches exist before any window reads them;
  // they live until the process ends.
  MaskOffSet();
  if (parts.SetApplication) parts.SetApplication(&app);

  // The application itself needs no set-up here: every Qt top-level window
  // has its own task-bar entry and a modal window is modal to its parent.

  int exitCode = 0;
  std::unique_ptr<TgDorvane> dorvane;
  Guarded([&] {
    dorvane = std::make_unique<TgDorvane>(parts.CreateCatalogues);
    gDorvane = dorvane.get();
    DebugLog(QStringLiteral("start-up: data module created"));
    if (parts.Windows) parts.Windows->CreateWindows();
    DebugLog(QStringLiteral("start-up: windows created"));
    const int login = parts.Windows ? parts.Windows->ShowLogin() : 0;
    DebugLog(QStringLiteral("start-up: login result %1").arg(login));
    // Only a successful login leads into the lobby; a cancelled one ends the
    // program without showing it.
    if (login == kLoginResultOk) exitCode = RunMessageLoop(parts);
  });

  // Shutdown.
  if (parts.SetApplication) parts.SetApplication(nullptr);
  if (parts.Windows) Guarded([&] { parts.Windows->DestroyWindows(); });
  gDorvane = nullptr;
  dorvane.reset();
  DebugLog(QStringLiteral("shutdown: done"));
  return exitCode;
}
