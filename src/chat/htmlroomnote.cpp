#include "chat/htmlroomnote.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "chat/htmlsanitizer.h"
#include "common/apppath.h"

// The note's page: no context menu, links lead nowhere, nothing is fetched
// but local pictures below the program folder.
class TNoteBrowser : public QTextBrowser {
 public:
  explicit TNoteBrowser(QWidget* parent) : QTextBrowser(parent) {}

  // The background picture, tiled over the whole strip with one tile in
  // its middle; it does not move with the text.
  QPixmap Tile;

  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::ImageResource) {
      const QString file = THtmlSanitizer(AppPath()).LocalPictureFile(
          name.isLocalFile() ? name.toLocalFile() : name.toString());
      const QImage image = file.isEmpty() ? QImage() : QImage(file);
      if (!image.isNull()) return image;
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
      QPainter painter(viewport());
      const QSize area = viewport()->size();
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
}

QTextBrowser* THTMLRoomNote::Browser() const { return FBrowser; }

void THTMLRoomNote::InitNote(const QString& picture, const QString& colour) {
  FPicture = picture.isEmpty() ? QPixmap() : QPixmap(picture);
  FColour = QColor(colour);
  if (!FColour.isValid()) FColour = Qt::white;
  QFont font = FBrowser->document()->defaultFont();
  font.setPointSize(FPicture.isNull() ? 10 : 11);
  FBrowser->document()->setDefaultFont(font);
  FBrowser->document()->setDocumentMargin(FPicture.isNull() ? 2 : 0);
  FBrowser->document()->setDefaultStyleSheet(QStringLiteral("body { color: #000000; }"));
  FBrowser->clear();
  ApplyBackground();
}

void THTMLRoomNote::SetNote(const QString& html) {
  FBrowser->setHtml(THtmlSanitizer(AppPath()).Clean(html));
}

QString THTMLRoomNote::NoteText() const { return FBrowser->document()->toPlainText(); }

int THTMLRoomNote::PageMargin() const { return qRound(FBrowser->document()->documentMargin()); }

qreal THTMLRoomNote::FontPointSize() const {
  return FBrowser->document()->defaultFont().pointSizeF();
}

void THTMLRoomNote::ApplyBackground() {
  QPalette palette = FBrowser->viewport()->palette();
  palette.setBrush(QPalette::Base, FColour.isValid() ? FColour : QColor(Qt::white));
  palette.setColor(QPalette::Text, Qt::black);
  FBrowser->viewport()->setPalette(palette);
  FBrowser->setPalette(palette);
  FBrowser->Tile = FPicture;
  FBrowser->viewport()->update();
}
