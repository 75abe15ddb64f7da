#include "app/shownwindowreporter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include "common/log.h"

namespace {
// A text in double quotes that keeps the line one line: quotes, backslashes
// and line breaks are written as escapes.
QString Quoted(const QString& text) {
  QString quoted = text;
  quoted.replace('\\', QStringLiteral("\\\\"))
      .replace('"', QStringLiteral("\\\""))
      .replace('\n', QStringLiteral("\\n"))
      .replace('\r', QStringLiteral("\\r"));
  return '"' + quoted + '"';
}
}  // namespace

TShownWindowReporter::TShownWindowReporter(QCoreApplication& app) : FApp(app) {
  FApp.installEventFilter(this);
}

TShownWindowReporter::~TShownWindowReporter() { FApp.removeEventFilter(this); }

QString TShownWindowReporter::LineFor(const QObject* window) {
  QString line = QStringLiteral("window shown: %1 %2")
                     .arg(QString::fromLatin1(window->metaObject()->className()),
                          Quoted(window->objectName()));
  // A message box says what it says: its caption and text, as the user reads them.
  if (const auto* box = qobject_cast<const QMessageBox*>(window))
    line += ' ' + Quoted(box->windowTitle()) + ' ' + Quoted(box->text());
  return line;
}

bool TShownWindowReporter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow())
    DebugLog(LineFor(watched));
  return false;
}
