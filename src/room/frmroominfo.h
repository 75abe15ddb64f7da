#pragma once
// TfrmRoomInfo ("房间信息"): the room settings of owners and managers. It
// edits a copy of the room's settings and texts, replaced at every
// opening, and hands the copies to the room (OnSaveRoomInfo) either one
// field at a time (the buttons beside the fields) or whole ("确定"). What
// the own user may change is narrowed at opening (rights.h); the service
// decides again.

#include <QDialog>
#include <QString>
#include <memory>

#include "room/roomrecords.h"
#include "room/welcomestyle.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace Ui {
class TfrmRoomInfo;
}

class TfrmRoomInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmRoomInfo(QWidget* owner = nullptr);
  ~TfrmRoomInfo() override;

  // Fills the form from the records and shows it, narrowed by the own
  // VIP kind and role.
  void Open(const TRoomInfo& room, const TRoomTexts& texts, quint16 vipKind, quint16 role);

  const TRoomInfo& RoomCopy() const { return FRoom; }
  const TRoomTexts& TextsCopy() const { return FTexts; }
  // The style text of the greeting, as "确定" wrote it last.
  const QString& WelcomeStyleText() const { return FStyleText; }

  // The buttons.
  void btnSetRoomOwnerClick();
  void btnSetDeputyClick(int number);  // 1 to 4
  void btnSetRoomPwdClick();
  void btnSetRoomNameClick();
  void btnSetSpeedClick();
  void btnOKClick();

  // The greeting's style as the four lists show it.
  TWelcomeStyle ChosenWelcomeStyle() const;

 signals:
  void OnSaveRoomInfo(const TRoomInfo& room, bool settingsChanged, const TRoomTexts& texts,
                      bool textsChanged);

 private:
  void ShowWelcomeStyle(const TWelcomeStyle& style);
  void SelectFontName(const QString& name);
  void SelectColor(quint32 color);
  void FillColors();
  void Narrow(quint16 vipKind, quint16 role);
  QLineEdit* DeputyEdit(int number) const;
  // A single-field change: sent at once with the texts unchanged.
  void SendSettings();
  // The switches the check boxes show.
  RoomSwitches CheckedSwitches() const;
  void CenterOnScreen();

  std::unique_ptr<Ui::TfrmRoomInfo> ui;
  TRoomInfo FRoom{};
  TRoomTexts FTexts{};
  QString FStyleText;
};
