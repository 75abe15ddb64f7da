/*
 * Hands events posted to a QObject to its owner's HandleMessage, and lets the owner cut that tie
 * even while one of its handlers is running.
 */
#include "quillnet/w32wnd.h"

#include <QCoreApplication>

class W32Wnd::Receiver final : public QObject {
 public:
  explicit Receiver(W32Wnd* owner) : FOwner(owner) {}

  void Detach() { FOwner = nullptr; }
  bool Dispatching() const { return FDepth > 0; }

  bool event(QEvent* event) override {
    if (FOwner) {
      ++FDepth;
      const bool handled = FOwner->HandleMessage(event);
      --FDepth;
      if (handled) return true;
    }
    return QObject::event(event);
  }

 private:
  W32Wnd* FOwner;
  int FDepth = 0;  // nesting of HandleMessage calls (a sink may run a local event loop)
};

W32Wnd::~W32Wnd() { DestroyHiddenWindow(); }

bool W32Wnd::HandleMessage(QEvent*) { return false; }

bool W32Wnd::CreateHiddenWindow() {
  if (FWindow) return true;
  if (!QCoreApplication::instance()) return false;
  FWindow = new Receiver(this);
  return true;
}

void W32Wnd::DestroyHiddenWindow() {
  if (!FWindow) return;
  Receiver* window = FWindow;
  FWindow = nullptr;
  window->Detach();
  // This must precede deleteLater, which posts an event of its own that the removal would
  // otherwise take away, leaking the receiver.
  QCoreApplication::removePostedEvents(window);
  // The receiver's event() still touches FDepth after HandleMessage returns, so it must outlive a
  // running call.
  if (window->Dispatching())
    window->deleteLater();
  else
    delete window;
}

QObject* W32Wnd::HiddenWindow() const { return FWindow; }
