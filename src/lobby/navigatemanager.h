#pragma once
// TNavigateManager: keeps the lobby's directory list (lstNavigate) and its
// online total (lbCount) up to date. Every 30 s its worker fetches the
// directory document; the answer is parsed and merged on the GUI thread,
// which adds, changes and removes items without rebuilding the list, so
// the selection and the scroll position stay where the user left them.

#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "lobby/navigatedocument.h"
#include "lobby/thrdhttp.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPixmap;

class TNavigateManager : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 30000;
  static constexpr int kItemHeight = 50;
  // Item data besides the caption: the page address and the title line.
  static constexpr int kUrlRole = Qt::UserRole;
  static constexpr int kTitleRole = Qt::UserRole + 1;

  struct TSetup {
    // The directory document's address, read at every refresh.
    std::function<QString()> Address;
    // The worker's fetch; empty: HTTP.
    TThrdHTTP::TFetch Fetch;
    // Picture n of the directory's pictures; empty: no pictures.
    std::function<QPixmap(int index)> Picture;
  };

  TNavigateManager(QListWidget* list, QLabel* total, TSetup setup, QObject* parent = nullptr);
  ~TNavigateManager() override;

  // Fetches now and then every 30 s.
  void Start();
  // Fetches once more.
  void Refresh();
  // The worker's answer: parsed and merged when Ok; a text that is not a
  // directory document changes nothing (false).
  bool DocumentArrived(const QByteArray& text, bool ok);
  // Brings the list to the document's areas.
  void Merge(const TNavigateDocument& document);

  // The areas shown, in list order.
  const std::vector<TNavigateRecord>& Records() const { return FRecords; }
  // The item that shows an area; nullptr when it is not shown.
  QListWidgetItem* ItemOf(int32_t itemId) const;
  bool Started() const { return FTimer.isActive(); }

  // The title line of an area with that count: empty when unknown.
  static QString CountTitle(int32_t count);

 private:
  QListWidgetItem* AddItem(const TNavigateRecord& record);
  void UpdateItem(QListWidgetItem* item, const TNavigateRecord& shown,
                  const TNavigateRecord& record);

  QListWidget* FList;
  QLabel* FTotal;
  TSetup FSetup;
  QTimer FTimer;
  std::vector<TNavigateRecord> FRecords;
  std::vector<QListWidgetItem*> FItems;  // FItems[i] shows FRecords[i]
  QHash<int32_t, size_t> FIndex;         // ItemId -> position in FRecords
  std::unique_ptr<TThrdHTTP> FWorker;    // last: it stops before the rest goes
};
