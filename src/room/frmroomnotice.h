#pragma once
// TfrmRoomNotice ("临时公告"): the temporary notice to the room, with the
// room-notice font and emotions.

#include <QPoint>
#include <memory>

#include "room/noticeform.h"

namespace Ui {
class TfrmRoomNotice;
}

class TfrmRoomNotice : public TNoticeForm {
  Q_OBJECT

 public:
  static constexpr int MaxLength = 800;

  explicit TfrmRoomNotice(QWidget* owner = nullptr);
  ~TfrmRoomNotice() override;

  // Shown centred on its owner window.
  void ShowNotice();
  // A picked emotion goes into the input.
  void InsertEmotion(const QString& fileName);

 signals:
  // "表情" was clicked; the point is where the mouse button went down.
  void OnSelectEmotion(const QPoint& at);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::TfrmRoomNotice> ui;
  QPoint FEmotionPoint;
};
