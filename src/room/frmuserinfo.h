#pragma once
// TfrmUserInfo ("查看好友信息"): what the service told about a user of the
// room - points, coins, the login address - beside the user's record of
// the user list. Read only; shown modally.

#include <QDialog>
#include <memory>

struct TRoomUser;

namespace Ui {
class TfrmUserInfo;
}

class TfrmUserInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmUserInfo(QWidget* owner = nullptr);
  ~TfrmUserInfo() override;

  // Fills the fields; ipAddress in network byte order.
  void FillDetail(quint32 userId, qint32 points, qint32 coins, quint32 ipAddress,
                  const TRoomUser& user);
  // Fills the fields and shows the form modally (it returns at once).
  void ShowDetail(quint32 userId, qint32 points, qint32 coins, quint32 ipAddress,
                  const TRoomUser& user);

 private:
  std::unique_ptr<Ui::TfrmUserInfo> ui;
};
