#include "app/shownwindowreporter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "common/log.h"

TShownWindowReporter::TShownWindowReporter(QCoreApplication& app) : FApp(app) {
  FApp.installEventFilter(this);
}

TShownWindowReporter::~TShownWindowReporter() { FApp.removeEventFilter(this); }

QString TShownWindowReporter::LineFor(const QObject* window) {
  return QStringLiteral("window shown: %1 \"%2\"")
      .arg(QString::fromLatin1(window->metaObject()->className()), window->objectName());
}

bool TShownWindowReporter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow())
    DebugLog(LineFor(watched));
  return false;
}
