#pragma once
// Owner of one hidden receiver: a QObject living on the thread that created
// it, to which other threads post events. Each event reaches HandleMessage
// on that thread; what it does not handle goes to QObject's own handling.

#include <QEvent>
#include <QObject>

class W32Wnd {
 public:
  W32Wnd() = default;
  virtual ~W32Wnd();
  W32Wnd(const W32Wnd&) = delete;
  W32Wnd& operator=(const W32Wnd&) = delete;

  // True when the event was handled. The base handles nothing.
  virtual bool HandleMessage(QEvent* event);

 protected:
  // Creates the receiver on the calling thread. False without an
  // application object (nobody would deliver the events).
  bool CreateHiddenWindow();
  // Safe from inside HandleMessage: the receiver then goes away once the
  // event is done.
  void DestroyHiddenWindow();
  QObject* HiddenWindow() const;

 private:
  class Receiver;
  Receiver* FWindow = nullptr;
};
