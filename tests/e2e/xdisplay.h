#pragma once
// A user's hands and eyes on the X display the test runs under: key
// presses, mouse clicks and screenshots through the X server's test
// extension. The X libraries are opened at run time, so the build needs no
// X development files.

#include <QImage>
#include <QString>
#include <memory>

class TXDisplay {
 public:
  // Opens the display of that name ($DISPLAY when empty); IsOpen() is
  // false when there is none or the X libraries or the test extension are
  // missing (Problem() says which).
  explicit TXDisplay(const QString& name = QString());
  ~TXDisplay();
  TXDisplay(const TXDisplay&) = delete;
  TXDisplay& operator=(const TXDisplay&) = delete;

  bool IsOpen() const;
  QString Problem() const { return FProblem; }

  // Presses and releases one key by its X key name ("Tab", "Return", "a").
  void Key(const char* keyName);
  // Types ASCII text key by key (letters, digits and a few signs).
  void Type(const QString& text);
  void Click(int x, int y);
  // Presses and releases the right button.
  void RightClick(int x, int y);
  QImage Screenshot();

 private:
  struct TApi;
  std::unique_ptr<TApi> FApi;
  QString FProblem;
};
