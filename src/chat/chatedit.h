#pragma once
// THtmlChatEdit: the box in which the user types a message - rich text with
// emotion pictures. Sending reads it back as one line of plain text in which
// every emotion picture has become its code, wrapped in a FONT element that
// carries the user's font choice (FontStyle); reading always empties it.
// Enter sends (OnEnterChat), Ctrl+Enter breaks the line, the clipboard keys
// and the input menu work on the text, pastes and drops take plain text.
//
// The input is editable only once its page - the resource library's
// "editor" page - was loaded; without it every read is empty and the other
// operations do nothing.

#include <QString>
#include <QWidget>

#include "chat/fonttext.h"

class QAction;
class QEvent;
class QKeyEvent;
class QMenu;
class QTextEdit;
class TChatInputBox;

class THtmlChatEdit : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultMaxLength = 1000;
  // Pasted and dropped text is cut to this many GBK bytes.
  static constexpr int kMaxPasteBytes = 2048;

  explicit THtmlChatEdit(QWidget* parent = nullptr);
  ~THtmlChatEdit() override;

  // Loads the "editor" page of the resource library; the input becomes
  // editable when it was found.
  void LoadEditorPage();
  bool HasEditingDocument() const { return FHasPage; }

  // The message wrapped as <FONT STYLE="FontStyle">...</FONT>, or empty.
  QString ReadChatInfo();
  // The message as one line of text with emotion codes, or empty.
  QString ReadChatText();
  // GBK bytes of what ReadChatText would give, without emptying the input.
  int InputLength() const;

  void ClearInput();
  void FocusInput();
  // The whole content becomes Text as plain text.
  void SetInputText(const QString& text);
  // The whole content becomes Html.
  void SetInputHtml(const QString& html);
  // Adds a blank at the end, then inserts Html at the caret.
  void InsertHtml(const QString& html);
  // Inserts the picture Folder + FileName.
  void InsertPicture(const QString& folder, const QString& fileName);
  // The font of the whole input; rebuilds FontStyle.
  void SetInputFont(TFontStyles style, const QString& name, qint32 color, int size);

  // Keys and right clicks aimed at the input's editor; true when handled
  // (the editor then does not see the event). The input filters its own
  // editor's events through this.
  bool HandleMessage(QEvent* event);

  void SelectAllText();
  void CopySelection();
  void CutSelection();
  void PasteText();
  void ShowInputMenu();

  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int maxLength) { FMaxLength = maxLength; }
  const QString& FontStyle() const { return FFontStyle; }

  QTextEdit* Editor() const;
  QMenu* InputMenu() const { return FInputMenu; }

 signals:
  // Enter was pressed on a message of acceptable length.
  void OnEnterChat();
  // The page was loaded and the input is ready (raised once, after the
  // constructor returned, so the owner can connect first).
  void OnNavigateComplete2();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void ApplyFont(const QFont& font, const QColor& color);
  bool HandleKey(QKeyEvent* event);
  void EnterPressed();
  void InsertLineBreak();
  void InsertDroppedText(const QString& text);
  QString BodyOuterHtml() const;

  TChatInputBox* wb;
  QMenu* FInputMenu;
  QAction* FSelectAllItem;
  QAction* FCopyItem;
  QAction* FPasteItem;
  QAction* FCutItem;
  QAction* FClearItem;
  bool FHasPage = false;
  int FMaxLength = kDefaultMaxLength;
  QString FFontStyle;
};
