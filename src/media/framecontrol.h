#pragma once
// TframeControl: the control bar under the video panels - the microphone
// button with its menu of microphone kinds, the send and receive volume
// sliders with their mute buttons, and the buttons for private microphone
// management and the advanced settings (both handled by the room, which
// connects their clicked signals).
//
// The bar only asks: a kind chosen from the menu reaches the room as
// OnMicRequest; the room answers with ShowMicState once the engine has
// decided.

#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QSlider;
class QToolButton;
class TSkinPictureButton;

namespace Ui {
class TframeControl;
}

class TframeControl : public QWidget {
  Q_OBJECT

 public:
  explicit TframeControl(QWidget* parent = nullptr);
  ~TframeControl() override;

  // The microphone button's skin element: "button_mic_state_1" to
  // "button_mic_state_4" for kinds 1 to 4, "button_mic_state_-1" for -1, 0
  // and every other value; the skin is applied again.
  void ShowMicState(int kind);
  static QString MicStateElement(int kind);

  // Handlers of the controls.
  void btnAddMicClick();
  void N1Click();    // public microphone
  void N2Click();    // private, open to everybody
  void VIP1Click();  // private, VIP users only
  void N3Click();    // private, needs the owner's consent
  void N4Click();    // leave the microphone

  // The controls, by the names the form gives them.
  TSkinPictureButton* btnAddMic;
  QPushButton* btnPersonMicmanager;
  QPushButton* btnAdvanceSet;
  QToolButton* btnVolumeSend;
  QToolButton* btnVolumeRece;
  QSlider* trdVolumeSend;
  QSlider* trdVolumeRece;
  QMenu* bsSkinPopupMenu1;
  QAction* N1;
  QAction* N2;
  QAction* VIP1;
  QAction* N3;
  QAction* N4;

 signals:
  // The microphone kind chosen: 1 public, 2 to 4 private, 0 leave.
  void OnMicRequest(int kind);

 private:
  void TakeControls();
  void BuildMicMenu();

  std::unique_ptr<Ui::TframeControl> ui;
};
