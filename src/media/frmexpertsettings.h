#pragma once
// TfrmExpertSettings: the advanced settings window of the microphone bar.
// Three ways of using the microphone (singing with mixing, talking with the
// microphone alone, playing music with the microphone muted), each applied
// when its button becomes checked; the playback and recording volumes of
// the mixer's lines with the microphone boost; a link to the desktop's own
// volume program and one to the video device window. It owns its
// TAudioSet.

#include <QDialog>
#include <QStringList>
#include <memory>

#include "media/frmvideowizzard.h"

class IMixerBackend;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class TAudioSet;

namespace Ui {
class TfrmExpertSettings;
}

class TfrmExpertSettings : public QDialog {
  Q_OBJECT

 public:
  struct TSetup {
    // The mixer; nullptr: none at all.
    std::unique_ptr<IMixerBackend> Mixer;
    // What the video device window is made with.
    TfrmVideoWizzard::TSetup Video;
    // Where the desktop's volume programs are looked for; empty: the PATH.
    QStringList ProgramPaths;
  };

  // A desktop volume program and its arguments.
  struct TProgram {
    QString Program;  // the full path; empty when none is installed
    QStringList Arguments;
  };
  // The first volume program installed: pavucontrol, then the sound pages
  // of the GNOME, KDE, MATE and Xfce settings.
  static TProgram VolumeProgram(const QStringList& paths = {});

  // Over the system's mixer.
  explicit TfrmExpertSettings(QWidget* parent = nullptr);
  TfrmExpertSettings(TSetup setup, QWidget* parent = nullptr);
  ~TfrmExpertSettings() override;

  TAudioSet& AudioSet() { return *FAudioSet; }
  // The video device window once opened, else nullptr.
  TfrmVideoWizzard* VideoWizzard() const { return FVideoWizzard; }

  // Handlers of the controls.
  void rbSingClick();       // karaoke mode
  void rbTalkClick();       // speech mode
  void rbMusicOnlyClick();  // music mode
  void chkBoostClick();
  void lblMoreVolumeClick();
  void lblOpenVideoClick();
  // Each bar and its mixer line.
  void TrackBarChange(QSlider* bar);

  // The controls, by the names the form gives them.
  QRadioButton* rbSing;
  QRadioButton* rbTalk;
  QRadioButton* rbMusicOnly;
  QSlider* tbMaster;     // line 0, the master volume
  QSlider* tbAccompany;  // line 3, the programs' sound
  QSlider* tbPlayMic;    // line 2, the microphone heard
  QSlider* tbStereoMix;  // line 4, what you hear, recorded
  QSlider* tbRecordMic;  // line 1, the microphone recorded
  QCheckBox* chkBoost;
  QLabel* lblMoreVolume;
  QLabel* lblOpenVideo;
  QPushButton* btnClose;

 signals:
  // "打开本地视频" was chosen; the window opens the video device window
  // itself as well.
  void OnOpenVideoDevice();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  int LineOf(const QSlider* bar) const;
  void ReadMixer();

  std::unique_ptr<Ui::TfrmExpertSettings> ui;
  std::unique_ptr<TAudioSet> FAudioSet;
  TfrmVideoWizzard::TSetup FVideoSetup;
  TProgram FVolumeProgram;
  TfrmVideoWizzard* FVideoWizzard = nullptr;
  bool FCentred = false;
};
