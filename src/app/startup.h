#pragma once
// The order in which the program starts and ends.

#include <QCoreApplication>
#include <functional>

#include "app/gdorvane.h"

class QApplication;

// The result of the login window when the user logged in.
inline constexpr int kLoginResultOk = 1;

// The windows the program makes after the data module: the lobby (the main
// window, not shown yet), the login window and the quick gift window.
class IStartupWindows {
 public:
  virtual ~IStartupWindows() = default;
  virtual void CreateWindows() = 0;
  // Shows the login window modally; kLoginResultOk only after a successful
  // login, anything else ends the program.
  virtual int ShowLogin() = 0;
  virtual void DestroyWindows() = 0;
};

// The windows of a program that has no login window: the login counts as
// cancelled, so the program starts and ends without showing anything.
class TNoLoginWindows : public IStartupWindows {
 public:
  void CreateWindows() override {}
  int ShowLogin() override { return 0; }
  void DestroyWindows() override {}
};

// What the start-up drives besides the data module.
struct TProgramParts {
  // Binds the engine library to the application object (nullptr at the end).
  std::function<void(QCoreApplication*)> SetApplication;
  // Creates the shared catalogues; called by the data module in its order.
  TgDorvane::TCatalogueStep CreateCatalogues;
  IStartupWindows* Windows = nullptr;
  // The message loop with the lobby as main window; QApplication::exec when
  // not set.
  std::function<int()> MessageLoop;
};

// Starts the program, runs it and shuts it down; returns the exit code.
// The application object must exist (it is what SetApplication hands over).
int RunProgram(QApplication& app, const TProgramParts& parts);

// Process settings that must be made before the application object exists.
void PrepareProcess();
