/*
 * Asks for one text in a modal dialog and returns it as a string. SetReplyText stores the preset,
 * ShowPending puts it into the editor once the page exists, and AskReplyText runs the dialog and
 * passes an accepted input to TakeText for the length check. Declining and exceeding the limit
 * both give an empty string.
 */
#include "chat/frmreplyinput.h"

#include <QLabel>
#include <QPushButton>

#include "app/messageboxes.h"
#include "chat/chatedit.h"
#include "chat/chatlines.h"
#include "chat/frmemotion.h"
#include "chat/presspoint.h"
#include "common/apppath.h"
#include "ui_frmreplyinput.h"

namespace {

QString EmotionsFolder() { return AppPath() + QStringLiteral("emotions/"); }

}  // namespace

TfrmReplyInput::TfrmReplyInput(QWidget* owner, TEmotionManager* emotions)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmReplyInput>()),
      FEmotions(emotions) {
  ui->setupUi(this);
  lblTop = ui->lblTop;
  hceInput = ui->hceInput;
  btnEmotion = ui->btnEmotion;
  btnConfirm = ui->btnConfirm;
  btnCancel = ui->btnCancel;
  resize(328, 198);
  hceInput->SetMaxLength(kMaxLength);
  FEmotionPoint = new TPressPoint(btnEmotion);
  connect(hceInput, &THtmlChatEdit::OnEnterChat, this, &QDialog::accept);
  connect(hceInput, &THtmlChatEdit::OnNavigateComplete2, this, &TfrmReplyInput::ShowPending);
  connect(btnConfirm, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnEmotion, &QPushButton::clicked, this, &TfrmReplyInput::btnEmotionClick);
}

TfrmReplyInput::~TfrmReplyInput() = default;

void TfrmReplyInput::SetReplyText(const QString& text) {
  // The codes are expanded here, so FPending is ready for SetInputHtml.
  FPending = ExpandEmotionCodes(text);
  if (isVisible()) ShowPending();
}

void TfrmReplyInput::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing starts again from FPending, so the preset has to be set before the form opens.
  ShowPending();
}

void TfrmReplyInput::ShowPending() {
  if (!hceInput->HasEditingDocument()) return;  // the page's arrival shows it
  hceInput->SetInputHtml(FPending);
  hceInput->FocusInput();
}

QString TfrmReplyInput::AskReplyText() {
  if (exec() != QDialog::Accepted) {
    hceInput->ClearInput();
    return QString();
  }
  return TakeText();
}

QString TfrmReplyInput::TakeText() {
  // A length of 200 passes and 201 is refused. Coming from AskReplyText the dialog has already
  // closed, so the refused text is cleared rather than left for correction.
  if (hceInput->InputLength() > kMaxLength) {
    ShowMessageBox(this, QStringLiteral("回复限制长度为200字符，您输入的字符数超过了此长度"),
                   QStringLiteral("提示"), TMsgIcon::Warning);
    hceInput->ClearInput();
    return QString();
  }
  return hceInput->ReadChatText();
}

void TfrmReplyInput::btnEmotionClick() {
  TfrmEmotion* picker = TfrmEmotion::Existing();
  if (!picker && FEmotions) picker = TfrmEmotion::Shared(*FEmotions, EmotionsFolder());
  if (!picker) return;
  // Set at each opening because the shared picker may still hold another form's callback.
  picker->SetOnPick([this](const QString& fp, const QString&) { InsertEmotion(fp); });
  picker->ShowAt(FEmotionPoint->Point());
}

void TfrmReplyInput::InsertEmotion(const QString& fp) {
  hceInput->InsertPicture(EmotionsFolder(), fp);
}
