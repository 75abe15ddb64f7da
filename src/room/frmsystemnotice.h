#pragma once
// TfrmSystemNotice ("系统公告"): a notice of the site's staff to every
// room, marked as a system notice before it is sent.

#include <memory>

#include "room/noticeform.h"

namespace Ui {
class TfrmSystemNotice;
}

class TfrmSystemNotice : public TNoticeForm {
  Q_OBJECT

 public:
  static constexpr int MaxLength = 200;

  explicit TfrmSystemNotice(QWidget* owner = nullptr);
  ~TfrmSystemNotice() override;

 private:
  std::unique_ptr<Ui::TfrmSystemNotice> ui;
};
