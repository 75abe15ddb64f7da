#include "chat/htmlchatview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMovie>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/resdll.h"
#include "chat/chathtml.h"
#include "chat/documenttext.h"
#include "common/apppath.h"
#include "common/gbk.h"

// The page itself: forwards what the view decides about to the view.
class TChatBrowser : public QTextBrowser {
 public:
  explicit TChatBrowser(THtmlChatView* view) : QTextBrowser(view), FView(view) {}

  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::ImageResource) return FView->LoadPicture(name);
    // Nothing else is fetched: no style sheets, no pages.
    return QVariant(QByteArray());
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    FView->ShowContextMenu(event->pos(), event->globalPos());
    event->accept();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (FView->HandleKey(event))
      event->accept();
    else
      QTextBrowser::keyPressEvent(event);
  }

 private:
  THtmlChatView* FView;
};

struct THtmlChatView::TPicture {
  QString File;
  std::unique_ptr<QMovie> Movie;  // holds the file open while it plays
  QList<QUrl> Names;              // the names the page asked for it by
};

namespace {

// The page's bytes are GBK unless they say otherwise.
QString DecodePage(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*utf-?8"),
                                          QRegularExpression::CaseInsensitiveOption);
  if (charset.match(QString::fromLatin1(bytes.left(2048))).hasMatch())
    return QString::fromUtf8(bytes);
  return gbk::decode(bytes);
}

// The page's style blocks become the document's default style sheet, so
// that the lines inserted later are styled by the page's classes too.
QString StyleSheetsOf(const QString& page) {
  static const QRegularExpression style(
      QStringLiteral("<style[^>]*>(.*?)</style\\s*>"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  QString sheets;
  for (const QRegularExpressionMatch& match : style.globalMatch(page))
    sheets += match.captured(1) + '\n';
  sheets.remove(QStringLiteral("<!--"));
  sheets.remove(QStringLiteral("-->"));
  return sheets;
}

// Below the program folder names are matched without regard to letter
// case ("Emotions" and "emotions" are one folder).
QString FindFileAnyCase(const QString& file, const QString& folder) {
  if (QFileInfo::exists(file) || !file.startsWith(folder)) return file;
  QString found = folder.left(folder.size() - 1);
  for (const QString& part : file.mid(folder.size()).split('/', Qt::SkipEmptyParts)) {
    const QDir dir(found);
    const QString exact = dir.filePath(part);
    if (QFileInfo::exists(exact)) {
      found = exact;
      continue;
    }
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const auto match = std::find_if(names.begin(), names.end(), [&](const QString& name) {
      return name.compare(part, Qt::CaseInsensitive) == 0;
    });
    if (match == names.end()) return file;
    found = dir.filePath(*match);
  }
  return found;
}

// What a picture that may not or cannot be shown looks like: a small grey
// frame (and never a file read behind the view's back).
QImage MissingPicture() {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(Qt::gray);
  painter.drawRect(0, 0, 15, 15);
  return image;
}

}  // namespace

void TMsgArray::Add(const QString& line) {
  if (FLines.size() >= FMaxCount && !FLines.isEmpty()) FLines.removeFirst();
  FLines << line;
}

THtmlChatView::THtmlChatView(QWidget* parent)
    : QWidget(parent), wb(new TChatBrowser(this)), FSanitizer(AppPath()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(wb);
  wb->setOpenLinks(false);
  wb->setOpenExternalLinks(false);
  wb->setUndoRedoEnabled(false);
  wb->document()->setUndoRedoEnabled(false);
  wb->setTextInteractionFlags(Qt::TextBrowserInteraction);
  connect(wb, &QTextBrowser::anchorClicked, this,
          [this](const QUrl& url) { emit OnSelect(url.toString()); });
  BuildMenus();
}

THtmlChatView::~THtmlChatView() = default;

void THtmlChatView::BuildMenus() {
  FTextMenu = new QMenu(this);
  FSelectAllItem = FTextMenu->addAction(QStringLiteral("全选(Ctrl+A)"));
  FCopyItem = FTextMenu->addAction(QStringLiteral("复制(Ctrl+C)"));
  FClearItem = FTextMenu->addAction(QStringLiteral("清除(Ctrl+Q)"));
  FSelectAllItem->setObjectName("MISelectAll");
  FCopyItem->setObjectName("MICopy");
  FClearItem->setObjectName("MIClear");
  connect(FSelectAllItem, &QAction::triggered, this, &THtmlChatView::SelectAllText);
  connect(FCopyItem, &QAction::triggered, this, &THtmlChatView::CopySelection);
  connect(FClearItem, &QAction::triggered, this, &THtmlChatView::ClearMessages);

  FUserMenu = new QMenu(this);
  QAction* copyName = FUserMenu->addAction(QStringLiteral("复制昵称"));
  QAction* copyID = FUserMenu->addAction(QStringLiteral("复制ID"));
  FUserMenu->addSeparator();
  QAction* toGift = FUserMenu->addAction(QStringLiteral("选中赠送用户"));
  QAction* toChat = FUserMenu->addAction(QStringLiteral("选中聊天对象"));
  QAction* locate = FUserMenu->addAction(QStringLiteral("用户定位"));
  copyName->setObjectName("MICopyName");
  copyID->setObjectName("MICopyID");
  toGift->setObjectName("MISelectToGift");
  toChat->setObjectName("MISelectToChat");
  locate->setObjectName("MIFindInUserlist");
  connect(copyName, &QAction::triggered, this, &THtmlChatView::MICopyName);
  connect(copyID, &QAction::triggered, this, &THtmlChatView::MICopyID);
  connect(toGift, &QAction::triggered, this,
          [this] { emit OnSelectToGift(FSelectedID, FSelectedNick); });
  connect(toChat, &QAction::triggered, this,
          [this] { emit OnSelectToChat(FSelectedID, FSelectedNick); });
  connect(locate, &QAction::triggered, this,
          [this] { emit OnFindinUserList(FSelectedID, FSelectedNick); });
}

QTextBrowser* THtmlChatView::Browser() const { return wb; }

void THtmlChatView::InitView() {
  wb->clear();
  FHasPage = true;
  LoadTemplate();
}

void THtmlChatView::LoadTemplate() {
  QByteArray page;
  {
    // The library's resources exist while it is loaded: load, read, unload.
    TResDLL library(AppPath() + LibraryFileName(QStringLiteral("Dorvane")));
    page = library.ReadResource(QStringLiteral("template"), QStringLiteral("html"));
  }
  if (page.isEmpty()) return;
  FTemplate = DecodePage(page);
  wb->document()->setDefaultStyleSheet(StyleSheetsOf(FTemplate));
  wb->setHtml(FTemplate);
}

void THtmlChatView::AddMessage(const QString& html) {
  if (!FHasPage) return;
  if (FLineCount >= kTrimLines) {
    ClearMessages();
    for (const QString& line : FKeptLines.Lines()) InsertLine(line);
    FLineCount = 0;
  }
  const QString clean = FSanitizer.Clean(html);
  ++FLineCount;
  FKeptLines.Add(clean);
  InsertLine(clean);
  if (FEnableScroll) ScrollToEnd();
}

void THtmlChatView::InsertLine(const QString& cleanHtml) {
  QTextCursor cursor(wb->document());
  cursor.movePosition(QTextCursor::End);
  // A line's own closing "<BR>" becomes the end of a paragraph: it looks
  // the same, and the page is laid out paragraph by paragraph, so a new line
  // costs its own layout instead of that of everything before it.
  static const QRegularExpression closingBreak(QStringLiteral("<br\\s*/?>\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch end = closingBreak.match(cleanHtml);
  if (end.hasMatch()) {
    cursor.insertHtml(cleanHtml.left(end.capturedStart()));
    cursor.insertBlock(FLineBlockFormat, QTextCharFormat());
  } else {
    cursor.insertHtml(cleanHtml);
  }
  FPageLines << cleanHtml;
  StartPictures(cleanHtml);
}

void THtmlChatView::ClearMessages() {
  if (!FHasPage) return;
  // The page is made anew rather than emptied by a selection: a document
  // keeps every text format it ever held (each nickname link is one) until
  // it is reset, and every picture it ever showed until it is cleared, so
  // only this keeps a long-running view from growing with what it showed.
  // The pictures of the lines put back are loaded again.
  wb->document()->clear();
  wb->setHtml(FTemplate);
  FPageLines.clear();
  FPictures.clear();
}

void THtmlChatView::RebuildPage() {
  const int scroll = wb->verticalScrollBar()->value();
  const QStringList lines = FPageLines;
  ClearMessages();
  for (const QString& line : lines) InsertLine(line);
  wb->verticalScrollBar()->setValue(scroll);
}

void THtmlChatView::ScrollToEnd() {
  QScrollBar* bar = wb->verticalScrollBar();
  bar->setValue(bar->maximum());
  wb->horizontalScrollBar()->setValue(0);
}

void THtmlChatView::SelectAllText() {
  if (FHasPage) wb->selectAll();
}

void THtmlChatView::CopySelection() {
  if (FHasPage && wb->textCursor().hasSelection()) wb->copy();
}

bool THtmlChatView::ReleaseElement(const QString& id, TElementContent content) {
  bool found = false;
  for (QString& line : FPageLines) {
    if (ReleaseHtmlElement(line, id, content)) {
      found = true;
      break;
    }
  }
  if (!found) return false;
  for (int i = 0; i < FKeptLines.Count(); ++i) ReleaseHtmlElement(FKeptLines[i], id, content);
  RebuildPage();
  return true;
}

QString THtmlChatView::PageText() const { return DocumentText(*wb->document()); }

void THtmlChatView::ShowContextMenu(const QPoint& viewportPos, const QPoint& globalPos) {
  if (!FHasPage) return;
  const TNickLink link = ReadNickLink(wb->anchorAt(viewportPos));
  if (link.IsNickLink) {
    FSelectedID = link.ID;
    // A link without a nickname shows no menu; its ID is taken all the same.
    if (!link.HasNick) return;
    FSelectedNick = link.Nick;
    FUserMenu->popup(globalPos);
    return;
  }
  const QTextCursor selection = wb->textCursor();
  if (SelectionIsPictureOnly(selection)) return;
  const bool hasText = DocumentHasText(*wb->document());
  FSelectAllItem->setEnabled(hasText);
  FClearItem->setEnabled(hasText);
  FCopyItem->setEnabled(!SelectionText(selection).isEmpty());
  FTextMenu->popup(QCursor::pos());
}

bool THtmlChatView::HandleKey(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_F5:
      return true;  // no page refresh
    case Qt::Key_A:
      if (!ctrl) return false;
      SelectAllText();
      return true;
    case Qt::Key_C:
      if (!ctrl) return false;
      CopySelection();
      return true;
    case Qt::Key_F:
      return ctrl;  // no find dialog
    default:
      return false;
  }
}

void THtmlChatView::MICopyName() { QApplication::clipboard()->setText(FSelectedNick); }

void THtmlChatView::MICopyID() { QApplication::clipboard()->setText(QString::number(FSelectedID)); }

// ---- Pictures -----------------------------------------------------------------

THtmlChatView::TPicture* THtmlChatView::FindPicture(const QString& file) const {
  for (const auto& picture : FPictures) {
    if (picture->File == file) return picture.get();
  }
  return nullptr;
}

QVariant THtmlChatView::LoadPicture(const QUrl& name) {
  const QString asked =
      FSanitizer.LocalPictureFile(name.isLocalFile() ? name.toLocalFile() : name.toString());
  if (asked.isEmpty()) return MissingPicture();
  const QString file = ShownFile(asked);
  if (TPicture* known = FindPicture(file)) {
    if (!known->Names.contains(name)) known->Names << name;
    return known->Movie->currentPixmap();
  }
  QImageReader reader(file);
  if (reader.supportsAnimation() && reader.imageCount() != 1) {
    auto picture = std::make_unique<TPicture>();
    picture->File = file;
    picture->Names << name;
    picture->Movie = std::make_unique<QMovie>(file);
    if (picture->Movie->isValid() && picture->Movie->frameCount() != 1) {
      TPicture* shown = picture.get();
      connect(shown->Movie.get(), &QMovie::frameChanged, this, [this, shown] {
        const QPixmap frame = shown->Movie->currentPixmap();
        for (const QUrl& url : shown->Names)
          wb->document()->addResource(QTextDocument::ImageResource, url, frame);
        wb->viewport()->update();
      });
      shown->Movie->start();
      FPictures.push_back(std::move(picture));
      return shown->Movie->currentPixmap();
    }
  }
  const QImage image(file);
  return image.isNull() ? MissingPicture() : image;
}

void THtmlChatView::StartPictures(const QString& cleanHtml) {
  if (FPictures.empty()) return;
  for (const QString& file : FSanitizer.PictureFiles(cleanHtml)) {
    TPicture* picture = FindPicture(ShownFile(file));
    if (picture && picture->Movie->state() == QMovie::NotRunning) picture->Movie->start();
  }
}

QString THtmlChatView::ShownFile(const QString& file) {
  auto known = FShownFiles.constFind(file);
  if (known != FShownFiles.constEnd()) return *known;
  // Bounded: a page asks for few distinct pictures, but a stream of lines
  // naming ever new files must not grow the table forever.
  if (FShownFiles.size() > 4096) FShownFiles.clear();
  const QString shown = FindFileAnyCase(file, QDir::cleanPath(AppPath()) + '/');
  FShownFiles.insert(file, shown);
  return shown;
}

int THtmlChatView::HeldPictures() const { return static_cast<int>(FPictures.size()); }

int THtmlChatView::PlayingPictures() const {
  return static_cast<int>(std::count_if(FPictures.begin(), FPictures.end(), [](const auto& p) {
    return p->Movie->state() == QMovie::Running;
  }));
}
