/*
 * Turns a rich-text editor into a chat input. An event filter catches keys and right clicks, and
 * the inner editor's overrides catch inserted clipboard data, so both end in this class's own
 * methods. FHasPage gates nearly all of them and becomes true only in LoadEditorPage. Reading
 * takes the document's HTML, empties the editor and converts the HTML to message text, while Enter
 * only measures the text and emits a signal, leaving the reading to the receiver.
 */
#include "chat/chatedit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QVBoxLayout>
#include <functional>

#include "app/messageboxes.h"
#include "app/resdll.h"
#include "chat/chathtml.h"
#include "chat/chatreadback.h"
#include "chat/documenttext.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "common/log.h"
#include "common/refusaltexts.h"

namespace {

const QString kDefaultFontStyle = QStringLiteral("font:10pt 宋体; color:#000000");
const QColor kFrameBackground(0xF2, 0xF8, 0xFF);
// This character breaks the line inside a paragraph, so Ctrl+Enter does not start a new text
// block.
const QChar kLineSeparator(0x2028);

// Enter and the Ctrl keys the input handles itself.
bool IsInputKey(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return true;
  if (!key.modifiers().testFlag(Qt::ControlModifier)) return false;
  // These letters match the ones in HandleKey. A letter handled there but absent here could be
  // taken by a window shortcut before it arrives as a key press.
  switch (key.key()) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Q:
    case Qt::Key_F:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The editor inside the input. Drops and the editor's own pastes go through
// the input, so they take plain text only and keep to the byte limit.
class TChatInputBox : public QTextEdit {
 public:
  explicit TChatInputBox(QWidget* parent) : QTextEdit(parent) {}
  std::function<void(const QString&)> OnInsertText;

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override {
    return !isReadOnly() && source->hasText();
  }
  // The base class is not called, so formatting and pictures in the data are dropped and only its
  // text is passed on.
  void insertFromMimeData(const QMimeData* source) override {
    if (source->hasText() && OnInsertText) OnInsertText(source->text());
  }
};

THtmlChatEdit::THtmlChatEdit(QWidget* parent) : QWidget(parent), FFontStyle(kDefaultFontStyle) {
  setAutoFillBackground(true);
  QPalette framePalette = palette();
  framePalette.setColor(QPalette::Window, kFrameBackground);
  setPalette(framePalette);

  wb = new TChatInputBox(this);
  wb->setObjectName(QStringLiteral("wb"));
  wb->setFrameShape(QFrame::NoFrame);
  wb->setAcceptRichText(true);
  wb->setReadOnly(true);  // until the page is there
  wb->setContextMenuPolicy(Qt::NoContextMenu);
  wb->OnInsertText = [this](const QString& text) { InsertDroppedText(text); };
  // Both objects need the filter: key events go to the editor, mouse events to its viewport.
  wb->installEventFilter(this);
  wb->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(wb);

  // The same font and colour as kDefaultFontStyle, so what the user sees agrees with the style
  // sent while no other font has been chosen.
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(10);
  ApplyFont(font, Qt::black);
  BuildMenu();
  LoadEditorPage();
}

THtmlChatEdit::~THtmlChatEdit() = default;

QTextEdit* THtmlChatEdit::Editor() const { return wb; }

void THtmlChatEdit::BuildMenu() {
  FInputMenu = new QMenu(this);
  FSelectAllItem = FInputMenu->addAction(QStringLiteral("全选(Ctrl+A)"));
  FCopyItem = FInputMenu->addAction(QStringLiteral("复制(Ctrl+C)"));
  FPasteItem = FInputMenu->addAction(QStringLiteral("粘贴(Ctrl+V)"));
  FCutItem = FInputMenu->addAction(QStringLiteral("剪切(Ctrl+X)"));
  FClearItem = FInputMenu->addAction(QStringLiteral("清除(Ctrl+Q)"));
  connect(FSelectAllItem, &QAction::triggered, this, &THtmlChatEdit::SelectAllText);
  connect(FCopyItem, &QAction::triggered, this, &THtmlChatEdit::CopySelection);
  connect(FPasteItem, &QAction::triggered, this, &THtmlChatEdit::PasteText);
  connect(FCutItem, &QAction::triggered, this, &THtmlChatEdit::CutSelection);
  connect(FClearItem, &QAction::triggered, this, &THtmlChatEdit::ClearInput);
}

// The early return keeps a second call from raising the ready signal again. After a failed load
// FHasPage is still false, so the call can be repeated.
void THtmlChatEdit::LoadEditorPage() {
  if (FHasPage) return;
  TResDLL library(AppPath() + LibraryFileName(QStringLiteral("Dorvane")));
  const QByteArray page = library.ReadResource(QStringLiteral("editor"), QStringLiteral("html"));
  if (page.isEmpty()) return;
  // The page gives the look of the editing area; its content is not kept.
  QTextDocument pageDocument;
  pageDocument.setHtml(QString::fromUtf8(page));
  const QBrush background = pageDocument.rootFrame()->frameFormat().background();
  // A page that sets no background leaves the editor's own base colour in place.
  if (background.style() != Qt::NoBrush) {
    QPalette editPalette = wb->palette();
    editPalette.setBrush(QPalette::Base, background);
    wb->setPalette(editPalette);
  }
  FHasPage = true;
  wb->setReadOnly(false);
  QMetaObject::invokeMethod(this, &THtmlChatEdit::OnNavigateComplete2, Qt::QueuedConnection);
}

QString THtmlChatEdit::BodyOuterHtml() const { return ChatBodyOuterHtml(*wb->document()); }

QString THtmlChatEdit::ReadChatText() {
  if (!FHasPage) return QString();
  const QString outerHtml = BodyOuterHtml();
  // The HTML must be taken before this call. The input is emptied even if the conversion below
  // yields no text.
  ClearInput();
  DebugLog(QStringLiteral("ReadChatInfo outerHtml:") + outerHtml);
  const QString text = ChatTextFromBody(outerHtml);
  if (text.isEmpty()) DebugLog(QStringLiteral("ReadChatInfo Result:"));
  return text;
}

QString THtmlChatEdit::ReadChatInfo() {
  const QString text = ReadChatText();
  // An empty message stays empty instead of becoming an empty FONT element, so the caller can test
  // the result.
  if (text.isEmpty()) return text;
  const QString html = QStringLiteral("<FONT STYLE=\"") + FFontStyle + QStringLiteral("\">") +
                       text + QStringLiteral("</FONT>");
  DebugLog(QStringLiteral("ReadChatInfo Result:") + html);
  return html;
}

// Serialises the document anew on each call. The limit is in bytes, not characters: in GBK a
// Chinese character takes two, so 你好ab counts as 6.
int THtmlChatEdit::InputLength() const {
  if (!FHasPage) return 0;
  return gbk::byteLength(NormaliseChatBody(BodyOuterHtml()));
}

void THtmlChatEdit::ClearInput() {
  if (FHasPage) wb->clear();
}

void THtmlChatEdit::FocusInput() {
  if (FHasPage) wb->setFocus(Qt::OtherFocusReason);
}

void THtmlChatEdit::SetInputText(const QString& text) {
  if (FHasPage) wb->setPlainText(text);
}

void THtmlChatEdit::SetInputHtml(const QString& html) {
  if (FHasPage) wb->setHtml(html);
}

void THtmlChatEdit::InsertHtml(const QString& html) {
  if (!FHasPage) return;
  FocusInput();
  // The blank goes to the end without moving the caret, so what is
  // inserted next lands where the caret was.
  QTextCursor caret = wb->textCursor();
  // Saved because a caret at the very end would be pushed along by the blank. With "ab" and the
  // caret at 2, the blank moves it to 3; restoring 2 puts the insertion before the blank.
  const int anchor = caret.anchor();
  const int position = caret.position();
  QTextCursor end(wb->document());
  end.movePosition(QTextCursor::End);
  end.insertText(QStringLiteral(" "));
  // The anchor is set first and the position second with KeepAnchor, which rebuilds a selection in
  // its old direction; the insertion then replaces it.
  caret.setPosition(anchor);
  caret.setPosition(position, QTextCursor::KeepAnchor);
  caret.insertHtml(html);
  // The cursor is a copy, so the editor's visible caret moves past the new content only when it is
  // handed back.
  wb->setTextCursor(caret);
}

void THtmlChatEdit::InsertPicture(const QString& folder, const QString& fileName) {
  // The two parts are joined as they are, so the folder must end with its separator. Escaping
  // keeps quotes and ampersands in a path from breaking the attribute.
  InsertHtml(QStringLiteral("<img src=\"%1\">").arg((folder + fileName).toHtmlEscaped()));
}

// Updates both the style text sent with messages and the editor's display. Bold, 宋体, colour 255
// and size 12 give "font:bold 12pt 宋体; color:#ff0000", since the low byte of the colour is red.
void THtmlChatEdit::SetInputFont(TFontStyles style, const QString& name, qint32 color, int size) {
  if (!FHasPage) return;
  const bool bold = style.testFlag(TFontStyle::Bold);
  const bool italic = style.testFlag(TFontStyle::Italic);
  const bool underline = style.testFlag(TFontStyle::Underline);
  const QColor bodyColor(ColorToHtml(static_cast<quint32>(color)));

  QString fontStyle = QStringLiteral("font:");
  if (bold) fontStyle += QStringLiteral("bold ");
  if (italic) fontStyle += QStringLiteral("italic ");
  fontStyle += QString::number(size) + QStringLiteral("pt ") + name;
  // The colour as the document gives it back: lower-case digits.
  fontStyle += QStringLiteral("; color:") + bodyColor.name();
  if (underline) fontStyle += QStringLiteral("; text-decoration:underline");
  FFontStyle = fontStyle;

  QFont font = wb->font();
  font.setFamily(name);
  // QFont takes only positive point sizes; with any other value the editor keeps its present size.
  if (size > 0) font.setPointSize(size);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  ApplyFont(font, bodyColor);
}

void THtmlChatEdit::ApplyFont(const QFont& font, const QColor& color) {
  wb->setFont(font);
  // Starts from the current palette so that the background taken from the page survives a change
  // of text colour.
  QPalette editPalette = wb->palette();
  editPalette.setColor(QPalette::Text, color);
  wb->setPalette(editPalette);
}

void THtmlChatEdit::SelectAllText() {
  if (FHasPage) wb->selectAll();
}

// Without a selection the clipboard keeps what it had.
void THtmlChatEdit::CopySelection() {
  if (FHasPage && wb->textCursor().hasSelection()) wb->copy();
}

void THtmlChatEdit::CutSelection() {
  if (FHasPage && wb->textCursor().hasSelection()) wb->cut();
}

void THtmlChatEdit::PasteText() {
  if (!FHasPage) return;
  // The cut comes before the checks, so the text tested is the text that would be inserted.
  const QString text = gbk::cut(QApplication::clipboard()->text(), kMaxPasteBytes);
  // A text that starts with a line break is not taken.
  if (text.isEmpty() || text.startsWith('\r') || text.startsWith('\n')) return;
  InsertHtml(text);
}

// Reached through OnInsertText. Unlike PasteText, it accepts a text that begins with a line break.
void THtmlChatEdit::InsertDroppedText(const QString& text) {
  const QString cut = gbk::cut(text, kMaxPasteBytes);
  if (!cut.isEmpty()) InsertHtml(cut);
}

void THtmlChatEdit::ShowInputMenu() {
  const QTextCursor selection = wb->textCursor();
  if (!FHasPage || SelectionIsPictureOnly(selection)) return;
  // The states are worked out afresh at each opening, because the content and the selection change
  // between two clicks.
  const bool hasText = DocumentHasText(*wb->document());
  const bool hasSelection = !SelectionText(selection).isEmpty();
  FSelectAllItem->setEnabled(hasText);
  FClearItem->setEnabled(hasText);
  FCopyItem->setEnabled(hasSelection);
  FCutItem->setEnabled(hasSelection);
  FPasteItem->setEnabled(true);
  // popup returns at once; the chosen action arrives later through its triggered signal.
  FInputMenu->popup(QCursor::pos());
}

void THtmlChatEdit::InsertLineBreak() {
  QTextCursor caret = wb->textCursor();
  // Selected text is replaced by the break.
  caret.insertText(QString(kLineSeparator));
  wb->setTextCursor(caret);
}

void THtmlChatEdit::EnterPressed() {
  // With no receiver connected Enter does nothing, not even the length warning.
  if (!isSignalConnected(QMetaMethod::fromSignal(&THtmlChatEdit::OnEnterChat))) return;
  const int length = InputLength();
  // A length equal to the limit passes: with the default, 1000 bytes are sent and 1001 bring the
  // warning. The text stays in the input in either case, because measuring does not empty it.
  if (length > FMaxLength) {
    ShowMessageBox(window(), QString::fromUtf8(refusal::kTooLong), QStringLiteral("提示"),
                   TMsgIcon::Warning);
  } else if (length > 0) {
    emit OnEnterChat();
  }
}

// True keeps the event from the editor. The letter keys are consumed even when their action finds
// no page or selection, so the editor's own versions of them do not run.
bool THtmlChatEdit::HandleKey(QKeyEvent* event) {
  const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (ctrl) {
      if (!FHasPage) return false;
      InsertLineBreak();
      return true;
    }
    // Plain Enter is consumed even when nothing is sent; otherwise the editor would insert a new
    // paragraph.
    EnterPressed();
    return true;
  }
  if (!ctrl) return false;
  switch (key) {
    case Qt::Key_A:
      SelectAllText();
      return true;
    case Qt::Key_C:
      CopySelection();
      return true;
    case Qt::Key_V:
      PasteText();
      return true;
    case Qt::Key_X:
      CutSelection();
      return true;
    case Qt::Key_Q:
      ClearInput();
      return true;
    case Qt::Key_F:
      return true;  // no find dialog
    default:
      return false;
  }
}

bool THtmlChatEdit::HandleMessage(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      // Other buttons pass through, so the editor still places the caret and selects text.
      if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
      ShowInputMenu();
      return true;
    case QEvent::KeyPress:
      return HandleKey(static_cast<QKeyEvent*>(event));
    default:
      return false;
  }
}

bool THtmlChatEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched != wb && watched != wb->viewport()) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::ContextMenu) return true;  // the input menu replaces it
  // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which then comes back
  // through this filter to HandleKey.
  if (event->type() == QEvent::ShortcutOverride && IsInputKey(*static_cast<QKeyEvent*>(event))) {
    event->accept();  // the input's keys win over any shortcut of the window
    return false;
  }
  if (HandleMessage(event)) return true;
  return QWidget::eventFilter(watched, event);
}
