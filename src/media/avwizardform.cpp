/*
 * Runs a five-page setup dialog in which GoTo is the single way between pages: it stops whatever
 * the last page had running, then starts the sound test or the camera preview if the new page
 * needs one. WizardStep picks the target page from the devices chosen in the three boxes, whose
 * indexes are shifted by one from device positions. On the sound page the sliders and the mixer
 * update each other, and FFromMixer marks slider moves that must not be written back. Nothing is
 * stored until the button of the last page calls Save; cancelling only stops the media.
 */
#include "media/avwizardform.h"

#include <QComboBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>

#include "common/apppath.h"
#include "common/inifile.h"
#include "common/log.h"
#include "media/soundtest.h"
#include "media/soundtestaudioset.h"
#include "media/soundtestmixer.h"
#include "media/videoadjustpreview.h"
#include "ui_avwizardform.h"

namespace avsetup {

namespace {
// The name is appended directly, so AppPath has to end with a separator.
QString IniName() { return AppPath() + "AVSet.ini"; }
}  // namespace

// A missing key reads as 0, the first camera, which differs from a stored -1 for no camera.
int ReadVideoDrvIndex() { return IniFile(IniName()).ReadInteger(kSection, kVideoKey, 0); }

bool WriteChoice(int camera, int microphone, int speaker) {
  IniFile ini(IniName());
  return ini.WriteStrings(kSection, {{kVideoKey, QString::number(camera)},
                                     {kAudioInKey, QString::number(microphone)},
                                     {kAudioOutKey, QString::number(speaker)}});
}

bool WriteVideoDrvIndex(int camera) {
  IniFile ini(IniName());
  return ini.WriteInteger(kSection, kVideoKey, camera);
}

// The caller keeps ownership of a given store. In both branches sync writes the value out at once
// instead of leaving it pending in QSettings.
void StoreVideoDrvIndex(QSettings* store, int camera) {
  if (store) {
    store->setValue(kVideoKey, camera);
    store->sync();
    return;
  }
  QSettings system(kStoreName);
  system.setValue(kVideoKey, camera);
  system.sync();
}

}  // namespace avsetup

// Steps in one direction until a usable page turns up. Forward from DriverSelect (1) with no
// device at all, 2 and 3 are skipped and Finish (4) is returned; back from Finish with a
// microphone but no camera, 3 is skipped and ATest (2) is returned.
TWizardPage WizardStep(TWizardPage page, bool forward, bool camera, bool microphone, bool speaker) {
  int next = static_cast<int>(page);
  const int step = forward ? 1 : -1;
  for (;;) {
    next += step;
    // The two range checks come before the cast and also end the loop: next moves one way only, so
    // it either meets a usable page or leaves 0..4 and is clamped to the first or last page.
    if (next < 0) return TWizardPage::WelCome;
    if (next >= kWizardPageCount) return TWizardPage::Finish;
    const auto candidate = static_cast<TWizardPage>(next);
    if (candidate == TWizardPage::ATest && !microphone && !speaker) continue;
    if (candidate == TWizardPage::VTest && !camera) continue;
    return candidate;
  }
}

namespace {

// The texts of the wizard, by the name of the control that shows them.
struct TCaption {
  // Has to equal the object name in the form, because SetCaptions finds the widget by it.
  const char* control;
  const char* text;
};
const TCaption kCaptions[] = {
    {"lblWelcomeTitle", "欢迎使用音频和视频调节向导"},
    {"lblWelcome",
     "本向导将帮助您选择聊天室使用的摄象机、麦克风和扬声器，并调节它们的音量和画面。"},
    {"lblPrepare",
     "开始之前，请确认摄象机、麦克风和扬声器（或耳机）已经连接到电脑上，并关闭其它正在使用这些设备"
     "的程序。"},
    {"lblWelcomeNext", "单击“下一步”继续。"},
    {"lblDriverTitle", "选择设备"},
    {"lblDriverHint", "请选择您要使用的设备。没有某种设备时请选择“无”。"},
    {"lblVideo", "摄象机(&C):"},
    {"lblAudioIn", "麦克风(M):"},
    {"lblAudioOut", "扬声器(&S):"},
    {"lblATestTitle", "调节音量"},
    {"lblATest", "请对着麦克风说话，您应该能从扬声器中听到自己的声音。拖动滑块调节音量。"},
    {"lblInVolume", "麦克风音量:"},
    {"lblOutVolume", "扬声器音量:"},
    {"lblVTestTitle", "测试摄象机"},
    {"lblVideoHint",
     "如果您能在下面的窗口中看到自己的图像，说明摄象机工作正常。单击“画面调节”可以调节图像。"},
    {"btnVideoAdjust", "画面调节"},
    {"lblFinishTitle", "完成音频和视频调节向导"},
    {"lblFinish", "您已经完成了音频和视频设备的设置。单击“结束”保存设置并关闭向导。"},
    {"lblFinishNote", "新的设置在重新进入聊天室后生效。"},
    {"btnBack", "< 上一步(&B)"},
    {"btnCancel", "取消"},
};
const char kNextCaption[] = "下一步(&N) >";
const char kFinishCaption[] = "结束";
const char kNoDevice[] = "无";

}  // namespace

std::unique_ptr<ISoundTestMixer> TAVWizardForm::SystemMixer() {
  return std::make_unique<TSoundTestAudioSet>(CreateSystemMixer());
}

// The delegated constructor finishes with a null Mixer, which is harmless because it only goes as
// far as the welcome page. FOwnMixer owns the mixer; FSetup.Mixer merely points to it.
TAVWizardForm::TAVWizardForm(QWidget* parent) : TAVWizardForm(parent, TSetup{}) {
  FOwnMixer = SystemMixer();
  FSetup.Mixer = FOwnMixer.get();
}

// A Mixer or Store passed in setup stays the caller's and must outlive the form, since the
// destructor still goes through StopMedia. The preview and the control pointers have to be set
// before GoTo at the end, which uses them.
TAVWizardForm::TAVWizardForm(QWidget* parent, TSetup setup)
    : QDialog(parent),
      ui(std::make_unique<Ui::TAVWizardForm>()),
      FSetup(std::move(setup)),
      FSoundTest(std::make_unique<TSoundTest>()) {
  ui->setupUi(this);
  setWindowTitle(QStringLiteral("音频和视频调节向导"));
  setFixedSize(449, 287);
  imgStrip = ui->imgStrip;
  Pages = ui->Pages;
  cbVideo = ui->cbVideo;
  cbAudioIn = ui->cbAudioIn;
  cbAudioOut = ui->cbAudioOut;
  tbInVolume = ui->tbInVolume;
  tbOutVolume = ui->tbOutVolume;
  pbInLevel = ui->pbInLevel;
  pbOutLevel = ui->pbOutLevel;
  btnVideoAdjust = ui->btnVideoAdjust;
  btnBack = ui->btnBack;
  btnNext = ui->btnNext;
  btnCancel = ui->btnCancel;
  ui->lblVideo->setBuddy(cbVideo);
  ui->lblAudioIn->setBuddy(cbAudioIn);
  ui->lblAudioOut->setBuddy(cbAudioOut);
  imgStrip->setPixmap(StripPicture(imgStrip->size()));

  auto* previewLayout = new QVBoxLayout(ui->pnlVideo);
  previewLayout->setContentsMargins(0, 0, 0, 0);
  FPreview = new TVideoPreview(ui->pnlVideo);
  FPreview->setObjectName("VideoPreview");
  previewLayout->addWidget(FPreview);

  // The level meters take the peaks but stay hidden.
  pbInLevel->hide();
  pbOutLevel->hide();
  connect(FSoundTest.get(), &TSoundTest::OnPeak, pbInLevel, &QProgressBar::setValue);
  connect(FSoundTest.get(), &TSoundTest::OnPeak, pbOutLevel, &QProgressBar::setValue);

  connect(btnNext, &QPushButton::clicked, this, &TAVWizardForm::btnNextClick);
  connect(btnBack, &QPushButton::clicked, this, &TAVWizardForm::btnBackClick);
  connect(btnCancel, &QPushButton::clicked, this, &TAVWizardForm::btnCancelClick);
  connect(btnVideoAdjust, &QPushButton::clicked, this, &TAVWizardForm::btnVideoAdjustClick);
  // valueChanged also fires when code calls setValue, so SliderMoved has to tell those moves from
  // the user's.
  connect(tbInVolume, &QSlider::valueChanged, this,
          [this](int value) { SliderMoved(tbInVolume, value); });
  connect(tbOutVolume, &QSlider::valueChanged, this,
          [this](int value) { SliderMoved(tbOutVolume, value); });

  FillDevices();
  SetCaptions();
  GoTo(TWizardPage::WelCome);
}

// The body runs before the members and child widgets are destroyed, so the preview, the sound test
// and the mixer can still be stopped here.
TAVWizardForm::~TAVWizardForm() { StopMedia(); }

// Item 0 is always the "none" entry, so the device at position p sits at index p + 1. With two
// devices the box holds three items and preselects index 1, device 0; with no names it stays on
// item 0 and is disabled.
void TAVWizardForm::FillBox(QComboBox* box, const QStringList& names) {
  box->clear();
  box->addItem(QString::fromUtf8(kNoDevice));
  box->addItems(names);
  box->setCurrentIndex(names.isEmpty() ? 0 : 1);
  box->setEnabled(!names.isEmpty());
}

// Called once, from the constructor, so later showings keep the same lists and the user's last
// selections. An unavailable sound test is only logged and does not keep the boxes from being
// filled.
void TAVWizardForm::FillDevices() {
  using mediadevices::Kind;
  QString error;
  if (!TSoundTest::Available(&error))
    WriteLog(QStringLiteral("TAVWizardForm FormCreate:  WaveFormatEx") + error);
  // Each list on its own: one that fails leaves "无" alone in its box.
  auto names = [this](Kind kind, const char* what) {
    try {
      return FSetup.Devices.Names(kind);
    } catch (const std::exception& e) {
      WriteLog(QStringLiteral("TAVWizardForm FormCreate:  ") + QString::fromUtf8(what) +
               QString::fromUtf8(e.what()));
    }
    return QStringList();
  };
  FillBox(cbVideo, names(Kind::Camera, "TSysDevEnum"));
  FillBox(cbAudioIn, names(Kind::Microphone, "GetWavInDriverList"));
  FillBox(cbAudioOut, names(Kind::Speaker, "GetWavInDriverList"));
}

// Names with no matching label or button are passed over, since the casts of a null widget give
// null. The Next button is not in the table because its text depends on the page.
void TAVWizardForm::SetCaptions() {
  for (const TCaption& caption : kCaptions) {
    const QString text = QString::fromUtf8(caption.text);
    QWidget* control = findChild<QWidget*>(caption.control);
    if (auto* label = qobject_cast<QLabel*>(control))
      label->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(control))
      button->setText(text);
  }
  const bool last = Page() == TWizardPage::Finish;
  btnNext->setText(QString::fromUtf8(last ? kFinishCaption : kNextCaption));
}

// Spontaneous show events come from the window system, such as restoring a minimised window; they
// must not throw the user back to the first page.
void TAVWizardForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {
    GoTo(TWizardPage::WelCome);
    SetCaptions();
    // Centred on the screen, whoever opened it.
    if (QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
  }
  QDialog::showEvent(event);
}

// The page is not stored separately, so the stack's pages must be in the order of TWizardPage.
TWizardPage TAVWizardForm::Page() const { return static_cast<TWizardPage>(Pages->currentIndex()); }

// Undoes the shift made by FillBox: index 0 gives -1 for none, index 1 gives device 0.
int TAVWizardForm::Camera() const { return cbVideo->currentIndex() - 1; }
int TAVWizardForm::Microphone() const { return cbAudioIn->currentIndex() - 1; }
int TAVWizardForm::Speaker() const { return cbAudioOut->currentIndex() - 1; }

// StopMedia must come before the two starts: it closes the mixer, stops both tests and disables
// the adjust button, which would undo what the new page has just begun.
void TAVWizardForm::GoTo(TWizardPage page) {
  Pages->setCurrentIndex(static_cast<int>(page));
  StopMedia();
  btnBack->setEnabled(page != TWizardPage::WelCome);
  btnNext->setText(QString::fromUtf8(page == TWizardPage::Finish ? kFinishCaption : kNextCaption));
  if (page == TWizardPage::ATest) StartSoundTest();
  if (page == TWizardPage::VTest) StartPreview();
}

void TAVWizardForm::btnNextClick() {
  if (Page() == TWizardPage::Finish) {
    Save();
    StopMedia();
    accept();
    return;
  }
  GoTo(WizardStep(Page(), true, Camera() >= 0, Microphone() >= 0, Speaker() >= 0));
}

void TAVWizardForm::btnBackClick() {
  if (Page() == TWizardPage::WelCome) return;
  GoTo(WizardStep(Page(), false, Camera() >= 0, Microphone() >= 0, Speaker() >= 0));
}

void TAVWizardForm::btnCancelClick() { reject(); }

// Escape and the window's close button also end in reject, so stopping the media here covers them
// along with Cancel.
void TAVWizardForm::reject() {
  StopMedia();
  QDialog::reject();
}

// Also called when nothing has been started, as from the constructor, hence the check that the
// mixer exists and is open.
void TAVWizardForm::StopMedia() {
  FPreview->Stop();
  FSoundTest->Stop();
  if (FSetup.Mixer && FSetup.Mixer->IsOpen()) FSetup.Mixer->Close();
  btnVideoAdjust->setEnabled(false);
}

void TAVWizardForm::StartSoundTest() {
  const bool microphone = Microphone() >= 0, speaker = Speaker() >= 0;
  tbInVolume->setEnabled(microphone);
  tbOutVolume->setEnabled(speaker);
  if (!microphone && !speaker) return;
  using Line = ISoundTestMixer::Line;
  if (ISoundTestMixer* mixer = FSetup.Mixer) {
    // The callback holds this, so the mixer must be closed before the form goes; StopMedia does
    // that.
    mixer->Open(Microphone(), Speaker(), [this](Line line, int value) {
      MixerChanged(line == Line::Microphone ? 0 : 1, value);
    });
    // The sliders show the controls' values, then both start from the
    // middle, written to the mixer.
    FFromMixer = true;
    for (auto [slider, line] :
         {std::pair{tbInVolume, Line::Microphone}, {tbOutVolume, Line::Speaker}}) {
      // A negative volume means there is no reading to show, and that step is skipped.
      const int value = mixer->Volume(line);
      if (value >= 0) slider->setValue(value);
      slider->setValue(kMixerStart);
    }
    FFromMixer = false;
    // FFromMixer kept the slider moves above from reaching the mixer, so the starting value is
    // written explicitly. A control that stood at 50000 changes to 32767 only here.
    mixer->SetVolume(Line::Microphone, kMixerStart);
    mixer->SetVolume(Line::Speaker, kMixerStart);
  } else {
    FFromMixer = true;
    tbInVolume->setValue(kMixerStart);
    tbOutVolume->setValue(kMixerStart);
    FFromMixer = false;
  }
  using mediadevices::Kind;
  // A side without a chosen device is passed as nullptr; the early return above rules out both
  // being unchosen.
  GstElement* source =
      microphone ? FSetup.Devices.Element(Kind::Microphone, Microphone()) : nullptr;
  GstElement* sink = speaker ? FSetup.Devices.Element(Kind::Speaker, Speaker()) : nullptr;
  FSoundTest->Start(source, sink);
}

void TAVWizardForm::StartPreview() {
  if (Camera() < 0) return;
  FPreview->Start(FSetup.Devices.Element(mediadevices::Kind::Camera, Camera()));
  // Adjustments are asked for only after Start, when the preview has been given its camera.
  // Without a camera the button stays disabled, as StopMedia left it.
  btnVideoAdjust->setEnabled(FPreview->HasAdjustments());
}

void TAVWizardForm::btnVideoAdjustClick() { FPreview->ShowAdjustments(this); }

void TAVWizardForm::MixerChanged(int line, int value) {
  QSlider* slider = line == 0 ? tbInVolume : tbOutVolume;
  FFromMixer = true;
  slider->setValue(value);
  FFromMixer = false;
}

// Only a move by the user while the mixer is open gets through.
void TAVWizardForm::SliderMoved(QSlider* slider, int value) {
  if (FFromMixer || !FSetup.Mixer || !FSetup.Mixer->IsOpen()) return;
  FSetup.Mixer->SetVolume(
      slider == tbInVolume ? ISoundTestMixer::Line::Microphone : ISoundTestMixer::Line::Speaker,
      value);
}

// No device is saved as -1, and the camera goes to both places.
void TAVWizardForm::Save() {
  avsetup::WriteChoice(Camera(), Microphone(), Speaker());
  avsetup::StoreVideoDrvIndex(FSetup.Store, Camera());
}

QPixmap TAVWizardForm::StripPicture(const QSize& size) {
  QPixmap picture(size);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(0x1f, 0x4e, 0x9c));
  sky.setColorAt(1, QColor(0x7f, 0xb2, 0xe8));
  // A new QPixmap has undefined content, so this fill has to cover the whole picture.
  p.fillRect(picture.rect(), sky);
  // Soft rings behind the devices.
  p.setPen(Qt::NoPen);
  // Radii run 90, 72, 54, 36 with alpha 18, 24, 30, 36; the discs overlap, so the white builds up
  // towards the centre.
  for (int i = 0; i < 4; ++i) {
    p.setBrush(QColor(255, 255, 255, 18 + i * 6));
    const int r = 90 - i * 18;
    p.drawEllipse(QPoint(size.width() / 2, size.height() / 3), r, r);
  }
  const QPointF c(size.width() / 2.0, size.height() / 3.0);
  // A camera: a body, a lens, a stand.
  p.setBrush(QColor(0xf4, 0xf6, 0xfa));
  p.drawRoundedRect(QRectF(c.x() - 26, c.y() - 24, 52, 40), 10, 10);
  p.setBrush(QColor(0x22, 0x2a, 0x38));
  p.drawEllipse(c + QPointF(0, -4), 13, 13);
  p.setBrush(QColor(0x5d, 0x9c, 0xec));
  p.drawEllipse(c + QPointF(0, -4), 6, 6);
  p.setBrush(QColor(0xf4, 0xf6, 0xfa));
  p.drawRect(QRectF(c.x() - 3, c.y() + 16, 6, 10));
  p.drawRoundedRect(QRectF(c.x() - 18, c.y() + 25, 36, 6), 3, 3);
  // A microphone below it.
  const QPointF m(size.width() / 2.0 - 22, size.height() * 0.72);
  p.drawRoundedRect(QRectF(m.x() - 7, m.y() - 22, 14, 26), 7, 7);
  QPen stand(QColor(0xf4, 0xf6, 0xfa), 2.5);
  p.setPen(stand);
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 200 to 340
  // degrees is the cradle under the microphone.
  p.drawArc(QRectF(m.x() - 11, m.y() - 12, 22, 22), 200 * 16, 140 * 16);
  p.drawLine(m + QPointF(0, 10), m + QPointF(0, 18));
  p.drawLine(m + QPointF(-7, 18), m + QPointF(7, 18));
  // A speaker with its sound waves.
  const QPointF s(size.width() / 2.0 + 16, size.height() * 0.72 - 6);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xf4, 0xf6, 0xfa));
  QPainterPath cone;
  cone.moveTo(s + QPointF(-8, -5));
  cone.lineTo(s + QPointF(-2, -5));
  cone.lineTo(s + QPointF(6, -12));
  cone.lineTo(s + QPointF(6, 12));
  cone.lineTo(s + QPointF(-2, 5));
  cone.lineTo(s + QPointF(-8, 5));
  cone.closeSubpath();
  p.drawPath(cone);
  p.setPen(stand);
  p.setBrush(Qt::NoBrush);
  // Both arcs are centred on the cone's wide edge, 6 right of s, and span 45 degrees either side
  // of three o'clock.
  for (int r : {8, 14})
    p.drawArc(QRectF(s.x() + 6 - r, s.y() - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
  return picture;
}
