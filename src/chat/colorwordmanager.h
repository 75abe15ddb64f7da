#pragma once
// TColorWordManager: the colour words - ready-made decorated HTML snippets
// listed in word.xml of the colour-word folder. Read once a run; a missing
// or faulty file leaves the catalogue empty for the rest of the run. The
// menu of the chat frame shows their names; the code "\ColorWord<n>" names
// the snippet whose index text is n.

#include <QList>
#include <QString>

class QMenu;

struct TColorWordItem {
  static constexpr int kIndexBytes = 2;
  static constexpr int kNameBytes = 10;
  static constexpr int kHtmlBytes = 2999;

  QString index;  // the number as text, at most 2 bytes
  QString Name;   // the menu caption, at most 10 bytes
  QString html;   // the snippet, pictures under the colour-word folder
};

class TColorWordManager {
 public:
  // folder: the colour-word folder with its trailing "/"; reads
  // folder + "word.xml" on the first call only.
  void LoadColorWords(const QString& folder);
  bool Loaded() const { return FLoaded; }
  int Count() const { return FItems.size(); }
  const QList<TColorWordItem>& Items() const { return FItems; }

  // Empties the menu, then one radio item a colour word, in file order.
  void FillColorWordMenu(QMenu* menu) const;
  // The colour word whose index text is index; nullptr when none.
  const TColorWordItem* Find(const QString& index) const;

 private:
  bool FLoaded = false;
  QList<TColorWordItem> FItems;
};
