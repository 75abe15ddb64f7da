/*
 * Turns the tallies of a gift statistic into two tables, one of received and one of given gifts.
 * ShowStatistic clears and refills both, so it can run again on the same window. The received side
 * splits its gains into coins and points, while the given side sums coins only and also corrects
 * negative amounts in the statistic itself.
 */
#include "gifts/frmmygift.h"

#include <QHeaderView>
#include <QTabWidget>
#include <QTreeWidget>

#include "gifts/formplacement.h"
#include "gifts/giftstatistic.h"
#include "ui_frmmygift.h"

namespace {

QString Peer(const TGiftTally& tally) {
  return QStringLiteral("%1(%2)").arg(tally.OtherNickName).arg(tally.OtherUserID);
}

QTreeWidgetItem* AddRow(QTreeWidget* list, const QStringList& texts) {
  auto* row = new QTreeWidgetItem(list, texts);
  // Every column but the name and the user is centred.
  for (int column = 2; column < texts.size(); ++column) {
    row->setTextAlignment(column, Qt::AlignCenter);
  }
  return row;
}

// A width of 0 or less leaves its column alone but still counts as a place, so the widths after it
// keep their columns.
void SetWidths(QTreeWidget* list, std::initializer_list<int> widths) {
  int column = 0;
  for (int width : widths) {
    if (width > 0) list->setColumnWidth(column, width);
    ++column;
  }
  for (int c = 2; c < list->columnCount(); ++c) {
    list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
  }
}

}  // namespace

TfrmMyGift::TfrmMyGift(QWidget* owner, TOnClose onClose)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmMyGift>()) {
  ui->setupUi(this);
  setFixedSize(size());
  pcMyGift = ui->pcMyGift;
  tsReceive = ui->tsReceive;
  tsSend = ui->tsSend;
  lvReceive = ui->lvReceive;
  lvSend = ui->lvSend;
  SetWidths(lvReceive, {70, 115, 60, 70, 70});
  SetWidths(lvSend, {70, 170, 60, 90});
  // With Free, Qt deletes the window after it closes, so a pointer to it must not be used from
  // then on.
  setAttribute(Qt::WA_DeleteOnClose, onClose == TOnClose::Free);
}

TfrmMyGift::~TfrmMyGift() = default;

void TfrmMyGift::ShowStatistic(TGiftStatistic& statistic) {
  FillReceived(statistic);
  FillGiven(statistic);
  // The received tab wins when both lists have entries and also when both are empty.
  const bool onlyGiven = statistic.TallyCount(false) > 0 && statistic.TallyCount(true) == 0;
  pcMyGift->setCurrentWidget(onlyGiven ? tsSend : tsReceive);
}

void TfrmMyGift::FillReceived(const TGiftStatistic& statistic) {
  lvReceive->clear();
  int64_t coins = 0;
  int64_t points = 0;
  for (int i = 0; i < statistic.TallyCount(true); ++i) {
    const TGiftTally& tally = *statistic.TallyAt(i, true);
    // Gained is one number whose unit depends on the gift kind: a gain of 30 shows as 30 and 0, or
    // as 0 and 30.
    const bool asCoins = GainIsCoins(tally.TallyGiftKind);
    (asCoins ? coins : points) += tally.Gained;
    AddRow(lvReceive, {tally.TallyGiftName, Peer(tally), QString::number(tally.Quantity),
                       QString::number(asCoins ? tally.Gained : 0),
                       QString::number(asCoins ? 0 : tally.Gained)});
  }
  if (coins > 0 || points > 0) {
    AddRow(lvReceive, {QStringLiteral("总计"), QString(), QString(), QString::number(coins),
                       QString::number(points)});
  }
}

void TfrmMyGift::FillGiven(TGiftStatistic& statistic) {
  lvSend->clear();
  int64_t spent = 0;
  for (int i = 0; i < statistic.TallyCount(false); ++i) {
    TGiftTally& tally = *statistic.TallyAt(i, false);
    if (tally.CoinsSpent < 0) {
      // -50 becomes 50; INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX.
      // The result is written back, hence the non-const statistic.
      tally.CoinsSpent = tally.CoinsSpent == INT32_MIN ? INT32_MAX : -tally.CoinsSpent;
    }
    spent += tally.CoinsSpent;
    AddRow(lvSend, {tally.TallyGiftName, Peer(tally), QString::number(tally.Quantity),
                    QString::number(tally.CoinsSpent)});
  }
  if (spent > 0) {
    AddRow(lvSend, {QStringLiteral("总计"), QString(), QString(), QString::number(spent)});
  }
}

void TfrmMyGift::showEvent(QShowEvent* event) {
  CentreOnOwner(*this);
  QDialog::showEvent(event);
}
