#pragma once
// Where the mouse button was pressed on a button, in screen coordinates:
// the emotion buttons open the picker there when they are clicked.

#include <QObject>
#include <QPoint>

class QWidget;

class TPressPoint : public QObject {
 public:
  // Watches button; the watcher belongs to the button.
  explicit TPressPoint(QWidget* button);
  // The last press; the button's centre before any.
  QPoint Point() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* FButton;
  QPoint FPoint;
  bool FPressed = false;
};
