#pragma once
// TfrmLoginHint: the small progress window the lobby shows while a room
// window is made and connects. It gives up after 15 seconds: the room
// window is closed and the user told.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class QLabel;

namespace Ui {
class TfrmLoginHint;
}

class TfrmLoginHint : public QWidget {
  Q_OBJECT

 public:
  static constexpr int TimeOverMs = 15000;

  // lobby: the window it is centred on and the owner of its message box.
  explicit TfrmLoginHint(QWidget* lobby);
  ~TfrmLoginHint() override;

  // Shows the text at once.
  void SetStatus(const QString& text);
  QString Status() const;

  // Remembers the room window being connected and starts the time-out.
  void Watch(QWidget* room);
  QWidget* Watched() const { return FRoom; }

  // The time-out's tick (tmrTimeOver runs it).
  void tmrTimeOverTimer();
  const QTimer& tmrTimeOver() const { return FTimeOver; }

  QLabel* lblStatus;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmLoginHint> ui;
  QWidget* FLobby;
  QPointer<QWidget> FRoom;
  QTimer FTimeOver;
};
