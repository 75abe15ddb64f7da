#pragma once
// THtmlChatView: the read-only panel that shows chat lines. Its page comes
// from the resource library's "template" page; from then on lines are only
// appended to the end of its body. The page is kept short: after 150 lines
// it is emptied and the last five lines are put back. Every line is cleaned
// (THtmlSanitizer) before it is shown, and every link click is handed to
// the owner as text instead of being followed.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QWidget>
#include <memory>
#include <vector>

#include "common/htmlsanitizer.h"

class QAction;
class QKeyEvent;
class QMenu;
class QMovie;
class QTextBrowser;
class QUrl;
class QVariant;
class TChatBrowser;

// A queue of the most recent lines, oldest first.
class TMsgArray {
 public:
  explicit TMsgArray(int maxCount = 5) : FMaxCount(maxCount) {}
  // Drops the oldest line first when the queue is full.
  void Add(const QString& line);
  // Changes a stored line in place (the lines put back after a trim show
  // what the page showed).
  QString& operator[](int index) { return FLines[index]; }
  const QStringList& Lines() const { return FLines; }
  int Count() const { return FLines.size(); }

 private:
  int FMaxCount;
  QStringList FLines;
};

class THtmlChatView : public QWidget {
  Q_OBJECT

 public:
  // Lines appended since the last trim before the page is emptied.
  static constexpr int kTrimLines = 150;

  explicit THtmlChatView(QWidget* parent = nullptr);
  ~THtmlChatView() override;

  // Loads the "template" page of the resource library (the library is
  // loaded for this and unloaded again). Until this has run the view has no
  // page and drops lines; without the library the view keeps a blank page.
  void InitView();
  bool HasPage() const { return FHasPage; }

  // Appends one line (it carries its own "<BR>"), cleaned first.
  void AddMessage(const QString& html);
  // Empties the page; the line counter and the kept lines stay as they are.
  void ClearMessages();
  void SelectAllText();
  void CopySelection();

  // The element with this id in the page's lines (and in the kept lines)
  // loses its id and its content is changed as asked; links of a private
  // video request disappear this way once they were used. False when no line
  // on the page holds such an element.
  bool ReleaseElement(const QString& id, TElementContent content);

  bool EnableScroll() const { return FEnableScroll; }
  void SetEnableScroll(bool enable) { FEnableScroll = enable; }
  // Set by the forms; the page's colours come from the template page.
  quint32 BackColor() const { return FBackColor; }
  void SetBackColor(quint32 color) { FBackColor = color; }

  int LineCount() const { return FLineCount; }
  const TMsgArray& KeptLines() const { return FKeptLines; }
  // The cleaned HTML of the lines the page shows, in page order.
  const QStringList& PageLines() const { return FPageLines; }
  // The page's text as a user would copy it.
  QString PageText() const;
  int SelectedID() const { return FSelectedID; }
  const QString& SelectedNick() const { return FSelectedNick; }

  // The right click at a point of the page (coordinates of the page's
  // viewport, and on screen): the user menu over a nickname link, the text
  // menu elsewhere. A nickname link without a nickname shows no menu, and
  // neither does a selection of pictures alone (it is no text selection).
  void ShowContextMenu(const QPoint& viewportPos, const QPoint& globalPos);

  QTextBrowser* Browser() const;
  QMenu* TextMenu() const { return FTextMenu; }
  QMenu* UserMenu() const { return FUserMenu; }
  // Number of animated pictures the view holds (those of the lines shown
  // since the page was last emptied), and of those currently playing.
  int HeldPictures() const;
  int PlayingPictures() const;

 signals:
  // A link was clicked; the link's target.
  void OnSelect(const QString& url);
  void OnSelectToGift(int id, const QString& nickName);
  void OnSelectToChat(int id, const QString& nickName);
  void OnFindinUserList(int id, const QString& nickName);

 private:
  friend class TChatBrowser;

  void BuildMenus();
  void LoadTemplate();
  void InsertLine(const QString& cleanHtml);
  void RebuildPage();
  void ScrollToEnd();
  void StartPictures(const QString& cleanHtml);
  // The file a picture path shows (its letter case matched on disk).
  QString ShownFile(const QString& file);
  // Called by the browser.
  QVariant LoadPicture(const QUrl& name);
  bool HandleKey(QKeyEvent* event);

  void MICopyName();
  void MICopyID();

  TChatBrowser* wb;
  QMenu* FTextMenu;
  QMenu* FUserMenu;
  QAction* FSelectAllItem;
  QAction* FCopyItem;
  QAction* FClearItem;
  TMsgArray FKeptLines;
  QStringList FPageLines;
  QString FTemplate;  // the page as loaded from the resource library
  QTextBlockFormat FLineBlockFormat;
  QHash<QString, QString> FShownFiles;
  int FLineCount = 0;
  int FSelectedID = 0;
  QString FSelectedNick;
  bool FHasPage = false;
  bool FEnableScroll = true;
  quint32 FBackColor = 0;
  THtmlSanitizer FSanitizer;

  struct TPicture;
  std::vector<std::unique_ptr<TPicture>> FPictures;
  TPicture* FindPicture(const QString& file) const;
};
