#pragma once
// Small input pieces the gift windows share: the digit-only key rule of
// their number boxes, a line edit held to a number of GBK bytes, and the
// hint window shown below the mouse pointer over a gift.

#include <QLabel>
#include <QObject>

class QLineEdit;
class QWidget;

// Installed on a box (or a combo box's line edit): only digits, the space
// and the backspace key reach it; every other key that types a character
// is dropped. Keys that type nothing (arrows, Home) pass.
class TDigitKeyFilter : public QObject {
 public:
  using QObject::QObject;
  // Installs one on target, owned by it.
  static void Install(QWidget* target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The edit keeps at most `bytes` GBK bytes: typing or pasting beyond them is
// cut at a whole character.
void LimitEditBytes(QLineEdit* edit, int bytes);

// A hint of the gift under the mouse: "宋体" 9 pt in the hint colours.
class TGiftHintWindow : public QLabel {
 public:
  explicit TGiftHintWindow(QWidget* owner);
  // Shows text with its top left at the global point, moved down by the
  // visible height of the mouse cursor, at most as wide as the screen.
  void ShowAt(const QPoint& globalPos, const QString& text);
};
