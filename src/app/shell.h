#pragma once
// The system shell as a replaceable service: opening a web address in the
// user's browser and starting a program. The program uses the real one; a
// test installs a recorder.

#include <QList>
#include <QString>
#include <QStringList>

class IShell {
 public:
  virtual ~IShell() = default;
  // Asks the system to open the address (its browser for web addresses).
  virtual bool OpenUrl(const QString& url) = 0;
  // Starts a program as a process of its own that outlives this one.
  virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
};

class TSystemShell : public IShell {
 public:
  bool OpenUrl(const QString& url) override;
  bool StartProgram(const QString& program, const QStringList& arguments) override;
};

// The shell in use: the one installed last, else the system's.
IShell& Shell();
// Installs a shell (not owned; nullptr goes back to the system's) and returns
// the previous installation.
IShell* InstallShell(IShell* shell);

class TScopedShell {
 public:
  explicit TScopedShell(IShell& shell) : FPrevious(InstallShell(&shell)) {}
  ~TScopedShell() { InstallShell(FPrevious); }
  TScopedShell(const TScopedShell&) = delete;
  TScopedShell& operator=(const TScopedShell&) = delete;

 private:
  IShell* FPrevious;
};

// Keeps what would have been opened or started; answers Result.
class TShellRecorder : public IShell {
 public:
  struct TStarted {
    QString Program;
    QStringList Arguments;
  };

  bool OpenUrl(const QString& url) override {
    Opened.append(url);
    return Result;
  }
  bool StartProgram(const QString& program, const QStringList& arguments) override {
    Started.append({program, arguments});
    return Result;
  }

  QStringList Opened;
  QList<TStarted> Started;
  bool Result = true;
};
