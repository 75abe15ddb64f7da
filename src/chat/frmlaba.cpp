/*
 * Runs a dialog for composing one short message: text and emotions go into a page-based editor, a
 * font frame sets their look, and the OK handler emits the result as HTML. The editor's page may
 * arrive before or after construction, so LabaPageReady runs either from the page's signal or from
 * the constructor's last line. The font choice lives in the shared UserFont object, which is read
 * when the page is ready and updated when the font changes.
 */
#include "chat/frmlaba.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/messageboxes.h"
#include "chat/chatedit.h"
#include "chat/fonttext.h"
#include "chat/framefont.h"
#include "chat/frmemotion.h"
#include "chat/presspoint.h"
#include "common/apppath.h"
#include "common/loudspeaker.h"
#include "common/refusaltexts.h"
#include "common/userfont.h"
#include "ui_frmlaba.h"

namespace {

QString EmotionsFolder() { return AppPath() + QStringLiteral("emotions/"); }

}  // namespace

TfrmLaba::TfrmLaba(QWidget* owner, TEmotionManager* emotions)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmLaba>()),
      FEmotions(emotions) {
  ui->setupUi(this);
  CheckBoxLaba = ui->CheckBoxLaba;
  CheckBoxWorldLaba = ui->CheckBoxWorldLaba;
  lblaba = ui->lblaba;
  htmlchtdt = ui->htmlchtdt;
  pnlFont = ui->pnlFont;
  frmFont = ui->frmFont;
  btn2 = ui->btn2;
  btnEmotion = ui->btnEmotion;
  btnOK = ui->btnOK;
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(12);
  setFont(font);
  resize(339, 247);
  // Called directly so that the label shows a price before any radio button is clicked.
  CheckBoxLabaClick();
  CheckBoxWorldLaba->hide();
  pnlFont->hide();
  htmlchtdt->SetMaxLength(kLoudspeakerMaxLength);
  if (auto* size = frmFont->findChild<QComboBox*>(QStringLiteral("cmbFontSize"))) size->hide();
  FEmotionPoint = new TPressPoint(btnEmotion);
  connect(htmlchtdt, &THtmlChatEdit::OnNavigateComplete2, this, &TfrmLaba::LabaPageReady);
  connect(htmlchtdt, &THtmlChatEdit::OnEnterChat, this, &TfrmLaba::btnOKClick);
  connect(frmFont, &TframeFont::OnFontChange, this, &TfrmLaba::LabaFontChanged);
  connect(btn2, &QPushButton::clicked, this, &TfrmLaba::btn2Click);
  connect(btnEmotion, &QPushButton::clicked, this, &TfrmLaba::btnEmotionClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmLaba::btnOKClick);
  connect(CheckBoxLaba, &QRadioButton::clicked, this, &TfrmLaba::CheckBoxLabaClick);
  connect(CheckBoxWorldLaba, &QRadioButton::clicked, this, &TfrmLaba::CheckBoxWorldLabaClick);
  if (htmlchtdt->HasEditingDocument()) LabaPageReady();
}

TfrmLaba::~TfrmLaba() = default;

void TfrmLaba::LabaPageReady() {
  htmlchtdt->ClearInput();
  frmFont->LoadFontText(UserFont().Laba);
  // Only the style, name and colour of the loudspeaker font count.
  if (const std::optional<TChatFont>& font = frmFont->GetFont()) {
    htmlchtdt->SetInputFont(font->Styles(), font->Name, font->Color, kFontSize);
  }
}

void TfrmLaba::LabaFontChanged(const TChatFont& font, const QString& fontText) {
  htmlchtdt->SetInputFont(font.Styles(), font.Name, font.Color, kFontSize);
  TUserFont& fonts = UserFont();
  if (fontText == fonts.Laba) return;
  fonts.Laba = fontText;
  // The font is saved only to a file that already exists; otherwise the change is kept in memory
  // alone.
  if (!fonts.FileName().isEmpty() && QFileInfo::exists(fonts.FileName())) {
    fonts.Save(TUserFont::Field::Laba, fontText);
  }
}

// isHidden() tells the panel's own state, so the toggle also works while the dialog is off screen,
// when isVisible() would be false either way.
void TfrmLaba::btn2Click() { pnlFont->setVisible(pnlFont->isHidden()); }

void TfrmLaba::btnEmotionClick() {
  TfrmEmotion* picker = TfrmEmotion::Existing();
  if (!picker && FEmotions) picker = TfrmEmotion::Shared(*FEmotions, EmotionsFolder());
  if (!picker) return;
  // The picker is shared, so its callback is pointed at this form anew at each opening, before it
  // shows.
  picker->SetOnPick([this](const QString& fp, const QString&) { InsertEmotion(fp); });
  picker->ShowAt(FEmotionPoint->Point());
}

void TfrmLaba::InsertEmotion(const QString& fp) { htmlchtdt->InsertPicture(EmotionsFolder(), fp); }

void TfrmLaba::btnOKClick() {
  // Exactly kLoudspeakerMaxLength still passes. One more shows the box and leaves the input as it
  // was, so the user can shorten it.
  if (htmlchtdt->InputLength() > kLoudspeakerMaxLength) {
    ShowMessageBox(this, QString::fromUtf8(refusal::kTooLong), QStringLiteral("提示"),
                   TMsgIcon::Warning);
    return;
  }
  const QString html = htmlchtdt->ReadChatInfo();
  if (html.isEmpty()) return;
  emit OnSendLaba(html, CheckBoxWorldLaba->isChecked());
}

void TfrmLaba::CheckBoxLabaClick() {
  // Changes only the label; the kind of message sent is read from the radio button in btnOKClick.
  lblaba->setText(QStringLiteral("发送小喇叭，每条将扣除%1金币").arg(kSmallLoudspeakerCoins));
}

void TfrmLaba::CheckBoxWorldLabaClick() {
  lblaba->setText(QStringLiteral("发送世界喇叭，每条将扣除%1金币").arg(kWorldLoudspeakerCoins));
}
