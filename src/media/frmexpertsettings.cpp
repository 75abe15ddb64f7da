/*
 * Runs a settings dialog over its own TAudioSet: radio buttons apply a mode, each slider drives
 * the mixer line that LineOf gives for it, and the box drives the microphone boost. ReadMixer
 * carries values the other way, at construction and at each show, with the sliders' signals
 * blocked so that reading never writes. The volume program is looked up once, in the constructor,
 * and started from its link. The video window is made on first use and kept.
 */
#include "media/frmexpertsettings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardPaths>

#include "app/shell.h"
#include "media/audioset.h"
#include "ui_frmexpertsettings.h"

namespace {

// The desktops' volume programs, the most direct first.
const struct {
  const char* Program;
  // Unused places are null and are skipped when the arguments are copied; a program needing more
  // than two requires a larger array.
  const char* Arguments[2];
} kVolumePrograms[] = {
    {"pavucontrol", {}},
    {"gnome-control-center", {"sound"}},
    {"systemsettings", {"kcm_pulseaudio"}},
    {"mate-volume-control", {}},
    {"xfce4-pulseaudio-plugin", {}},
};

}  // namespace

TfrmExpertSettings::TProgram TfrmExpertSettings::VolumeProgram(const QStringList& paths) {
  for (const auto& p : kVolumePrograms) {
    // An empty path list makes findExecutable search the PATH. If only gnome-control-center is
    // installed, the first pass finds nothing and the second returns its full path with the
    // argument "sound".
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(p.Program), paths);
    if (found.isEmpty()) continue;
    TProgram program{found, {}};
    for (const char* argument : p.Arguments)
      if (argument) program.Arguments << QString::fromLatin1(argument);
    return program;
  }
  // The empty Program stands for "none"; the constructor and lblMoreVolumeClick test for it.
  return {};
}

TfrmExpertSettings::TfrmExpertSettings(QWidget* parent)
    : TfrmExpertSettings(TSetup{CreateSystemMixer(), {}, {}}, parent) {}

TfrmExpertSettings::TfrmExpertSettings(TSetup setup, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TfrmExpertSettings>()),
      FAudioSet(std::make_unique<TAudioSet>(std::move(setup.Mixer))),
      FVideoSetup(std::move(setup.Video)),
      FVolumeProgram(VolumeProgram(setup.ProgramPaths)) {
  ui->setupUi(this);
  setFixedSize(385, 450);
  rbSing = ui->rbSing;
  rbTalk = ui->rbTalk;
  rbMusicOnly = ui->rbMusicOnly;
  tbMaster = ui->tbMaster;
  tbAccompany = ui->tbAccompany;
  tbPlayMic = ui->tbPlayMic;
  tbStereoMix = ui->tbStereoMix;
  tbRecordMic = ui->tbRecordMic;
  chkBoost = ui->chkBoost;
  lblMoreVolume = ui->lblMoreVolume;
  lblOpenVideo = ui->lblOpenVideo;
  btnClose = ui->btnClose;

  // A mode applies when its button becomes checked, by a click or by code.
  connect(rbSing, &QRadioButton::toggled, this, [this](bool on) {
    // Moving from one button to another raises toggled on both, off for the old and on for the
    // new. Acting on "on" alone applies one mode per change.
    if (on) rbSingClick();
  });
  connect(rbTalk, &QRadioButton::toggled, this, [this](bool on) {
    if (on) rbTalkClick();
  });
  connect(rbMusicOnly, &QRadioButton::toggled, this, [this](bool on) {
    if (on) rbMusicOnlyClick();
  });
  for (QSlider* bar : {tbMaster, tbAccompany, tbPlayMic, tbStereoMix, tbRecordMic})
    connect(bar, &QSlider::valueChanged, this, [this, bar] { TrackBarChange(bar); });
  // Uses clicked, which setChecked does not raise, so ReadMixer and chkBoostClick can set the mark
  // without starting another change.
  connect(chkBoost, &QCheckBox::clicked, this, &TfrmExpertSettings::chkBoostClick);
  connect(lblMoreVolume, &QLabel::linkActivated, this, &TfrmExpertSettings::lblMoreVolumeClick);
  connect(lblOpenVideo, &QLabel::linkActivated, this, &TfrmExpertSettings::lblOpenVideoClick);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);

  // Without a volume program on this desktop the words stay, greyed and
  // no longer a link (a label draws its links in the link colour even
  // when disabled).
  if (FVolumeProgram.Program.isEmpty()) {
    lblMoreVolume->setText(QString::fromUtf8("更多音量调节"));
    lblMoreVolume->setEnabled(false);
  } else {
    lblMoreVolume->setToolTip(QFileInfo(FVolumeProgram.Program).fileName());
  }
  ReadMixer();
}

TfrmExpertSettings::~TfrmExpertSettings() = default;

// Any slider not tested for here counts as the recorded microphone, so a new one needs its own
// test.
int TfrmExpertSettings::LineOf(const QSlider* bar) const {
  if (bar == tbMaster) return TAudioSet::kPlaybackLine;
  if (bar == tbAccompany) return TAudioSet::kWaveOutLine;
  if (bar == tbPlayMic) return TAudioSet::kPlaybackMicLine;
  if (bar == tbStereoMix) return TAudioSet::kRecordStereoMixLine;
  return TAudioSet::kRecordMicLine;
}

// The bars and the box show what the mixer holds; nothing is written back.
void TfrmExpertSettings::ReadMixer() {
  for (QSlider* bar : {tbMaster, tbAccompany, tbPlayMic, tbStereoMix, tbRecordMic}) {
    // The sliders are already connected to TrackBarChange; unblocked, each setValue that moved one
    // would write to the mixer.
    const QSignalBlocker quiet(bar);
    bar->setValue(FAudioSet->GetVolume(LineOf(bar)));
  }
  chkBoost->setChecked(FAudioSet->GetMicBoost());
}

void TfrmExpertSettings::showEvent(QShowEvent* event) {
  ReadMixer();
  // Centred once, and only without a parent; later shows keep the place the user moved the window
  // to.
  if (!FCentred && !parentWidget()) {
    FCentred = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      // The frame's rectangle is used because move places the frame's corner, title bar included.
      // availableGeometry leaves out the desktop's panels.
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QDialog::showEvent(event);
}

void TfrmExpertSettings::rbSingClick() { FAudioSet->SetKaraokeMode(); }
void TfrmExpertSettings::rbTalkClick() { FAudioSet->SetSpeechMode(); }
void TfrmExpertSettings::rbMusicOnlyClick() { FAudioSet->SetMusicMode(); }

void TfrmExpertSettings::TrackBarChange(QSlider* bar) {
  FAudioSet->SetVolume(LineOf(bar), bar->value());
}

// The click has already turned the mark over: the boost goes to what the
// mark shows now, the opposite of what it showed, and the mark then shows
// what the mixer took.
void TfrmExpertSettings::chkBoostClick() {
  FAudioSet->SetMicBoost(chkBoost->isChecked());
  chkBoost->setChecked(FAudioSet->GetMicBoost());
}

void TfrmExpertSettings::lblMoreVolumeClick() {
  // The disabled label offers no link, but the handler can also be called directly.
  if (FVolumeProgram.Program.isEmpty()) return;
  Shell().StartProgram(FVolumeProgram.Program, FVolumeProgram.Arguments);
}

void TfrmExpertSettings::lblOpenVideoClick() {
  emit OnOpenVideoDevice();
  // The first call makes the window as a child of this dialog, which then owns it; later calls
  // bring the same one to the front.
  if (!FVideoWizzard) {
    FVideoWizzard = new TfrmVideoWizzard(this, FVideoSetup);
    FVideoWizzard->setObjectName(QStringLiteral("frmVideoWizzard"));
  }
  FVideoWizzard->show();
  FVideoWizzard->raise();
  FVideoWizzard->activateWindow();
}
