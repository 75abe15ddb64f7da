#pragma once
// What the video panel and control bar tests share: a program folder of
// their own, the shipped skin, and a stream that never shows a picture.

#include <QApplication>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "app/skin.h"
#include "common/apppath.h"
#include "support/testpaths.h"

namespace mediatest {

// A temporary program folder for the test's lifetime; the program folder
// is the process's again afterwards.
class TProgramFolder {
 public:
  TProgramFolder() { SetAppPath(FDir.path()); }
  ~TProgramFolder() { SetAppPath(QString()); }
  QString Path() const { return AppPath(); }

 private:
  QTemporaryDir FDir;
};

// The shipped default skin as the application's look, its element pictures
// read from the checkout's data folder; taken away again afterwards.
class TShippedSkin {
 public:
  TShippedSkin() {
    SetAppPath(testpaths::SourceDir() + "data/");
    FSkin.LoadFromFile(testpaths::SourceDir() + "data/SkinRes/Default/skin1.skn");
    ApplySkinToApplication(FSkin, *qApp);
  }
  ~TShippedSkin() {
    qApp->setStyleSheet(QString());
    SetAppPath(QString());
  }
  bool Loaded() const { return !FSkin.IsEmpty(); }

 private:
  TSkinData FSkin;
};

// A loopback port where no relay answers: the AV control opens the stream
// and keeps saying hello, so a panel started on it keeps waiting for its
// first picture.
inline constexpr char kNoRelayAddress[] = "127.0.0.1";
inline constexpr uint16_t kNoRelayPort = 9;

}  // namespace mediatest
