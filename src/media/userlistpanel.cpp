/*
 * Keeps the people of a room as records in arrival order and shows a filtered, sorted selection of
 * them as tree rows. A row carries a bare pointer to its record and FRows maps the record back to
 * its row, so rows must go before their records do. The setters update the record, with the
 * counters where mic state or role changes, then either repaint or replace the row through
 * DeleteRowOf and PlaceUser. A timer steps the pictures of shown rows, search callbacks clear and
 * refill the rows, and an event filter on the list's viewport turns mouse input into selection
 * signals, hints and the popup menu.
 */
#include "media/userlistpanel.h"

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/cursormargin.h"
#include "app/skin.h"
#include "common/gbk.h"
#include "media/datacollection.h"
#include "media/pinyin.h"
#include "media/userlistdelegate.h"

namespace {

constexpr int kAnimationMs = 250;
constexpr int kTabWidth = 70;
constexpr int kColumnWidths[ucCount] = {20, 20, 20, 105, 70};

QFont ListFont() {
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  return font;
}

// Tabs of one fixed width; cheaper than a style sheet, which is evaluated
// again at every caption change (one per user that enters).
class TFixedTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  QSize tabSizeHint(int index) const override {
    // PlaceHeaderButton multiplies kTabWidth by the tab count to find where the tabs end, so the
    // width here must stay that same constant.
    return QSize(kTabWidth, QTabBar::tabSizeHint(index).height());
  }
};

// The header right of the tabs is narrow: a button there keeps its border
// but drops the padding the skin gives dialog buttons, and its caption
// font shrinks, down to this size, until the caption fits.
const QString kHeaderButtonStyle = QStringLiteral("QPushButton { padding: 0px; }");
constexpr int kSmallestHeaderFontPx = 9;

// The width the button's label area leaves its caption.
int CaptionRoom(const QPushButton& button) {
  // The room follows from the button's present size and style, so width and style sheet must be
  // set before this is asked.
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
}

// The largest font, up to largestPx pixels, in which the caption fits.
void FitCaption(QPushButton& button, int largestPx) {
  const int room = CaptionRoom(button);
  QFont font = button.font();
  // If no size fits, the loop ends with the smallest one set and the caption is clipped. With
  // largestPx below 9 it does not run and the font stays as it is.
  for (int px = largestPx; px >= kSmallestHeaderFontPx; --px) {
    font.setPixelSize(px);
    if (QFontMetrics(font).horizontalAdvance(button.text()) <= room) break;
  }
  if (font != button.font()) button.setFont(font);
}

// The counterpart of the setData call in InsertRow: both must use column 0, Qt::UserRole and a
// void pointer to TRoomUser. A null item gives nullptr, so callers can pass the result of itemAt
// or topLevelItem straight in.
TRoomUser* UserOfItem(const QTreeWidgetItem* item) {
  return item ? static_cast<TRoomUser*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

}  // namespace

TUserListPanel::TUserListPanel(QWidget* parent) : QWidget(parent) {
  resize(145, 220);
  // Must come first: the captions and the timer's slot use the widgets created here.
  BuildControls();
  RefreshCaptions();
  FAnimation.setInterval(kAnimationMs);
  connect(&FAnimation, &QTimer::timeout, this, &TUserListPanel::DotmrUpdate);
  FAnimation.start();
}

TUserListPanel::~TUserListPanel() {
  // Members are destroyed before the QWidget base deletes its children, so without this the tree
  // would briefly outlive the records its rows point to.
  FAnimation.stop();
  lvUserList->clear();
  FRows.clear();
}

void TUserListPanel::BindSearch() {
  PreparePinyinTable();
  FSearch = new TDataCollection(edtSearch);
  FSearch->OnFill = [this](TDataCollection& collection) {
    // All records are offered, whatever tab is open; the tab filter applies later, when a match is
    // placed.
    for (TRoomUser* user : SearchEntries()) collection.Add(TDataCollectionItem::ForUser(*user));
  };
  // The key is the user ID as decimal text. An ID that has left the room meanwhile gives nullptr,
  // which SearchMatch ignores.
  FSearch->OnMatch = [this](const QString& key) { SearchMatch(FindUser(key.toInt())); };
  FSearch->OnReset = [this](bool showAll) { SearchReset(showAll); };
  connect(this, &TUserListPanel::OnSearchAgain, FSearch, &TDataCollection::Refresh);
}

void TUserListPanel::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  pcUserList = new TFixedTabBar(this);
  pcUserList->setObjectName("pcUserList");
  for (int i = 0; i < 3; ++i) pcUserList->addTab(QString());
  pcUserList->setExpanding(false);
  // Connected only after the tabs are added: the first addTab makes tab 0 current and emits
  // currentChanged, which would run SetCurrentTab while lvUserList does not exist yet.
  connect(pcUserList, &QTabBar::currentChanged, this, &TUserListPanel::SetCurrentTab);
  layout->addWidget(pcUserList);

  lvUserList = new QTreeWidget(this);
  lvUserList->setObjectName("lvUserList");
  lvUserList->setColumnCount(ucCount);
  lvUserList->setHeaderHidden(true);
  lvUserList->setRootIsDecorated(false);
  lvUserList->setIndentation(0);
  lvUserList->setUniformRowHeights(true);
  lvUserList->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvUserList->setSelectionMode(QAbstractItemView::SingleSelection);
  lvUserList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvUserList->setFont(ListFont());
  // Without tracking, move events arrive only while a button is held, and the hints would not
  // follow the pointer.
  lvUserList->setMouseTracking(true);
  lvUserList->setItemDelegate(new TUserListDelegate(this));
  lvUserList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lvUserList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lvUserList->verticalScrollBar()->setSingleStep(10);
  lvUserList->verticalScrollBar()->setPageStep(50);
  lvUserList->verticalScrollBar()->setFixedWidth(20);
  for (int c = 0; c < ucCount; ++c) lvUserList->setColumnWidth(c, kColumnWidths[c]);
  lvUserList->header()->setStretchLastSection(false);
  // Mouse and context menu events of a scroll area go to its viewport, so the filter has to sit
  // there and not on the tree itself.
  lvUserList->viewport()->installEventFilter(this);
  layout->addWidget(lvUserList, 1);

  pnlSearch = new QWidget(this);
  pnlSearch->setObjectName("pnlSearch");
  pnlSearch->setFixedHeight(26);
  auto* searchLayout = new QHBoxLayout(pnlSearch);
  searchLayout->setContentsMargins(2, 2, 2, 2);
  lblSearch = new QLabel(QStringLiteral("查找用户"), pnlSearch);
  edtSearch = new QLineEdit(pnlSearch);
  edtSearch->setObjectName("edtSearch");
  btnSearch = new QToolButton(pnlSearch);
  btnSearch->setObjectName("btnSearch");
  btnSearch->hide();
  searchLayout->addWidget(lblSearch);
  searchLayout->addWidget(edtSearch, 1);
  searchLayout->addWidget(btnSearch);
  layout->addWidget(pnlSearch);
  BindSearch();

  FHint = new QLabel(nullptr, Qt::ToolTip);
  FHint->setObjectName("hintWindow");
  FHint->setFont(ListFont());
  FHint->setPalette(QToolTip::palette());
  FHint->setAutoFillBackground(true);
  FHint->setAttribute(Qt::WA_ShowWithoutActivating);
  // Passing the window flag again keeps the label a separate top-level window although it now
  // belongs to the panel and is deleted with it.
  FHint->setParent(this, Qt::ToolTip);
}

bool TUserListPanel::event(QEvent* event) {
  // ChildPolished comes once the child is fully constructed, so the cast to QPushButton works; at
  // ChildAdded the child may still be a bare QWidget.
  if (event->type() == QEvent::ChildPolished) {
    auto* button = qobject_cast<QPushButton*>(static_cast<QChildEvent*>(event)->child());
    // A repeated event for the same button is skipped, because its font may already have been
    // shrunk and would be recorded as the owner's size.
    if (button && button->parentWidget() == this && button != FHeaderButton) {
      FHeaderButton = button;
      // QFontInfo gives pixels even when the owner set the font in points.
      FHeaderFontPx = QFontInfo(button->font()).pixelSize();
      PlaceHeaderButton();
    }
  }
  return QWidget::event(event);
}

void TUserListPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceHeaderButton();
}

void TUserListPanel::PlaceHeaderButton() {
  QPushButton* button = FHeaderButton;
  // FHeaderButton is a QPointer, so it is null before a button is put on the panel and again after
  // that button is deleted.
  if (!button) return;
  // The comparison avoids setting an unchanged style sheet, and so restyling the button, at every
  // resize.
  if (button->styleSheet() != kHeaderButtonStyle) button->setStyleSheet(kHeaderButtonStyle);
  const int left = pcUserList->x() + kTabWidth * pcUserList->count();
  // With three tabs the button starts 210 pixels after the bar's left edge. A panel 235 wide
  // leaves it 25; at the initial width of 145 the difference is negative and is held at 0.
  button->setFixedWidth(std::max(width() - left, 0));
  button->move(left, button->y());
  // Starts from the owner's size each time, so a caption shrunk in a narrow panel grows back when
  // the panel widens.
  FitCaption(*button, FHeaderFontPx);
}

void TUserListPanel::SetImageLists(const TImageList* ranks, const TImageList* seals,
                                   const QList<QImage>* marks) {
  FRanks = ranks;
  FSeals = seals;
  FMarks = marks;
  lvUserList->viewport()->update();
}

void TUserListPanel::SetSkinData() {
  SetSkinElement(pcUserList, "tab");
  SetSkinElement(lvUserList->header(), "headerbutton");
  SetSkinElement(lvUserList->verticalScrollBar(), "vscrollbar");
  SetSkinElement(pnlSearch, "panel_userlist_search");
  SetSkinElement(edtSearch, "edit");
  SetSkinElement(btnSearch, "toolbutton");
}

// A linear search whose result also indexes FRecords, as the two lists run parallel; -1 when the
// ID is not listed.
int TUserListPanel::IndexOf(int id) const { return FUserIDs.indexOf(QString::number(id)); }

TRoomUser* TUserListPanel::FindUser(int id) const { return FByID.value(id, nullptr); }

TRoomUser* TUserListPanel::SelectedUser() const {
  const QList<QTreeWidgetItem*> selected = lvUserList->selectedItems();
  return selected.isEmpty() ? nullptr : UserOfItem(selected.first());
}

int TUserListPanel::RowCount() const { return lvUserList->topLevelItemCount(); }

TRoomUser* TUserListPanel::RowUser(int row) const {
  return UserOfItem(lvUserList->topLevelItem(row));
}

QTreeWidgetItem* TUserListPanel::RowOf(const TRoomUser* user) const {
  return FRows.value(user, nullptr);
}

void TUserListPanel::AddUser(int id, const QString& nickName, uint16_t role, uint16_t vipKind,
                             uint16_t starKind, int16_t micState, int16_t face, bool hasCamera,
                             bool isHidden, bool isMuted, int32_t sealImage) {
  // An ID already present is left as it is, with none of the new values taken over, but the search
  // is still repeated below.
  if (!FByID.contains(id)) {
    // Each record has its own heap allocation, so the pointers held by FByID, FRows and the rows
    // stay valid when the vector grows or moves its elements.
    auto record = std::make_unique<TRoomUser>();
    TRoomUser* u = record.get();
    u->UserID = id;
    u->NickName = gbk::cut(nickName, TRoomUser::MaxNickBytes);
    u->Role = role;
    u->VipKind = vipKind;
    u->StarKind = starKind;
    u->MicState = micState;
    u->Face = face;
    u->HasCamera = hasCamera;
    u->IsHidden = isHidden;
    u->IsMuted = isMuted;
    u->SealImage = sealImage;
    // Needed before PlaceUser, since InsertRow compares SortKey to find the position.
    u->SortKey = UserPriority(role, vipKind, starKind);
    u->ManagerMark = HasManagerMarkFor(role, vipKind);
    FUserIDs.append(QString::number(id));
    FRecords.push_back(std::move(record));
    FByID.insert(id, u);
    PlaceUser(u);
    FCounts.Enter(*u);
    RefreshCaptions();
  }
  if (!edtSearch->text().isEmpty()) emit OnSearchAgain();
}

void TUserListPanel::RefreshCaptions() {
  for (int tab = 0; tab < 3; ++tab) pcUserList->setTabText(tab, TabCaption(tab));
}

QString TUserListPanel::TabCaption(int tab) const {
  switch (tab) {
    case 0:
      return QStringLiteral("全部/%1").arg(FCounts.All);
    case 1:
      return QStringLiteral("管理/%1").arg(FCounts.Managers);
    case 2:
      return QStringLiteral("麦序/%1").arg(FCounts.OnMic);
    default:
      return {};
  }
}

// Recomputes the pictures even for a user the tab hides, which restarts their animation. The user
// must not have a row yet: a second one would replace the first in FRows, and the first could no
// longer be found. Callers therefore delete the row, clear the list or check RowOf beforehand.
void TUserListPanel::PlaceUser(TRoomUser* user) {
  PlaceUserIcons(*user);
  if (ShownInTab(*user, FCurrentTab)) InsertRow(user);
}

void TUserListPanel::InsertRow(TRoomUser* user) {
  // The rows stay ordered by SortKey, larger first, so the first row with a
  // smaller key is found by bisection; equal keys keep arrival order.
  int low = 0;
  int high = RowCount();
  while (low < high) {
    const int mid = (low + high) / 2;
    // For keys 280, 70, 70, 10 and a new 70: mid 2 is not smaller, so low becomes 3; mid 3 holds
    // 10, so high becomes 3 and the row goes in at 3, behind its equals. A row deleted and placed
    // again likewise lands behind its equals, until a rebuild restores arrival order.
    if (RowUser(mid)->SortKey < user->SortKey) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  auto* item = new QTreeWidgetItem();
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(user)));
  item->setText(ucNickName, user->NickName);
  item->setText(ucID, QString::number(user->UserID));
  lvUserList->insertTopLevelItem(low, item);
  FRows.insert(user, item);
}

// take yields nullptr for a user without a row, and deleting that does nothing. Deleting an item
// also removes it from the tree.
void TUserListPanel::DeleteRowOf(const TRoomUser* user) { delete FRows.take(user); }

void TUserListPanel::RebuildRows() {
  lvUserList->clear();
  FRows.clear();
  // Walking the records in arrival order is what gives equal keys that order on screen.
  for (const auto& record : FRecords) PlaceUser(record.get());
}

void TUserListPanel::RemoveUser(int id) {
  TRoomUser* u = FindUser(id);
  if (!u) return;
  // Counted out while the record still holds the role and mic state it was last counted by.
  FCounts.Leave(*u);
  // The row goes before the record is erased, as it points to it and the record's address is the
  // key in FRows.
  DeleteRowOf(u);
  const int index = IndexOf(id);
  FUserIDs.removeAt(index);
  FByID.remove(id);
  FRecords.erase(FRecords.begin() + index);
  RefreshCaptions();
}

void TUserListPanel::ClearUsers() {
  lvUserList->clear();
  FRows.clear();
  FRecords.clear();
  FUserIDs.clear();
  FByID.clear();
  FCounts = {};
  RefreshCaptions();
}

void TUserListPanel::SetUserMuted(int id, bool muted) {
  TRoomUser* u = FindUser(id);
  if (!u) return;
  u->IsMuted = muted;
  // The row is replaced by a new item, and nothing here carries a selection over to it.
  DeleteRowOf(u);
  PlaceUser(u);
}

void TUserListPanel::SetUserSeal(int id, int32_t sealImage) {
  TRoomUser* u = FindUser(id);
  if (!u) return;
  u->SealImage = sealImage;
  // A repaint is enough, as the seal affects neither the order, the tab nor the three picture
  // columns.
  lvUserList->viewport()->update();
}

void TUserListPanel::SetUserMicState(int id, int16_t state) {
  TRoomUser* u = FindUser(id);
  if (!u) return;
  // Needs the old state, so it must run before the record is overwritten.
  FCounts.MicChanged(u->MicState, state);
  u->MicState = state;
  RefreshCaptions();
  // The row keeps its place and its tab until the list is rebuilt.
  u->Icons[ucMic] = MicIcon(*u);
  lvUserList->viewport()->update();
}

void TUserListPanel::SetUserRole(int id, uint16_t role) {
  TRoomUser* u = FindUser(id);
  if (!u) return;
  FCounts.RoleChanged(u->Role, role);
  u->Role = role;
  // SortKey and ManagerMark are derived from the role and must be renewed before PlaceUser sorts
  // the row in again.
  u->SortKey = UserPriority(role, u->VipKind, u->StarKind);
  u->ManagerMark = HasManagerMarkFor(role, u->VipKind);
  DeleteRowOf(u);
  PlaceUser(u);
  RefreshCaptions();
}

void TUserListPanel::SetUserNameFace(int id, const QString& nickName, int16_t face) {
  TRoomUser* u = FindUser(id);
  if (!u) return;
  u->NickName = gbk::cut(nickName, TRoomUser::MaxNickBytes);
  u->Face = face;
  DeleteRowOf(u);
  PlaceUser(u);
}

void TUserListPanel::ResetCityTitles() {
  std::vector<TRoomUser*> city;
  for (const auto& record : FRecords) {
    if (record->Role == 100 || record->Role == 200) city.push_back(record.get());
  }
  // The division turns a VIP kind into a role code: 2500 gives 25, still counted as a manager,
  // while 2010 gives 20, so the managers' counter drops by one.
  for (TRoomUser* u : city) SetUserRole(u->UserID, static_cast<uint16_t>(u->VipKind / 100));
}

void TUserListPanel::SetCurrentTab(int tab) {
  // QTabBar reports -1 when no tab is current; such an index leaves the list unchanged.
  if (tab < 0 || tab > 2) return;
  FCurrentTab = tab;
  if (pcUserList->currentIndex() != tab) {
    // Moving the bar would emit currentChanged and call this method again, building the rows
    // twice.
    const QSignalBlocker block(pcUserList);
    pcUserList->setCurrentIndex(tab);
  }
  // Runs even when the tab is unchanged; SearchReset relies on that to bring back all rows on tab
  // 0.
  RebuildRows();
}

void TUserListPanel::ShowUser(int id) {
  // An unknown ID passes nullptr on to RowOf, which has no row for it, so one check covers both
  // cases.
  QTreeWidgetItem* row = RowOf(FindUser(id));
  if (!row) return;
  lvUserList->setFocus();
  lvUserList->setCurrentItem(row);
  row->setSelected(true);
  lvUserList->scrollToItem(row);
}

void TUserListPanel::LocateUser(int id) {
  if (id == FUserID) return;
  TRoomUser* u = FindUser(id);
  if (!u) return;
  QTreeWidgetItem* row = RowOf(u);
  if (!row) {
    // The user is in the room but the current tab or a search hides the row, so the signal carries
    // the ID and name alone.
    emit OnSelectUser(nullptr, u->UserID, u->NickName);
    return;
  }
  ShowUser(id);
  emit OnSelectUser(row, u->UserID, u->NickName);
}

void TUserListPanel::DotmrUpdate() {
  for (auto it = FRows.keyBegin(); it != FRows.keyEnd(); ++it) {
    // The map's keys are const only for lookup; the records themselves are owned as non-const.
    // Static and empty pictures have First equal to Last, so Advance leaves them unchanged.
    auto* u = const_cast<TRoomUser*>(*it);
    for (TIconAnim& icon : u->Icons) icon.Advance();
  }
  lvUserList->viewport()->update();
}

std::vector<TRoomUser*> TUserListPanel::SearchEntries() const {
  std::vector<TRoomUser*> entries;
  entries.reserve(FRecords.size());
  for (const auto& record : FRecords) entries.push_back(record.get());
  return entries;
}

void TUserListPanel::SearchMatch(TRoomUser* user) {
  // Checks for an existing row to avoid a duplicate. PlaceUser still applies the tab filter, so a
  // match that is no manager stays hidden on tab 1.
  if (user && !RowOf(user)) PlaceUser(user);
}

void TUserListPanel::SearchReset(bool showAll) {
  if (showAll) {
    SetCurrentTab(0);
    return;
  }
  // Only the rows go; records and counters stay, and matches are then added one by one through
  // SearchMatch.
  lvUserList->clear();
  FRows.clear();
}

void TUserListPanel::RaiseSelect(QTreeWidgetItem* row, bool toGift) {
  const TRoomUser* u = UserOfItem(row);
  if (!u || u->UserID == FUserID) return;
  if (toGift) {
    emit OnSelectUserToGift(row, u->UserID, u->NickName);
  } else {
    emit OnSelectUser(row, u->UserID, u->NickName);
  }
}

void TUserListPanel::ShowHintAt(const QPoint& pos) {
  QTreeWidgetItem* row = lvUserList->itemAt(pos);
  const TRoomUser* u = UserOfItem(row);
  const int column = lvUserList->columnAt(pos.x());
  // Right of the last column columnAt gives -1, and below the last row there is no user; both
  // leave the text empty and hide the hint.
  const QString text = u && column >= 0 ? UserHintText(*u, column) : QString();
  if (text.isEmpty()) {
    HideHint();
    return;
  }
  // UserHintText separates its lines with a carriage return, while the label is given a line feed
  // to break on.
  FHint->setText(QString(text).replace('\r', '\n'));
  const int screenWidth = screen() ? screen()->geometry().width() : 1024;
  FHint->setMaximumWidth(screenWidth);
  FHint->adjustSize();
  // Shifted down by the cursor's height so that the pointer does not cover the text.
  const QPoint at = lvUserList->viewport()->mapToGlobal(pos) + QPoint(0, CursorHeightMargin());
  FHint->move(at);
  FHint->show();
}

void TUserListPanel::HideHint() { FHint->hide(); }

bool TUserListPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != lvUserList->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      QTreeWidgetItem* row = lvUserList->itemAt(mouse->position().toPoint());
      // A press with another button or with Shift or Ctrl held raises no signal, though the tree
      // still handles it.
      if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier && row) {
        RaiseSelect(row, false);
      }
      break;
    }
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      QTreeWidgetItem* row = lvUserList->itemAt(mouse->position().toPoint());
      // The first press of a double click has already passed through the case above, so a plain
      // left double click raises OnSelectUser and then OnSelectUserToGift.
      if (row) RaiseSelect(row, true);
      break;
    }
    case QEvent::MouseMove:
      ShowHintAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::Leave:
      HideHint();
      break;
    case QEvent::ContextMenu:
      // The menu opens only with a row selected, and the event is consumed either way.
      if (FPopupMenu && SelectedUser()) {
        FPopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
      }
      return true;
    default:
      break;
  }
  // The base filter returns false, so the tree goes on to handle selection and scrolling itself.
  return QWidget::eventFilter(watched, event);
}
