/*
 * Wires a chat input, a font bar and two buttons into one notice dialog. Bind must run before any
 * handler, as the constructor leaves both control pointers null. Each page load restores the
 * stored font; a font change goes to the input, then to the user's font texts; sending emits the
 * prefixed message and leaves the dialog open.
 */
#include "room/noticeform.h"

#include <QFileInfo>
#include <QPushButton>

#include "chat/chatedit.h"
#include "chat/fonttext.h"
#include "chat/framefont.h"
#include "common/refusaltexts.h"

TNoticeForm::TNoticeForm(QWidget* owner, TKind kind)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      FKind(std::move(kind)) {}

void TNoticeForm::Bind(THtmlChatEdit* input, TframeFont* fontBar, QPushButton* btnFont,
                       QPushButton* btnSend) {
  FInput = input;
  FFontBar = fontBar;
  FInput->SetMaxLength(FKind.MaxLength);
  FFontBar->hide();
  connect(FInput, &THtmlChatEdit::OnNavigateComplete2, this, &TNoticeForm::PageReady);
  connect(FInput, &THtmlChatEdit::OnEnterChat, this, &TNoticeForm::btnSendClick);
  connect(FFontBar, &TframeFont::OnFontChange, this, &TNoticeForm::FontChanged);
  connect(btnFont, &QPushButton::clicked, this, &TNoticeForm::btnFontClick);
  connect(btnSend, &QPushButton::clicked, this, &TNoticeForm::btnSendClick);
  // The page may have been there before the form could listen.
  if (FInput->HasEditingDocument()) PageReady();
}

void TNoticeForm::PageReady() {
  FInput->ClearInput();
  FFontBar->LoadFontText(UserFont().Text(FKind.FontField));
  if (const std::optional<TChatFont>& font = FFontBar->GetFont()) {
    FInput->SetInputFont(font->Styles(), font->Name, font->Color, font->Size);
  }
}

void TNoticeForm::FontChanged(const TChatFont& font, const QString& fontText) {
  FInput->SetInputFont(font.Styles(), font.Name, font.Color, font.Size);
  TUserFont& fonts = UserFont();
  // An unchanged text stops here, so the settings file is not written for nothing.
  if (fontText == fonts.Text(FKind.FontField)) return;
  fonts.Text(FKind.FontField) = fontText;
  // Without an existing settings file the new font is kept in memory only.
  if (!fonts.FileName().isEmpty() && QFileInfo::exists(fonts.FileName())) {
    fonts.Save(FKind.FontField, fontText);
  }
}

// isHidden reads the bar's own hide flag, which stays right even while the dialog itself is not
// shown.
void TNoticeForm::btnFontClick() { FFontBar->setVisible(FFontBar->isHidden()); }

void TNoticeForm::btnSendClick() {
  if (FInput->InputLength() > FInput->MaxLength()) {
    ShowMessageBox(this, QString::fromUtf8(refusal::kTooLong), FKind.TooLongCaption,
                   FKind.TooLongIcon);
    return;
  }
  const QString html = FInput->ReadChatInfo();
  // Tested before the prefix is added; afterwards the text could look filled with nothing typed.
  if (html.isEmpty()) return;
  emit OnSendNotice(FKind.Prefix + html);
}
