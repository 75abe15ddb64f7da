#pragma once
// TDataCollection: the user list's search engine, bound to its search box.
// While the user types it fills itself with one item per user (through
// OnFill), lower-cases what was typed and hands every user whose nickname,
// ID, pinyin, initials, microphone or title text contains it to OnMatch.
// Text set while the box has no focus searches nothing.

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QEvent;
class QFocusEvent;
class QKeyEvent;
class QLineEdit;
struct TRoomUser;

struct TDataCollectionItem {
  static constexpr int kMaxPinyin = 255;

  QString Key;       // the decimal ID
  QString Text;      // nickname, TAB, decimal ID
  QString Extra;     // microphone or camera, TAB, the user's title
  QString Initials;  // GetPinyin(Text, 2)
  QString Pinyin;    // GetPinyin(Text, 1)

  static TDataCollectionItem ForUser(const TRoomUser& user);
};

class TDataCollection : public QObject {
  Q_OBJECT

 public:
  // The box's events, forwarded to whoever had them before.
  struct THandlers {
    std::function<void()> OnChange;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(QKeyEvent*)> OnKeyDown;
    std::function<void(QKeyEvent*)> OnKeyUp;
  };

  explicit TDataCollection(QLineEdit* box, THandlers handlers = {});

  // Set by the user list.
  std::function<void(TDataCollection&)> OnFill;
  std::function<void(const QString& key)> OnMatch;
  std::function<void(bool showAll)> OnReset;

  void Clear() { FItems.clear(); }
  void Add(TDataCollectionItem item) { FItems.push_back(std::move(item)); }
  const std::vector<TDataCollectionItem>& Items() const { return FItems; }

  // Empties the collection, fills it again and filters.
  void Refresh();
  bool Busy() const { return FBusy; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TextChanged();
  void Filter();

  QLineEdit* FBox;
  THandlers FHandlers;
  std::vector<TDataCollectionItem> FItems;
  bool FBusy = false;
};
