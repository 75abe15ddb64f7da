#pragma once
// TAVWizardForm: the audio and video setup wizard. Five pages - welcome,
// device choice, the sound test, the camera test and the end - lead the
// user through choosing the camera, the microphone and the speaker; the
// last page's button saves the choice to AVSet.ini (VideoDrvIndex,
// AudioInDrvIndex, AudioOutDrvIndex: positions in the device lists, -1 for
// none), the camera also to the user's settings store, and closes.
//
// The room opens it from its video settings command: make it once, keep
// it, and exec() it (or open()) each time; each showing starts on the
// first page. Only a finished wizard writes anything.

#include <QDialog>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/mediax/mediadevices.h"

typedef struct _GstElement GstElement;
class ISoundTestMixer;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class TSoundTest;
class TVideoPreview;

namespace Ui {
class TAVWizardForm;
}

// Where the setup windows find the devices: by default the machine's
// (mediadevices); a test may present lists and elements of its own. Names
// may throw std::exception when a list cannot be read.
struct TAVSetupDevices {
  std::function<QStringList(mediadevices::Kind)> Names = &mediadevices::Names;
  // A new floating element for the device at a position, nullptr for none.
  std::function<GstElement*(mediadevices::Kind, int)> Element = &mediadevices::CreateElement;
};

// The AVSet.ini section and keys the setup windows write.
namespace avsetup {
inline constexpr char kSection[] = "AVSet";
inline constexpr char kVideoKey[] = "VideoDrvIndex";
inline constexpr char kAudioInKey[] = "AudioInDrvIndex";
inline constexpr char kAudioOutKey[] = "AudioOutDrvIndex";
inline constexpr char kStoreName[] = "DedoDare";

// VideoDrvIndex of AVSet.ini in the program folder, 0 when missing.
int ReadVideoDrvIndex();
// Writes the three positions to AVSet.ini at once.
bool WriteChoice(int camera, int microphone, int speaker);
bool WriteVideoDrvIndex(int camera);
// VideoDrvIndex of the user's settings store (nullptr: the system's
// "DedoDare" store).
void StoreVideoDrvIndex(QSettings* store, int camera);
}  // namespace avsetup

// The wizard's pages, in order.
enum class TWizardPage { WelCome, DriverSelect, ATest, VTest, Finish };
inline constexpr int kWizardPageCount = 5;

// The page that Next (Forward) or Back leads to from Page: one step, then
// on past the sound test without microphone and speaker and past the
// camera test without a camera.
TWizardPage WizardStep(TWizardPage page, bool forward, bool camera, bool microphone, bool speaker);

class TAVWizardForm : public QDialog {
  Q_OBJECT

 public:
  struct TSetup {
    TAVSetupDevices Devices;
    // Where VideoDrvIndex is also kept; nullptr: the system's store.
    QSettings* Store = nullptr;
    // The volume controls of the sound test page; nullptr: none (the
    // sliders move and nothing is written).
    ISoundTestMixer* Mixer = nullptr;
  };

  static constexpr int kMixerStart = 32767;

  // The sound test page's volume controls over the system's mixer.
  static std::unique_ptr<ISoundTestMixer> SystemMixer();

  // The machine's devices, the system's settings store and the system's
  // mixer (TAudioSet).
  explicit TAVWizardForm(QWidget* parent = nullptr);
  TAVWizardForm(QWidget* parent, TSetup setup);
  ~TAVWizardForm() override;

  TWizardPage Page() const;
  // The chosen positions in the device lists; -1 for none.
  int Camera() const;
  int Microphone() const;
  int Speaker() const;

  // The running sound test and camera preview (tests read them).
  TSoundTest& SoundTest() { return *FSoundTest; }
  TVideoPreview& Preview() { return *FPreview; }

  // The buttons' handlers.
  void btnNextClick();
  void btnBackClick();
  void btnCancelClick();
  void btnVideoAdjustClick();

  // The controls, by the names the form gives them.
  QLabel* imgStrip;
  QStackedWidget* Pages;
  QComboBox* cbVideo;
  QComboBox* cbAudioIn;
  QComboBox* cbAudioOut;
  QSlider* tbInVolume;
  QSlider* tbOutVolume;
  QProgressBar* pbInLevel;
  QProgressBar* pbOutLevel;
  QPushButton* btnVideoAdjust;
  QPushButton* btnBack;
  QPushButton* btnNext;
  QPushButton* btnCancel;

  // The picture strip at the wizard's left.
  static QPixmap StripPicture(const QSize& size);

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void FillDevices();
  void FillBox(QComboBox* box, const QStringList& names);
  void SetCaptions();
  void GoTo(TWizardPage page);
  void StopMedia();
  void StartSoundTest();
  void StartPreview();
  void MixerChanged(int line, int value);
  void SliderMoved(QSlider* slider, int value);
  void Save();

  std::unique_ptr<Ui::TAVWizardForm> ui;
  TSetup FSetup;
  std::unique_ptr<ISoundTestMixer> FOwnMixer;  // the system's, when none is given
  std::unique_ptr<TSoundTest> FSoundTest;
  TVideoPreview* FPreview = nullptr;
  bool FFromMixer = false;  // a slider moves for the mixer: no writing back
};
