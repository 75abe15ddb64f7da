#pragma once
// TUserListPanel: the list of the users present in a room, in three tabs
// (everybody, managers, users on a microphone) ordered by rank, with
// animated rank pictures, hints and the search bar. It owns the room's
// TRoomUser records; it decides nothing about rights, it only shows.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/imagelist.h"
#include "media/userlistrules.h"

class TDataCollection;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TUserListPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TUserListPanel(QWidget* parent = nullptr);
  ~TUserListPanel() override;

  // The own user: its row raises no selection events.
  int UserID() const { return FUserID; }
  void SetUserID(int id) { FUserID = id; }
  int RoomOwnerID() const { return FRoomOwnerID; }
  void SetRoomOwnerID(int id) { FRoomOwnerID = id; }
  void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }
  QMenu* PopupMenu() const { return FPopupMenu; }

  // Decimal IDs in arrival order; Records() holds the matching records.
  const QStringList& UserList() const { return FUserIDs; }
  const std::vector<std::unique_ptr<TRoomUser>>& Records() const { return FRecords; }

  // The rank/head pictures, the seal pictures and the mark store (picture 0
  // the manager mark). Not owned; they outlive the panel.
  void SetImageLists(const TImageList* ranks, const TImageList* seals, const QList<QImage>* marks);
  // Applies the skin elements to the panel's parts.
  void SetSkinData();

  void AddUser(int id, const QString& nickName, uint16_t role, uint16_t vipKind, uint16_t starKind,
               int16_t micState, int16_t face, bool hasCamera, bool isHidden, bool isMuted,
               int32_t sealImage);
  void RemoveUser(int id);
  void ClearUsers();
  TRoomUser* FindUser(int id) const;
  // The selected row's record, or nullptr.
  TRoomUser* SelectedUser() const;

  void SetUserMuted(int id, bool muted);
  void SetUserSeal(int id, int32_t sealImage);
  void SetUserMicState(int id, int16_t state);
  void SetUserRole(int id, uint16_t role);
  void SetUserNameFace(int id, const QString& nickName, int16_t face);
  // The city lord and queen titles end: their roles fall back to the VIP kind.
  void ResetCityTitles();

  // Focuses and selects the user's row when the current tab shows it.
  void ShowUser(int id);
  // As ShowUser, and raises OnSelectUser (with no row when the user is
  // listed but not shown). Nothing for the own ID.
  void LocateUser(int id);

  // Tabs and their counters.
  int CurrentTab() const { return FCurrentTab; }
  void SetCurrentTab(int tab);
  QString TabCaption(int tab) const;
  int AllCount() const { return FCounts.All; }
  int ManagerCount() const { return FCounts.Managers; }
  int MicCount() const { return FCounts.OnMic; }

  // The rows as shown, top to bottom.
  int RowCount() const;
  TRoomUser* RowUser(int row) const;

  // One step of the picture animation (the panel's 250 ms timer runs it).
  void DotmrUpdate();
  bool IsAnimating() const { return FAnimation.isActive(); }

  // What the search needs: the records to search, a match to show, and a
  // reset (true: back to tab 0 with every row; false: no rows).
  std::vector<TRoomUser*> SearchEntries() const;
  void SearchMatch(TRoomUser* user);
  void SearchReset(bool showAll);
  // The search engine bound to edtSearch.
  TDataCollection* Search() const { return FSearch; }

  // The hint window and the hint for a point of the list's viewport.
  QLabel* HintWindow() const { return FHint; }
  void ShowHintAt(const QPoint& viewportPos);
  void HideHint();

  QTabBar* pcUserList;
  QTreeWidget* lvUserList;
  QWidget* pnlSearch;
  QLabel* lblSearch;
  QLineEdit* edtSearch;
  QToolButton* btnSearch;

 signals:
  // Sender row: nullptr when the user was picked while not shown.
  void OnSelectUser(QTreeWidgetItem* row, int userID, const QString& nickName);
  void OnSelectUserToGift(QTreeWidgetItem* row, int userID, const QString& nickName);
  // A user was added while the search box holds text: search again.
  void OnSearchAgain();

 protected:
  // A push button the owner puts on the panel (the room's "where am I")
  // fills the header right of the tabs, its caption in the owner's font or,
  // where that is too wide, a smaller one.
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TUserListDelegate;

  void BuildControls();
  void BindSearch();
  void PlaceUser(TRoomUser* user);
  void InsertRow(TRoomUser* user);
  QTreeWidgetItem* RowOf(const TRoomUser* user) const;
  void DeleteRowOf(const TRoomUser* user);
  void RebuildRows();
  void RefreshCaptions();
  int IndexOf(int id) const;
  void RaiseSelect(QTreeWidgetItem* row, bool toGift);
  void PlaceHeaderButton();

  QPointer<QPushButton> FHeaderButton;
  int FHeaderFontPx = 0;  // the owner's caption size, the largest tried
  int FUserID = 0;
  int FRoomOwnerID = 0;
  int FCurrentTab = 0;
  TUserCounts FCounts;
  QStringList FUserIDs;
  std::vector<std::unique_ptr<TRoomUser>> FRecords;  // parallel to FUserIDs
  QHash<int, TRoomUser*> FByID;
  QHash<const TRoomUser*, QTreeWidgetItem*> FRows;  // the shown rows
  QMenu* FPopupMenu = nullptr;
  const TImageList* FRanks = nullptr;
  const TImageList* FSeals = nullptr;
  const QList<QImage>* FMarks = nullptr;
  QTimer FAnimation;
  QLabel* FHint = nullptr;
  TDataCollection* FSearch = nullptr;
};
