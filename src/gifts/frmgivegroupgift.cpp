/*
 * Lets the user tick several people in a list, choose a gift and a quantity, and sends one signal
 * per recipient. PrepareGroup fills the list; each row keeps a user ID and a check text, and the
 * user is looked up again through the finder whenever it is needed. Ticks come from the group
 * boxes or from clicks in the list, and both ways end in CountSelected, which refreshes the total.
 * A timer moves the rank pictures on while the window is visible.
 */
#include "gifts/frmgivegroupgift.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

#include "app/imagelist.h"
#include "common/apppath.h"
#include "gifts/formplacement.h"
#include "gifts/giftinfomanager.h"
#include "gifts/giftinputs.h"
#include "gifts/giftquantity.h"
#include "gifts/groupgiftrules.h"
#include "media/userlistrules.h"
#include "ui_frmgivegroupgift.h"

namespace {

// Both list roles sit on the check column, whatever column is being drawn or clicked. kGiftRole
// belongs to the gift box instead.
constexpr int kCheckTextRole = Qt::UserRole + 1;
constexpr int kUserRole = Qt::UserRole + 2;
constexpr int kGiftRole = Qt::UserRole;
constexpr int kRowHeight = 22;
constexpr int kCheckBoxLeft = 2;
constexpr int kCheckBoxWidth = 20;
enum TGroupColumn { gcCheck = 0, gcRank = 1, gcNick = 2, gcID = 3 };

const QStringList kCategories = {QStringLiteral("浪漫"), QStringLiteral("祝福"),
                                 QStringLiteral("趣味"), QStringLiteral("货币"),
                                 QStringLiteral("豪华"), QStringLiteral("幸运")};
const QStringList kQuantities = {"1",    "11",   "38",   "99",   "438",  "520",   "999",   "1314",
                                 "3344", "5151", "6666", "8888", "9999", "99999", "999999"};

// Hidden users are green whatever their role. Otherwise roles below 30 and role 70 are black and
// the rest red, so role 40 gives red.
QColor TextColour(const TRoomUser& user) {
  if (user.IsHidden) return QColor(2, 154, 55);
  if (user.Role < 30 || user.Role == 70) return Qt::black;
  return QColor(255, 0, 0);
}

// The size comes from the current style, so the drawn mark and the clickable area change together
// with it.
QSize CheckMarkSize(const QWidget* widget) {
  const QStyle* style = widget->style();
  return {style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
          style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget)};
}

}  // namespace

// Every cell of the recipient list is drawn here: the row colours, the
// check box, the rank picture and the texts.
class TGroupRowDelegate : public QStyledItemDelegate {
 public:
  // The list becomes the delegate's parent and deletes it, so the form must have set lvUserList by
  // now.
  explicit TGroupRowDelegate(TfrmGiveGroupGift* form)
      : QStyledItemDelegate(form->lvUserList), FForm(form) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
  }

  // The base class is not called, so stripes, selection colour and texts appear only as drawn
  // here.
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect cell = option.rect;
    QColor back = index.row() % 2 ? QColor(234, 234, 234) : QColor(Qt::white);
    if (option.state & QStyle::State_Selected) back = QColor(177, 225, 248);
    painter->fillRect(cell, back);
    const QTreeWidgetItem* item = FForm->lvUserList->topLevelItem(index.row());
    // A user the finder no longer knows leaves a row with nothing but its background.
    const TRoomUser* user = FForm->RowUser(index.row());
    if (!user) return;
    switch (index.column()) {
      case gcCheck: {
        QStyleOptionButton box;
        // The same rectangle decides in ListPress whether a click hits the box, so picture and
        // click area cannot drift apart.
        box.rect = FForm->CheckBoxRect(index.row());
        box.state =
            QStyle::State_Enabled |
            (IsCheckedText(item->data(gcCheck, kCheckTextRole).toString()) ? QStyle::State_On
                                                                           : QStyle::State_Off);
        FForm->lvUserList->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter,
                                                  FForm->lvUserList);
        break;
      }
      case gcRank:
        // There are no rank pictures before PrepareGroup, or when it was given none.
        if (FForm->FRanks) {
          const QPixmap rank = FForm->FRanks->Pixmap(FForm->RankPicture(*user));
          if (!rank.isNull()) painter->drawPixmap(cell.topLeft() + QPoint(2, 4), rank);
        }
        break;
      default: {
        const QString text = index.data(Qt::DisplayRole).toString();
        // Two pixels stay free on either side: a 105 pixel column leaves 101 for the text, and
        // longer names end in an ellipsis.
        const QRect area = cell.adjusted(2, 0, -2, 0);
        painter->setPen(TextColour(*user));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        break;
      }
    }
  }

 private:
  TfrmGiveGroupGift* FForm;
};

TfrmGiveGroupGift::TfrmGiveGroupGift(const TGiftInfoManager& gifts, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmGiveGroupGift>()), FGifts(gifts) {
  ui->setupUi(this);
  setFixedSize(size());
  chkSelectAll = ui->chkSelectAll;
  chkSelectBaby = ui->chkSelectBaby;
  chkSelectManager = ui->chkSelectManager;
  chkSelectVIP = ui->chkSelectVIP;
  lvUserList = ui->lvUserList;
  ImgGift = ui->ImgGift;
  lblGiftName = ui->lblGiftName;
  lblGiftPrice = ui->lblGiftPrice;
  cbbGiftType = ui->cbbGiftType;
  cbbGiftInfo = ui->cbbGiftInfo;
  cbbGiftCount = ui->cbbGiftCount;
  lblGiftValue = ui->lblGiftValue;
  lblSelectCount = ui->lblSelectCount;
  btnSend = ui->btnSend;
  btnCancel = ui->btnCancel;

  lvUserList->setColumnWidth(gcCheck, 20);
  lvUserList->setColumnWidth(gcRank, 20);
  lvUserList->setColumnWidth(gcNick, 105);
  lvUserList->setColumnWidth(gcID, 70);
  // This has to follow the assignment of lvUserList above, which the delegate's constructor reads.
  lvUserList->setItemDelegate(new TGroupRowDelegate(this));
  // Mouse presses reach the viewport and not the tree widget itself, so the filter has to sit
  // there.
  lvUserList->viewport()->installEventFilter(this);
  cbbGiftType->addItems(kCategories);
  cbbGiftCount->addItems(kQuantities);
  cbbGiftCount->setMaxVisibleItems(kQuantities.size());
  TDigitKeyFilter::Install(cbbGiftCount->lineEdit());

  for (QCheckBox* box : {chkSelectAll, chkSelectBaby, chkSelectManager, chkSelectVIP}) {
    // clicked is sent for the user's clicks only, so PrepareGroup can clear the boxes with
    // setChecked without running SelectionBoxClick.
    connect(box, &QCheckBox::clicked, this, &TfrmGiveGroupGift::SelectionBoxClick);
  }
  connect(cbbGiftType, &QComboBox::currentIndexChanged, this, &TfrmGiveGroupGift::CategoryChanged);
  connect(cbbGiftInfo, &QComboBox::currentIndexChanged, this, &TfrmGiveGroupGift::GiftChanged);
  connect(cbbGiftCount, &QComboBox::currentTextChanged, this, &TfrmGiveGroupGift::CountChanged);
  connect(btnSend, &QPushButton::clicked, this, &TfrmGiveGroupGift::btnSendClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
  FTimer.setInterval(AnimationMs);
  connect(&FTimer, &QTimer::timeout, this, &TfrmGiveGroupGift::Timer1Timer);
  // The categories were added before the signals were connected, so the first gift list must be
  // filled by hand.
  CategoryChanged(0);
}

TfrmGiveGroupGift::~TfrmGiveGroupGift() = default;

// Brings a form that may have been used before back to its starting state for a new list of users.
// The rank pictures are kept by pointer and must outlive their use here.
void TfrmGiveGroupGift::PrepareGroup(const TImageList* ranks, const std::vector<TRoomUser*>& users,
                                     int coins, TUserFinder findUser) {
  cbbGiftType->setCurrentIndex(0);
  // setCurrentIndex sends no signal when the index is already 0, so this call makes sure that the
  // gifts are read again.
  CategoryChanged(0);
  cbbGiftCount->setCurrentIndex(0);
  // A typed quantity can stand in the box while its index is still 0; setting the text replaces it
  // in that case too.
  cbbGiftCount->setEditText(kQuantities.first());
  FUserMoney = coins;
  FRanks = ranks;
  FFindUser = std::move(findUser);
  lvUserList->clear();
  // Larger SortKey first; equal keys keep the list order.
  std::vector<TRoomUser*> ordered;
  for (TRoomUser* user : users) {
    // Null entries must go before the sort, whose comparison reads both users.
    if (user) ordered.push_back(user);
  }
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TRoomUser* a, const TRoomUser* b) { return a->SortKey > b->SortKey; });
  for (const TRoomUser* user : ordered) AddRow(*user);
  // The resets above may have worked out a total with the previous selection, so count and labels
  // are set to zero after them.
  FSelectedCount = 0;
  lblSelectCount->setText(QStringLiteral("您已经选中：0 人"));
  lblGiftValue->setText(QStringLiteral("0"));
  for (QCheckBox* box : {chkSelectAll, chkSelectBaby, chkSelectManager, chkSelectVIP}) {
    box->setChecked(false);
  }
}

// The row stores the ID and not the pointer, so it never refers to a user object that has gone.
// The empty check text counts as not ticked.
void TfrmGiveGroupGift::AddRow(const TRoomUser& user) {
  auto* item = new QTreeWidgetItem(lvUserList);
  item->setData(gcCheck, kUserRole, user.UserID);
  item->setData(gcCheck, kCheckTextRole, QString());
  item->setText(gcNick, user.NickName);
  item->setText(gcID, QString::number(user.UserID));
}

int TfrmGiveGroupGift::RowCount() const { return lvUserList->topLevelItemCount(); }

// Gives null for a row that does not exist, before a finder has been set, or when the finder gives
// null. Callers must test the result each time.
TRoomUser* TfrmGiveGroupGift::RowUser(int row) const {
  const QTreeWidgetItem* item = lvUserList->topLevelItem(row);
  if (!item || !FFindUser) return nullptr;
  return FFindUser(item->data(gcCheck, kUserRole).toInt());
}

QString TfrmGiveGroupGift::RowCheckText(int row) const {
  const QTreeWidgetItem* item = lvUserList->topLevelItem(row);
  return item ? item->data(gcCheck, kCheckTextRole).toString() : QString();
}

// Gives the catalogue entry whose address CategoryChanged stored with the item, or null when the
// category has no gifts.
PGiftInfo TfrmGiveGroupGift::SelectedGift() const {
  if (cbbGiftInfo->currentIndex() < 0) return nullptr;
  return reinterpret_cast<PGiftInfo>(cbbGiftInfo->currentData(kGiftRole).value<quintptr>());
}

// Centres the mark in a 20 pixel strip that starts 2 pixels from the row's left edge. A 13 by 13
// mark in a row 22 high lands 2 + 3 = 5 pixels from the left and 4 from the top. The coordinates
// are the viewport's, as for painting and mouse presses.
QRect TfrmGiveGroupGift::CheckBoxRect(int row) const {
  const QRect rowRect = lvUserList->visualItemRect(lvUserList->topLevelItem(row));
  const QSize mark = CheckMarkSize(lvUserList);
  return {QPoint(rowRect.left() + kCheckBoxLeft + (kCheckBoxWidth - mark.width()) / 2,
                 rowRect.top() + (rowRect.height() - mark.height()) / 2),
          mark};
}

// The choice must match Timer1Timer, which advances Icons[2] for premium users only.
int TfrmGiveGroupGift::RankPicture(const TRoomUser& user) const {
  return IsPremiumRoomUser(user) ? user.Icons[2].Current : user.Icons[0].Current;
}

// Every row is set anew from the four boxes, so ticks made by hand in the list are lost. A row
// whose user is not found is unticked.
void TfrmGiveGroupGift::SelectionBoxClick() {
  TGroupSelection selection;
  selection.All = chkSelectAll->isChecked();
  selection.Hosts = chkSelectBaby->isChecked();
  selection.Managers = chkSelectManager->isChecked();
  selection.Vips = chkSelectVIP->isChecked();
  for (int row = 0; row < RowCount(); ++row) {
    const TRoomUser* user = RowUser(row);
    lvUserList->topLevelItem(row)->setData(
        gcCheck, kCheckTextRole,
        user && SelectedBy(selection, *user) ? QStringLiteral("true") : QStringLiteral("false"));
  }
  lvUserList->viewport()->update();
  CountSelected();
}

// Counts the rows afresh instead of adjusting the old number, so it is right after one flip as
// well as after a group change.
void TfrmGiveGroupGift::CountSelected() {
  FSelectedCount = 0;
  for (int row = 0; row < RowCount(); ++row) {
    if (RowCheckText(row) == QLatin1String("true")) ++FSelectedCount;
  }
  lblSelectCount->setText(QStringLiteral("您已经选中：%1人").arg(FSelectedCount));
  UpdateTotal();
}

void TfrmGiveGroupGift::CategoryChanged(int index) {
  // Clearing and filling the box would call GiftChanged several times over; with signals blocked
  // it runs once, at the end.
  const QSignalBlocker quiet(cbbGiftInfo);
  cbbGiftInfo->clear();
  for (int i = 0; i < FGifts.Count(); ++i) {
    const TGiftInfo& gift = FGifts.At(i);
    // Category numbers start at 1 and the box at 0, so the first entry shows category 1. Gifts
    // without a positive price are not offered.
    if (gift.CategoryID != index + 1 || gift.Price <= 0) continue;
    // The item holds the address of the catalogue entry, so the entry must stay in place for as
    // long as the box lists it.
    cbbGiftInfo->addItem(gift.GiftName, QVariant::fromValue(reinterpret_cast<quintptr>(&gift)));
  }
  cbbGiftInfo->setCurrentIndex(cbbGiftInfo->count() > 0 ? 0 : -1);
  GiftChanged(cbbGiftInfo->currentIndex());
}

void TfrmGiveGroupGift::GiftChanged(int) {
  const PGiftInfo gift = SelectedGift();
  if (!gift) return;
  lblGiftName->setText(gift->GiftName);
  lblGiftPrice->setText(QString::number(gift->Price));
  // Gift 12 is looked for as GiftItem/12.bmp under the program folder.
  const QString picture = AppPath() + "GiftItem/" + QString::number(gift->GiftID) + ".bmp";
  if (QFileInfo::exists(picture)) {
    ImgGift->setPixmap(QPixmap(picture));
  } else {
    // Without this the picture of the gift chosen before would stay beside the new name.
    ImgGift->clear();
  }
  UpdateTotal();
}

void TfrmGiveGroupGift::CountChanged() { UpdateTotal(); }

// Runs after a change of gift, quantity or selection, since the total depends on all three.
// Without a gift the label keeps its text.
void TfrmGiveGroupGift::UpdateTotal() {
  const PGiftInfo gift = SelectedGift();
  if (!gift) return;
  const int quantity = NumberOr(cbbGiftCount->currentText(), 0);
  lblGiftValue->setText(QString::number(GroupGiftTotal(quantity, gift->Price, FSelectedCount)));
}

void TfrmGiveGroupGift::btnSendClick() {
  const PGiftInfo gift = SelectedGift();
  // The click has no effect when nobody listens to the signal, nobody is ticked or no gift is
  // chosen.
  if (!isSignalConnected(QMetaMethod::fromSignal(&TfrmGiveGroupGift::OnGiveGroupGift)) ||
      FSelectedCount == 0 || !gift) {
    return;
  }
  for (int row = 0; row < RowCount(); ++row) {
    const TRoomUser* user = RowUser(row);
    if (!user) break;
    if (RowCheckText(row) != QLatin1String("true")) continue;
    emit OnGiveGroupGift(user->UserID, gift->GiftID, NumberOr(cbbGiftCount->currentText(), 0));
    if (FUserMoney < gift->Price) break;
  }
}

// Advances the icons in the user objects the finder returns, not in copies, so other views of the
// same objects see the step too. The list is repainted once, after all rows.
void TfrmGiveGroupGift::Timer1Timer() {
  for (int row = 0; row < RowCount(); ++row) {
    TRoomUser* user = RowUser(row);
    if (!user) continue;
    user->Icons[0].Advance();
    if (IsPremiumRoomUser(*user)) user->Icons[2].Advance();
  }
  lvUserList->viewport()->update();
}

void TfrmGiveGroupGift::ListPress(const QPoint& pos, Qt::MouseButton button,
                                  Qt::KeyboardModifiers modifiers) {
  QTreeWidgetItem* item = lvUserList->itemAt(pos);
  if (!item) return;
  // Any button makes the row current; only a plain left press inside the check box goes on to flip
  // it.
  lvUserList->setCurrentItem(item);
  const int row = lvUserList->indexOfTopLevelItem(item);
  if (button != Qt::LeftButton || modifiers != Qt::NoModifier || !CheckBoxRect(row).contains(pos)) {
    return;
  }
  // Only this row changes; the group boxes above the list keep their state.
  item->setData(gcCheck, kCheckTextRole,
                FlippedCheckText(item->data(gcCheck, kCheckTextRole).toString()));
  lvUserList->viewport()->update();
  CountSelected();
}

bool TfrmGiveGroupGift::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lvUserList->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    ListPress(mouse->position().toPoint(), mouse->button(), mouse->modifiers());
    // The press is swallowed, so the tree does not select by itself and ListPress has to set the
    // current row.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmGiveGroupGift::showEvent(QShowEvent* event) {
  CentreOnOwner(*this);
  // Started here and stopped in hideEvent, so a hidden form does not go on advancing icons.
  FTimer.start();
  QDialog::showEvent(event);
}

void TfrmGiveGroupGift::hideEvent(QHideEvent* event) {
  FTimer.stop();
  QDialog::hideEvent(event);
}
