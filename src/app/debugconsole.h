#pragma once
// The debug console of the program: switched on for the whole run when
// "Debug.txt" is in the current directory at start. Its lines are those of
// DebugLog (standard output; on Windows a console of its own is opened), and
// it also tells which windows appear.

#include <memory>

class QCoreApplication;
class TShownWindowReporter;

// True while "Debug.txt" exists in the current directory.
bool DebugConsoleWanted();

class TDebugConsole {
 public:
  // Opens the console when it is wanted; otherwise does nothing.
  explicit TDebugConsole(QCoreApplication& app);
  ~TDebugConsole();
  TDebugConsole(const TDebugConsole&) = delete;
  TDebugConsole& operator=(const TDebugConsole&) = delete;

  bool IsOpen() const { return FOpen; }

 private:
  bool FOpen = false;
  std::unique_ptr<TShownWindowReporter> FShownWindows;
};
