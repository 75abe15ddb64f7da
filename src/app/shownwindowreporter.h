#pragma once
// Says on the debug console which windows appear, so that a developer (or
// a test watching the program from outside) sees every window the program
// shows.

#include <QObject>

class QCoreApplication;

class TShownWindowReporter : public QObject {
 public:
  // Watches every object of the application until destroyed.
  explicit TShownWindowReporter(QCoreApplication& app);
  ~TShownWindowReporter() override;

  // The console line for a shown window: its class and object name, for a
  // message box also its caption and text, each in double quotes
  // (`window shown: QMessageBox "" "提示" "..."`).
  static QString LineFor(const QObject* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCoreApplication& FApp;
};
