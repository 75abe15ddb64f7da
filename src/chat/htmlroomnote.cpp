/*
 * Shows one page at a time in a text browser without scroll bars that paints its own background.
 * InitNote, for the empty starting page, and SetNote, for a cleaned note, both end in ShowPage,
 * which replaces font, margin, text, colour and tile together so that no look is left over from
 * the page before. The constructor has to read the browser's own margin and font before the first
 * ShowPage, because PlainLook is built from them.
 */
#include "chat/htmlroomnote.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "common/apppath.h"
#include "common/htmlsanitizer.h"

// The note's page: no context menu, links lead nowhere, nothing is fetched
// but local pictures below the program folder.
class TNoteBrowser : public QTextBrowser {
 public:
  explicit TNoteBrowser(QWidget* parent) : QTextBrowser(parent) {}

  // The background picture, tiled over the whole strip with one tile in
  // its middle; it does not move with the text.
  QPixmap Tile;

  // Answers the document's requests without asking the base class. A picture is read only from the
  // file name LocalPictureFile gives back; whatever is not a picture, such as a style sheet, gets
  // empty data.
  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::ImageResource) {
      const QString file = THtmlSanitizer(AppPath()).LocalPictureFile(
          name.isLocalFile() ? name.toLocalFile() : name.toString());
      const QImage image = file.isEmpty() ? QImage() : QImage(file);
      if (!image.isNull()) return image;
      // A refused or unreadable picture becomes one transparent pixel, so the page shows nothing
      // there instead of a broken-picture mark.
      QImage none(1, 1, QImage::Format_ARGB32);
      none.fill(Qt::transparent);
      return none;
    }
    return QVariant(QByteArray());
  }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }
  void paintEvent(QPaintEvent* event) override {
    if (!Tile.isNull()) {
      // This painter lives only inside the block: it must be finished before the base class paints
      // the text on the same viewport.
      QPainter painter(viewport());
      const QSize area = viewport()->size();
      // start is the point inside the tile that falls on the strip's top left corner. A strip 100
      // wide and a tile 30 wide give dx = 35 % 30 = 5 and an offset of 25, so tiles begin at 5 and
      // at 35, the latter centred on 50. A tile larger than the strip makes dx negative, which the
      // sum in start turns into a positive offset.
      const int dx = ((area.width() - Tile.width()) / 2) % Tile.width();
      const int dy = ((area.height() - Tile.height()) / 2) % Tile.height();
      const QPoint start((Tile.width() - dx) % Tile.width(), (Tile.height() - dy) % Tile.height());
      painter.drawTiledPixmap(viewport()->rect(), Tile, start);
    }
    QTextBrowser::paintEvent(event);
  }
};

THTMLRoomNote::THTMLRoomNote(QWidget* parent) : QWidget(parent), FBrowser(new TNoteBrowser(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FBrowser);
  FBrowser->setFrameShape(QFrame::NoFrame);
  FBrowser->setOpenLinks(false);
  FBrowser->setOpenExternalLinks(false);
  FBrowser->setUndoRedoEnabled(false);
  FBrowser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FBrowser->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FBrowser->setContextMenuPolicy(Qt::PreventContextMenu);
  FPlainMargin = FBrowser->document()->documentMargin();
  FPlainFont = FBrowser->document()->defaultFont();
  ShowPage(QString(), PlainLook());
}

QTextBrowser* THTMLRoomNote::Browser() const { return FBrowser; }

void THTMLRoomNote::InitNote(const QString& picture, const QString& colour) {
  TPageLook look = PlainLook();
  look.Picture = picture.isEmpty() ? QPixmap() : QPixmap(picture);
  look.Colour = QColor(colour);
  // A colour text that QColor cannot read ends as white.
  if (!look.Colour.isValid()) look.Colour = Qt::white;
  look.Margin = look.Picture.isNull() ? 2 : 0;
  look.Font.setPointSize(look.Picture.isNull() ? 10 : 11);
  ShowPage(QString(), look);
}

void THTMLRoomNote::SetNote(const QString& html) {
  // The cleaner keeps no page style of the note's own (no body, no style
  // block), so the note's page is a plain one.
  ShowPage(THtmlSanitizer(AppPath()).Clean(html), PlainLook());
}

THTMLRoomNote::TPageLook THTMLRoomNote::PlainLook() const {
  return {QPixmap(), QColor(Qt::white), FPlainMargin, FPlainFont};
}

void THTMLRoomNote::ShowPage(const QString& html, const TPageLook& look) {
  FPicture = look.Picture;
  FColour = look.Colour;
  QTextDocument* page = FBrowser->document();
  page->setDefaultFont(look.Font);
  page->setDocumentMargin(look.Margin);
  FBrowser->setHtml(html);

  QPalette palette = FBrowser->viewport()->palette();
  palette.setBrush(QPalette::Base, FColour);
  palette.setColor(QPalette::Text, Qt::black);
  FBrowser->viewport()->setPalette(palette);
  FBrowser->setPalette(palette);
  // Tile is a plain field, so setting it repaints nothing; the update below does.
  FBrowser->Tile = FPicture;
  FBrowser->viewport()->update();
}

QString THTMLRoomNote::NoteText() const { return FBrowser->document()->toPlainText(); }

int THTMLRoomNote::PageMargin() const { return qRound(FBrowser->document()->documentMargin()); }

qreal THTMLRoomNote::FontPointSize() const {
  return FBrowser->document()->defaultFont().pointSizeF();
}
