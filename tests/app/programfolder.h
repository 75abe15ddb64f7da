#pragma once
// A throw-away program folder for one test: AppPath() points at it while the
// object lives. Files of the built program folder can be linked into it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TTestProgramFolder {
 public:
  TTestProgramFolder();
  ~TTestProgramFolder();

  // The folder with a trailing "/".
  QString Path() const;
  // Makes name (relative) a link to the same file of the built program folder.
  void LinkFromProgramDir(const QString& name) const;
  // Copies a file or a whole folder of the built program folder.
  void CopyFromProgramDir(const QString& name) const;
  void WriteFile(const QString& name, const QByteArray& bytes) const;

  // The names of the files in Log/ and the lines of all of them (CR LF cut).
  QStringList LogFiles() const;
  QList<QByteArray> LogLines() const;

 private:
  QTemporaryDir FDir;
};

// Runs the test in another current directory and goes back afterwards.
class TCurrentDirectory {
 public:
  explicit TCurrentDirectory(const QString& path);
  ~TCurrentDirectory();

 private:
  QString FPrevious;
};
