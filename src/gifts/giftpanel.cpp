/*
 * Runs the gift panel: one icon list per category tab, a recipient box, a quantity box and the
 * balance. LoadGifts puts one shared model behind the lists, with a category filter for each tab.
 * A press in a list reaches GiveGift, which reads recipient and quantity and emits the signal that
 * suits the gift's type. Recipients are kept as names in the combo box and as IDs in
 * FRecipientIDs; row n of one must belong to row n of the other, so adding and removing change
 * both.
 */
#include "gifts/giftpanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

#include "gifts/gifticonlist.h"
#include "gifts/giftinfomanager.h"
#include "gifts/giftinputs.h"
#include "gifts/giftlistmodel.h"
#include "gifts/giftquantity.h"
#include "ui_giftpanel.h"

namespace {
constexpr int kTabWidth = 38;
const QString kFirstQuantity = QStringLiteral("1");
}  // namespace

TGiftPanel::TGiftPanel(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TGiftPanel>()), FHint(new TGiftHintWindow(this)) {
  ui->setupUi(this);
  QFont panelFont(QStringLiteral("宋体"));
  panelFont.setPointSize(9);
  setFont(panelFont);
  pgcGift = ui->pgcGift;
  cbbUser = ui->cbbUser;
  cbbCount = ui->cbbCount;
  lblGold = ui->lblGold;
  lblScore = ui->lblScore;
  lnkExchange = ui->lnkExchange;
  lnkMyGift = ui->lnkMyGift;
  // The tab's width is its whole width, its border included.
  pgcGift->setStyleSheet(
      QStringLiteral("QTabBar::tab { width: %1px; padding: 3px 0px; margin-right: 0px; }")
          .arg(kTabWidth - 2));

  // The form has to supply a page with a layout for each tab from 0 to 5.
  for (int tab = 0; tab < kGiftCategoryCount; ++tab) {
    auto* list = new TGiftIconList(FHint, &GiftPanelHint, pgcGift->widget(tab));
    list->setObjectName(QStringLiteral("lvGift%1").arg(tab + 1));
    // A press gives the gift at once, so no cell is left looking selected.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    pgcGift->widget(tab)->layout()->addWidget(list);
    connect(list, &TGiftIconList::GiftPressed, this, &TGiftPanel::GiveGift);
    FLists[static_cast<size_t>(tab)] = list;
  }

  cbbCount->addItems(kPanelQuantityEntries);
  cbbCount->setCurrentText(kFirstQuantity);
  TDigitKeyFilter::Install(cbbCount);

  btnRoll = new QToolButton(this);
  btnRoll->setObjectName(QStringLiteral("btnRoll"));
  btnRoll->setFixedSize(16, 16);
  btnRoll->setArrowType(Qt::UpArrow);
  // At the end of the links, where it leaves the six tabs their room; the
  // bottom bar stays when the panel is rolled up.
  ui->layLinks->addWidget(btnRoll);
  connect(btnRoll, &QToolButton::clicked, this, [this] { SetRolledUp(!FRolledUp); });

  connect(lnkExchange, &QLabel::linkActivated, this, &TGiftPanel::OnExchange);
  connect(lnkMyGift, &QLabel::linkActivated, this, &TGiftPanel::OnMyGift);
  SetSkinData();
}

// Defined here because unique_ptr needs the complete Ui::TGiftPanel to delete it, and
// ui_giftpanel.h provides that type.
TGiftPanel::~TGiftPanel() = default;

void TGiftPanel::LoadGifts(const TGiftInfoManager& gifts) {
  pgcGift->setCurrentIndex(0);
  // The models are built on the first call; later calls just return to the first tab.
  if (FModel) return;
  FModel = new TGiftListModel(gifts, this);
  for (int tab = 0; tab < kGiftCategoryCount; ++tab) {
    // Tab 0 shows category 1 and tab 5 category 6. A gift of another category, such as 0 or 9,
    // shows on no tab.
    const int category = tab + 1;
    auto* filter = new TGiftFilterModel(
        [category](const TGiftInfo& gift) { return gift.CategoryID == category; }, this);
    filter->setSourceModel(FModel);
    FLists[static_cast<size_t>(tab)]->setModel(filter);
  }
}

void TGiftPanel::AddRecipient(int userId, const QString& nickName) {
  const QString id = QString::number(userId);
  int row = static_cast<int>(FRecipientIDs.indexOf(id));
  // A user already listed is only selected; the name passed in is not applied, which is the task
  // of RenameRecipient.
  if (row < 0) {
    FRecipientIDs.append(id);
    cbbUser->addItem(nickName);
    row = static_cast<int>(FRecipientIDs.size()) - 1;
  }
  cbbUser->setCurrentIndex(row);
}

void TGiftPanel::RenameRecipient(int userId, const QString& nickName) {
  const int row = static_cast<int>(FRecipientIDs.indexOf(QString::number(userId)));
  if (row >= 0) cbbUser->setItemText(row, nickName);
}

void TGiftPanel::RemoveRecipient(int userId) {
  const int row = static_cast<int>(FRecipientIDs.indexOf(QString::number(userId)));
  if (row < 0) return;
  // When the leaving user is the selected one, the choice is cleared first, so that the next gift
  // does not go to a neighbour.
  if (cbbUser->currentIndex() == row) cbbUser->setCurrentIndex(-1);
  // Read before the removal, which can change the current index. With three rows and row 2
  // selected, removing row 0 makes the selection row 1, still the same user.
  const int selected = cbbUser->currentIndex();
  FRecipientIDs.removeAt(row);
  cbbUser->removeItem(row);
  // Removing an item before the selection must not move it elsewhere, nor
  // removing the last one select another.
  cbbUser->setCurrentIndex(selected < 0 ? -1 : (selected > row ? selected - 1 : selected));
}

void TGiftPanel::SetBalance(int coins, int points) {
  lblGold->setText(QString::number(coins));
  lblScore->setText(QString::number(points));
}

void TGiftPanel::SetSkinData() {
  pgcGift->setProperty("skin", QStringLiteral("tab"));
  ui->pnlGiftValue->setProperty("skin", QStringLiteral("panel_giftvalue"));
}

void TGiftPanel::SetRolledUp(bool rolledUp) {
  // Returning early keeps RolledUpChanged for real changes.
  if (rolledUp == FRolledUp) return;
  FRolledUp = rolledUp;
  for (int tab = 0; tab < pgcGift->count(); ++tab) pgcGift->widget(tab)->setVisible(!rolledUp);
  // Rolled up, the height is capped at that of the tab bar; QWIDGETSIZE_MAX is Qt's value for no
  // limit.
  pgcGift->setMaximumHeight(rolledUp ? pgcGift->tabBar()->sizeHint().height() : QWIDGETSIZE_MAX);
  btnRoll->setArrowType(rolledUp ? Qt::DownArrow : Qt::UpArrow);
  emit RolledUpChanged(rolledUp);
}

int TGiftPanel::SelectedRecipient() const {
  const int row = cbbUser->currentIndex();
  // 0 means that nobody is chosen, and callers must test for it.
  return row < 0 || row >= FRecipientIDs.size() ? 0 : FRecipientIDs.at(row).toInt();
}

void TGiftPanel::GiveGift(PGiftInfo gift) {
  if (!gift) return;
  // Group and fairy gifts are handled before the recipient is looked at, so they work with nobody
  // chosen; their signals carry no arguments.
  if (gift->GiftType == giftkind::Group) {
    emit OnGiveGroupGift();
    return;
  }
  if (gift->GiftType == giftkind::Fairy) {
    emit OnGiveGiftXianNv();
    return;
  }
  const int recipient = SelectedRecipient();
  if (recipient == 0) return;
  // A cheque passes on the recipient's name and the whole record but no quantity, and leaves the
  // quantity box as it is.
  if (gift->GiftType == giftkind::Cheque) {
    emit OnGiveEventSpecial(recipient, cbbUser->currentText(), gift);
    return;
  }
  const int quantity = PanelQuantity(cbbCount->currentText());
  // A quantity of 0 sends nothing, yet the box still goes back to 1. After a gift of 10 the reset
  // means the next press gives one, unless a new quantity is entered.
  if (quantity != 0) emit OnGiveGift(recipient, gift->GiftID, quantity);
  cbbCount->setCurrentText(kFirstQuantity);
}
