#pragma once
// The enlarged picture of an AV control in a window of its own: it shows
// whatever picture it is given last, scaled to the window, until closed.

#include <QImage>
#include <QWidget>

class ZoomWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ZoomWindow(QWidget* owner);
  void SetPicture(const QImage& picture);
  QImage Picture() const { return FPicture; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage FPicture;
};
