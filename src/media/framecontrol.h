#pragma once
// TframeControl: the control bar under the video panels - the microphone
// button with its menu of microphone kinds, the send and receive volume
// sliders with their mute buttons, the audio menu (music, karaoke or
// speech, microphone boost, recording sources), and the buttons for
// private microphone management and the advanced settings (both handled
// by the room, which connects their clicked signals).
//
// The bar only asks: a kind chosen from the menu reaches the room as
// OnMicRequest; the room answers with ShowMicState once the engine has
// decided. The volumes, mutes and audio modes are the bar's own: it drives
// the system's mixer through its TAudioSet.

#include <QWidget>
#include <memory>

class IMixerBackend;
class QAction;
class QMenu;
class TAudioSet;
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
  // Over the system's mixer.
  explicit TframeControl(QWidget* parent = nullptr);
  // Over the given mixer (none: no mixer at all).
  explicit TframeControl(std::unique_ptr<IMixerBackend> mixer, QWidget* parent = nullptr);
  ~TframeControl() override;

  TAudioSet& AudioSet() { return *FAudioSet; }

  // The microphone button's skin element: "button_mic_state_1" to
  // "button_mic_state_4" for kinds 1 to 4, "button_mic_state_-1" for -1, 0
  // and every other value; the skin is applied again.
  void ShowMicState(int kind);
  static QString MicStateElement(int kind);

  // Handlers of the controls.
  void btnAddMicClick();
  void N1Click();              // public microphone
  void N2Click();              // private, open to everybody
  void VIP1Click();            // private, VIP users only
  void N3Click();              // private, needs the owner's consent
  void N4Click();              // leave the microphone
  void sldVolumeSendChange();  // lines 1 and 2
  void sldVolumeReceChange();  // line 0
  void btnVolumeSendClick();   // mutes lines 1 and 2 while down
  void btnVolumeReceClick();   // mutes line 0 while down
  void btnAudiosetClick();
  // Before the audio menu shows: the boost and source check marks from
  // the mixer.
  void popAudioSetPopup();
  void NMisucClick();
  void NKalaOKClick();
  void NSpeakClick();
  void NMicPhoneIncreaseClick();
  // A recording source's item: that source on when its item was unchecked,
  // off when checked.
  void SourceItemClick(int index);

  // The controls, by the names the form gives them.
  TSkinPictureButton* btnAddMic;
  QPushButton* btnPersonMicmanager;
  QPushButton* btnAdvanceSet;
  QToolButton* btnVolumeSend;
  QToolButton* btnVolumeRece;
  QToolButton* btnAudioset;
  QSlider* trdVolumeSend;
  QSlider* trdVolumeRece;
  QMenu* bsSkinPopupMenu1;
  QAction* N1;
  QAction* N2;
  QAction* VIP1;
  QAction* N3;
  QAction* N4;
  QMenu* popAudioSet;
  QAction* NMisuc;
  QAction* NKalaOK;
  QAction* NSpeak;
  QAction* NMicPhoneIncrease;
  QMenu* NSelectSourceLine;

 signals:
  // The microphone kind chosen: 1 public, 2 to 4 private, 0 leave.
  void OnMicRequest(int kind);

 private:
  void TakeControls();
  void BuildMicMenu();
  void BuildAudioMenu();
  void StartVolumes();

  std::unique_ptr<Ui::TframeControl> ui;
  std::unique_ptr<TAudioSet> FAudioSet;
};
