// crashbox: the error box of a crashed process. The crash report starts it
// beside the socket library and waits for it, so the user sees the box
// before the system ends the program; it draws nothing of the crashed
// process itself.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString caption = QStringLiteral("错误");
  const QString text = QStringLiteral("应用程序发生错误。");
  // Without a screen nobody could answer the box: say it and end.
  if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
      QGuiApplication::platformName() == QLatin1String("minimal")) {
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    return 0;
  }
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  box.raise();
  box.activateWindow();
  return box.exec() == QMessageBox::Ok ? 0 : 1;
}
