/*
 * Points AppPath() at a temporary folder for the life of one object, so that code which looks
 * beside the program finds only what a test put there. Files come in as links or copies from the
 * built program folder or as given bytes, and the log readers look at what was written under Log/.
 * A second class does the same kind of switch and return for the current directory. Both change
 * state of the whole process, so tests using them must not run side by side in one process.
 */
#include "programfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "common/apppath.h"
#include "support/testpaths.h"

namespace {
// Recurses into folders and makes each one before its entries, because QFile::copy creates no
// parent folders. It does not overwrite an existing target either.
void CopyTree(const QString& from, const QString& to) {
  const QFileInfo info(from);
  if (info.isDir()) {
    QDir().mkpath(to);
    for (const QString& entry : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
      CopyTree(from + "/" + entry, to + "/" + entry);
  } else {
    QFile::copy(from, to);
  }
}
}  // namespace

TTestProgramFolder::TTestProgramFolder() {
  EXPECT_TRUE(FDir.isValid());
  SetAppPath(Path());
}

// The path is reset here before FDir, destroyed after this body, deletes the folder.
TTestProgramFolder::~TTestProgramFolder() { SetAppPath(QString()); }

QString TTestProgramFolder::Path() const { return FDir.path() + "/"; }

void TTestProgramFolder::LinkFromProgramDir(const QString& name) const {
  const QString target = testpaths::ProgramDir() + name;
  ASSERT_TRUE(QFileInfo::exists(target)) << target.toStdString();
  // name may contain subfolders, and a link cannot be made in a folder that does not exist.
  QDir().mkpath(QFileInfo(Path() + name).absolutePath());
  ASSERT_TRUE(QFile::link(target, Path() + name));
}

void TTestProgramFolder::CopyFromProgramDir(const QString& name) const {
  const QString source = testpaths::ProgramDir() + name;
  ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString();
  CopyTree(source, Path() + name);
}

void TTestProgramFolder::WriteFile(const QString& name, const QByteArray& bytes) const {
  QDir().mkpath(QFileInfo(Path() + name).absolutePath());
  QFile file(Path() + name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QStringList TTestProgramFolder::LogFiles() const {
  return QDir(Path() + "Log").entryList(QDir::Files);
}

// Lines come file by file in the order of LogFiles(). "a\r\nb\r\n" splits into "a\r", "b\r" and an
// empty rest, which is skipped, and gives a and b.
QList<QByteArray> TTestProgramFolder::LogLines() const {
  QList<QByteArray> lines;
  for (const QString& name : LogFiles()) {
    QFile file(Path() + "Log/" + name);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray all = file.readAll();
    for (const QByteArray& line : all.split('\n')) {
      if (line.isEmpty()) continue;
      EXPECT_TRUE(line.endsWith('\r')) << "line without CR LF: " << line.toStdString();
      lines.append(line.endsWith('\r') ? line.chopped(1) : line);
    }
  }
  return lines;
}

// The old directory is stored in the initializer, before the body switches away from it.
TCurrentDirectory::TCurrentDirectory(const QString& path) : FPrevious(QDir::currentPath()) {
  EXPECT_TRUE(QDir::setCurrent(path));
}

TCurrentDirectory::~TCurrentDirectory() { QDir::setCurrent(FPrevious); }
