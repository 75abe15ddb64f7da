#pragma once
// THTMLRoomNote: the room note strip in the room window's top bar. Its
// starting page has a background picture (tiled, fixed, centred; no margin,
// 11 pt text) or a plain colour (2-pixel margin, 10 pt text). A note is a
// whole page of its own: it replaces the starting page with its look, so a
// note shows on a plain white page. Links in the note lead nowhere and there
// is no context menu.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QTextBrowser;
class TNoteBrowser;

class THTMLRoomNote : public QWidget {
  Q_OBJECT

 public:
  explicit THTMLRoomNote(QWidget* parent = nullptr);

  // Builds the empty starting page. picture: a picture file (may be empty,
  // or unreadable: then the colour is used); colour: an HTML colour text.
  void InitNote(const QString& picture, const QString& colour);
  // Shows a note (cleaned first) as the whole page, in place of the
  // starting page and its look.
  void SetNote(const QString& html);

  QString NoteText() const;
  // The look of the page shown.
  bool HasPicture() const { return !FPicture.isNull(); }
  QColor Colour() const { return FColour; }
  int PageMargin() const;
  qreal FontPointSize() const;
  QTextBrowser* Browser() const;

 private:
  // What a page's own style sets; a page without style looks plain.
  struct TPageLook {
    QPixmap Picture;
    QColor Colour;
    qreal Margin;
    QFont Font;
  };
  TPageLook PlainLook() const;
  void ShowPage(const QString& html, const TPageLook& look);

  TNoteBrowser* FBrowser;
  QPixmap FPicture;
  QColor FColour;
  qreal FPlainMargin;
  QFont FPlainFont;
};
