#pragma once
// The devices a machine without a screen or a sound card lacks, made for
// one test run: a second virtual X screen (so two users' windows can be
// seen at once, each on a screen of its own) and a sound server with a
// null output and a null input. Both end with their object.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TSecondScreen {
 public:
  // Starts Xvfb on the first free display number from 140 on.
  TSecondScreen();
  ~TSecondScreen();
  bool IsRunning() const { return !FName.isEmpty(); }
  // ":141", say.
  const QString& Name() const { return FName; }

 private:
  QProcess FServer;
  QString FName;
};

class TNullSound {
 public:
  // A sound server whose socket lies in runtimeDir/pulse, where programs
  // with XDG_RUNTIME_DIR=runtimeDir find it.
  explicit TNullSound(const QString& runtimeDir);
  ~TNullSound();
  bool IsRunning() const { return FRunning; }

 private:
  QProcessEnvironment Environment() const;
  QString FRuntimeDir;
  QTemporaryDir FHome;
  bool FRunning = false;
};
