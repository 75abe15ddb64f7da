/*
 * Turns each change of a line edit's text into a fresh search over a list of items. TextChanged
 * tells the forwarded handler first, then calls Refresh, which empties the list, lets OnFill add
 * the items and runs Filter on the text in the box. Filter reports through OnReset and then
 * OnMatch, and stores no result itself. The event filter passes focus and key events to the
 * handlers and leaves them to the box as well.
 */
#include "media/datacollection.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "common/names.h"
#include "media/pinyin.h"
#include "media/userlistrules.h"

namespace {
const char kCamera[] = "摄像头";
const QChar kTab = QLatin1Char('\t');

// Clears the busy flag however the handling ends.
class TBusyScope {
 public:
  explicit TBusyScope(bool& busy) : FBusy(busy) { FBusy = true; }
  // Sets false rather than the earlier value, so scopes on one flag must not be nested.
  ~TBusyScope() { FBusy = false; }
  TBusyScope(const TBusyScope&) = delete;
  TBusyScope& operator=(const TBusyScope&) = delete;

 private:
  bool& FBusy;
};
}  // namespace

TDataCollectionItem TDataCollectionItem::ForUser(const TRoomUser& user) {
  TDataCollectionItem item;
  item.Key = QString::number(user.UserID);
  // The TAB keeps the two parts apart: for "Ann" with ID 12, typing "n1" finds nothing.
  item.Text = user.NickName + kTab + item.Key;
  const QString device = user.MicState > 0 ? MicKindName(user.MicState)
                         : user.HasCamera  ? QString::fromUtf8(kCamera)
                                           : QString();
  item.Extra = device + kTab +
               UserTitle(static_cast<uint8_t>(user.Role & 0xFF), user.VipKind, user.StarKind);
  item.Initials = GetPinyin(item.Text, pfUnknown, kMaxPinyin);
  item.Pinyin = GetPinyin(item.Text, pfWhole, kMaxPinyin);
  return item;
}

TDataCollection::TDataCollection(QLineEdit* box, THandlers handlers)
    : QObject(box), FBox(box), FHandlers(std::move(handlers)) {
  connect(FBox, &QLineEdit::textChanged, this, &TDataCollection::TextChanged);
  FBox->installEventFilter(this);
}

void TDataCollection::TextChanged() {
  // A handler that sets the box's text gets here again before the first call has ended; this stops
  // the recursion.
  if (FBusy) return;
  TBusyScope busy(FBusy);
  if (FHandlers.OnChange) FHandlers.OnChange();
  if (FBox->hasFocus()) Refresh();
}

bool TDataCollection::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBox) {
    switch (event->type()) {
      case QEvent::FocusIn:
        if (FHandlers.OnEnter) FHandlers.OnEnter();
        break;
      case QEvent::FocusOut:
        if (FHandlers.OnExit) FHandlers.OnExit();
        break;
      case QEvent::KeyPress:
        if (FHandlers.OnKeyDown) FHandlers.OnKeyDown(static_cast<QKeyEvent*>(event));
        break;
      case QEvent::KeyRelease:
        if (FHandlers.OnKeyUp) FHandlers.OnKeyUp(static_cast<QKeyEvent*>(event));
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void TDataCollection::Refresh() {
  Clear();
  if (OnFill) OnFill(*this);
  Filter();
}

void TDataCollection::Filter() {
  const QString typed = FBox->text();
  if (typed.isEmpty()) {
    if (OnReset) OnReset(true);
    return;
  }
  if (OnReset) OnReset(false);
  bool matched = false;
  // OnMatch must not call Add or Clear, which would invalidate this loop and the key it was given.
  for (const TDataCollectionItem& item : FItems) {
    // Both sides lower-cased, without copying either.
    if (item.Text.contains(typed, Qt::CaseInsensitive) ||
        item.Initials.contains(typed, Qt::CaseInsensitive) ||
        item.Pinyin.contains(typed, Qt::CaseInsensitive) ||
        item.Extra.contains(typed, Qt::CaseInsensitive)) {
      matched = true;
      if (OnMatch) OnMatch(item.Key);
    }
  }
  if (!matched && OnReset) OnReset(false);
}
