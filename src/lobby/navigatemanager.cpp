/*
 * Mirrors a fetched directory of areas into a list widget and a total label. A timer tick or Start
 * leads to Refresh, which wakes the worker with the current address; the answer comes back through
 * DocumentArrived, is parsed and goes on to Merge. Merge matches old and new areas by ItemId.
 * FRecords, FItems and the values of FIndex share one numbering, so a position means the same area
 * in all three.
 */
#include "lobby/navigatemanager.h"

#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>

#include "common/log.h"

namespace {
const char kCountPrefix[] = "当前在线人数:";

// Pictures are compared by their low 16 bits, as the list stores them.
bool SamePicture(int32_t a, int32_t b) { return (a & 0xFFFF) == (b & 0xFFFF); }
}  // namespace

TNavigateManager::TNavigateManager(QListWidget* list, QLabel* total, TSetup setup, QObject* parent)
    : QObject(parent), FList(list), FTotal(total), FSetup(std::move(setup)) {
  FTimer.setInterval(kRefreshMs);
  connect(&FTimer, &QTimer::timeout, this, &TNavigateManager::Refresh);
  FWorker = std::make_unique<TThrdHTTP>(
      this, [this](const QByteArray& text, bool ok) { DocumentArrived(text, ok); }, FSetup.Fetch);
}

// Ends the worker while the other members still exist; an answer already queued for this object is
// dropped with it.
TNavigateManager::~TNavigateManager() {
  FTimer.stop();
  FWorker.reset();
}

void TNavigateManager::Start() {
  Refresh();
  FTimer.start();
}

void TNavigateManager::Refresh() {
  const QString address = FSetup.Address ? FSetup.Address() : QString();
  // An empty address, or no address function, skips this round; a running timer asks again at its
  // next tick.
  if (!address.isEmpty()) FWorker->Wake(address);
}

bool TNavigateManager::DocumentArrived(const QByteArray& text, bool ok) {
  if (!ok) return false;
  const std::optional<TNavigateDocument> document = ParseNavigateDocument(text);
  if (!document) {
    WriteLog(QStringLiteral("the room directory's answer is not a directory document"));
    return false;
  }
  Merge(*document);
  return true;
}

QString TNavigateManager::CountTitle(int32_t count) {
  // Only negative counts mean unknown: a count of 0 still gets a title, ending in 0.
  if (count < 0) return {};
  return QString::fromUtf8(kCountPrefix) + QString::number(count);
}

QListWidgetItem* TNavigateManager::ItemOf(int32_t itemId) const {
  const auto it = FIndex.constFind(itemId);
  return it == FIndex.constEnd() ? nullptr : FItems[*it];
}

QListWidgetItem* TNavigateManager::AddItem(const TNavigateRecord& record) {
  auto* item = new QListWidgetItem(record.Name);
  item->setData(kTitleRole, CountTitle(record.Count));
  item->setData(kUrlRole, record.Url);
  // ImgId counts from 1 and the picture function from 0, so ImgId 1 asks for picture 0.
  if (FSetup.Picture) item->setIcon(QIcon(FSetup.Picture(record.ImgId - 1)));
  item->setSizeHint(QSize(0, kItemHeight));
  FList->addItem(item);
  return item;
}

// Compares with the record shown before, not with the widget, so an unchanged area causes no item
// change at all.
void TNavigateManager::UpdateItem(QListWidgetItem* item, const TNavigateRecord& shown,
                                  const TNavigateRecord& record) {
  if (shown.Name != record.Name) item->setText(record.Name);
  if (!SamePicture(shown.ImgId, record.ImgId) && FSetup.Picture)
    item->setIcon(QIcon(FSetup.Picture(record.ImgId - 1)));
  if (shown.Count != record.Count) item->setData(kTitleRole, CountTitle(record.Count));
  if (shown.Url != record.Url) item->setData(kUrlRole, record.Url);
}

void TNavigateManager::Merge(const TNavigateDocument& document) {
  if (FTotal) FTotal->setText(document.Total);
  std::vector<TNavigateRecord> records;
  std::vector<QListWidgetItem*> items;
  QHash<int32_t, size_t> index;
  records.reserve(document.Areas.size());
  items.reserve(document.Areas.size());
  // Marks the old positions met again. With areas 1 and 2 shown and a document holding 2 and 3,
  // area 2 is updated, 3 is added, and 1 stays unmarked and is deleted below.
  std::vector<bool> kept(FRecords.size(), false);
  for (const TNavigateRecord& record : document.Areas) {
    QListWidgetItem* item = nullptr;
    const auto old = FIndex.constFind(record.ItemId);
    if (old == FIndex.constEnd()) {
      item = AddItem(record);
    } else {
      item = FItems[*old];
      UpdateItem(item, FRecords[*old], record);
      kept[*old] = true;
    }
    index.insert(record.ItemId, records.size());
    records.push_back(record);
    items.push_back(item);
  }
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (!kept[i]) delete FItems[i];  // takes it out of the list
  }
  // Replaced only now, because the loops above still look up old positions in these members.
  FRecords = std::move(records);
  FItems = std::move(items);
  FIndex = std::move(index);
  DebugLog(QStringLiteral("room directory: %1 areas, %2 online")
               .arg(FRecords.size())
               .arg(document.Total));
}
