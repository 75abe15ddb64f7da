#pragma once
// TfrmLaba: the loudspeaker form ("小喇叭"). The user writes a short
// broadcast (at most 200 bytes) in the loudspeaker font - its style, name
// and colour, always 10 pt - with emotions from the shared picker, and
// "发送喇叭" (or Enter) hands it to the room (OnSendLaba), which has the
// service charge it. The form stays open after sending; closing hides it.
// The world loudspeaker's button is hidden, so every send is a small one.

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;
class TEmotionManager;
class THtmlChatEdit;
class TPressPoint;
class TframeFont;
struct TChatFont;

namespace Ui {
class TfrmLaba;
}

class TfrmLaba : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kFontSize = 10;

  // emotions: the catalogue the shared picker is made with when there is
  // none yet (may be nullptr: then only an existing picker opens).
  TfrmLaba(QWidget* owner, TEmotionManager* emotions);
  ~TfrmLaba() override;

  void btn2Click();
  void btnEmotionClick();
  void btnOKClick();
  void CheckBoxLabaClick();
  void CheckBoxWorldLabaClick();
  // A face picked in the picker, inserted into the input.
  void InsertEmotion(const QString& fp);

  QRadioButton* CheckBoxLaba;
  QRadioButton* CheckBoxWorldLaba;
  QLabel* lblaba;
  THtmlChatEdit* htmlchtdt;
  QWidget* pnlFont;
  TframeFont* frmFont;
  QPushButton* btn2;
  QPushButton* btnEmotion;
  QPushButton* btnOK;

 signals:
  // html: the message wrapped in its FONT element.
  void OnSendLaba(const QString& html, bool isWorld);

 private:
  void LabaPageReady();
  void LabaFontChanged(const TChatFont& font, const QString& fontText);

  std::unique_ptr<Ui::TfrmLaba> ui;
  TEmotionManager* FEmotions;
  TPressPoint* FEmotionPoint;
};
