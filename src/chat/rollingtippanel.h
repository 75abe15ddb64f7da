#pragma once
// TRollingTipPanel: a ticker strip. Its tip is one line of HTML on a white
// page (10 pt 宋体, black, no margin) that moves sideways like a marquee:
// it enters at the right edge, moves 2 pixels to the left every 90 ms and
// starts again at the right once it has left at the left edge. The strip has
// no context menu and swallows the keys with the codes 65 to 126 (letters,
// the Windows and menu keys, sleep, the number pad and the function keys).

#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

class QTextDocument;

class TRollingTipPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kStepPixels = 2;
  static constexpr int kStepMs = 90;

  explicit TRollingTipPanel(QWidget* parent = nullptr);
  ~TRollingTipPanel() override;

  // Replaces the whole tip (cleaned first) and starts it again at the right.
  void SetTip(const QString& html);
  // The cleaned HTML shown.
  const QString& Tip() const { return FTip; }
  QString TipText() const;

  // Left edge of the tip, relative to the strip.
  int Offset() const { return FOffset; }
  int TipWidth() const;
  // One marquee step (the strip's timer calls it while the strip is shown).
  void Step();
  bool IsRolling() const { return FTimer.isActive(); }

  // Whether a key is one the strip swallows, by the key's virtual code.
  static bool SwallowsKey(int qtKey, Qt::KeyboardModifiers modifiers);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::unique_ptr<QTextDocument> FDocument;
  QString FTip;
  int FOffset = 0;
  QTimer FTimer;
};
