#pragma once
// THTMLRoomNote: the room note strip in the room window's top bar. Its page
// has a background picture (tiled, fixed, centred; no margin, 11 pt text)
// or a plain colour (2-pixel margin, 10 pt text); a note replaces the page's
// content. Links in the note lead nowhere and there is no context menu.

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QTextBrowser;
class TNoteBrowser;

class THTMLRoomNote : public QWidget {
  Q_OBJECT

 public:
  explicit THTMLRoomNote(QWidget* parent = nullptr);

  // Builds the empty note page. picture: a picture file (may be empty, or
  // unreadable: then the colour is used); colour: an HTML colour text.
  void InitNote(const QString& picture, const QString& colour);
  // Shows a note (cleaned first) as the whole page.
  void SetNote(const QString& html);

  QString NoteText() const;
  bool HasPicture() const { return !FPicture.isNull(); }
  QColor Colour() const { return FColour; }
  int PageMargin() const;
  qreal FontPointSize() const;
  QTextBrowser* Browser() const;

 private:
  void ApplyBackground();

  TNoteBrowser* FBrowser;
  QPixmap FPicture;
  QColor FColour;
};
