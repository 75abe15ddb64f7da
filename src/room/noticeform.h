#pragma once
// What the temporary notice and the system notice forms share: a chat
// input with its own font (one of the user's four font texts, kept in the
// user's settings when changed), the font bar that "字体" shows and hides,
// and "发送公告", which hands the message to the room (OnSendNotice). The
// form stays open after sending.

#include <QDialog>
#include <QString>

#include "app/messageboxes.h"
#include "common/userfont.h"

class QPushButton;
class THtmlChatEdit;
class TframeFont;
struct TChatFont;

class TNoticeForm : public QDialog {
  Q_OBJECT

 public:
  // What makes one notice form differ from the other.
  struct TKind {
    TUserFont::Field FontField;
    int MaxLength;
    QString TooLongCaption;
    TMsgIcon TooLongIcon;
    QString Prefix;  // put before the message read from the input
  };

  THtmlChatEdit* Input() const { return FInput; }
  TframeFont* FontBar() const { return FFontBar; }

  void btnFontClick();
  // "发送公告" and Enter: a message longer than the input allows is refused
  // with a box; an empty one is not sent.
  void btnSendClick();

 signals:
  void OnSendNotice(const QString& html);

 protected:
  TNoticeForm(QWidget* owner, TKind kind);
  // Called by the form once its controls are made.
  void Bind(THtmlChatEdit* input, TframeFont* fontBar, QPushButton* btnFont, QPushButton* btnSend);

 private:
  void PageReady();
  void FontChanged(const TChatFont& font, const QString& fontText);

  TKind FKind;
  THtmlChatEdit* FInput = nullptr;
  TframeFont* FFontBar = nullptr;
};
