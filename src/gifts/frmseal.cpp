/*
 * Shows the seals of a list as pictures, sorted by type onto five tabs, and reports a press on one
 * of them. Each item carries only its seal's index in the seal list, and painting, hints and
 * presses look the seal up through it. The list and the pictures are held by reference: both must
 * outlive the window, and the list must keep its order once the constructor has filled the tabs.
 * An event filter on the viewports turns presses into OnStampSeal, with the target last given to
 * SetSealTarget, and mouse moves into hints.
 */
#include "gifts/frmseal.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "app/cursormargin.h"
#include "app/imagelist.h"
#include "gifts/formplacement.h"
#include "gifts/seallist.h"
#include "ui_frmseal.h"

namespace {

constexpr int kSealIndexRole = Qt::UserRole + 1;
const QSize kSpacing(71, 42);

// Each item is the seal's window picture, nothing else.
class TSealItemDelegate : public QStyledItemDelegate {
 public:
  TSealItemDelegate(const TSealList& seals, const TImageList& pictures, QObject* parent)
      : QStyledItemDelegate(parent), FSeals(seals), FPictures(pictures) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int i = index.data(kSealIndexRole).toInt();
    if (i < 0 || i >= FSeals.Count()) return;
    const QPixmap picture = FPictures.Pixmap(FSeals.At(i).BmpIndex);
    // The base class is not called, so no text, selection or focus frame appears around the
    // picture.
    if (!picture.isNull()) painter->drawPixmap(option.rect.topLeft() + QPoint(2, 3), picture);
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return kSpacing;
  }

 private:
  const TSealList& FSeals;
  const TImageList& FPictures;
};

}  // namespace

TfrmSeal::TfrmSeal(const TSealList& seals, const TImageList& pictures, QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmSeal>()), FSeals(seals) {
  ui->setupUi(this);
  setFixedSize(size());
  pcSeal = ui->pcSeal;
  FLists = {ui->lvSeal1, ui->lvSeal2, ui->lvSeal3, ui->lvSeal4, ui->lvSeal5};
  // One delegate serves all five lists. A view does not own its delegate, so the window is its
  // parent and frees it.
  auto* delegate = new TSealItemDelegate(FSeals, pictures, this);
  for (QListWidget* list : FLists) {
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setGridSize(kSpacing);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setItemDelegate(delegate);
    // Without tracking, moves would arrive only while a button is held down, and no hint would
    // follow the pointer.
    list->setMouseTracking(true);
    // An item view gets its mouse events through the viewport, so the filter sits there and not on
    // the list.
    list->viewport()->installEventFilter(this);
  }
  FHint = new QLabel(this, Qt::ToolTip);
  FHint->setObjectName("hintWindow");
  QFont font(QStringLiteral("宋体"));
  font.setPointSize(9);
  FHint->setFont(font);
  FHint->setPalette(QToolTip::palette());
  FHint->setAutoFillBackground(true);
  FHint->setAttribute(Qt::WA_ShowWithoutActivating);
  FillLists();
}

TfrmSeal::~TfrmSeal() = default;

void TfrmSeal::FillLists() {
  for (int i = 0; i < FSeals.Count(); ++i) {
    const int type = FSeals.At(i).SealType;
    // Types count from 1 and the array from 0: type 3 goes to FLists[2]. A seal of a type out of
    // range gets no item. The array has five places, so kSealTypeCount must not exceed five.
    if (type < 1 || type > kSealTypeCount) continue;
    auto* item = new QListWidgetItem(FLists[static_cast<size_t>(type - 1)]);
    item->setData(kSealIndexRole, i);
    item->setSizeHint(kSpacing);
  }
}

void TfrmSeal::SetSealTarget(int userID, const QString& nickName) {
  FTargetID = userID;
  FTargetNick = nickName;
}

QListWidget* TfrmSeal::SealListOf(int sealType) const {
  if (sealType < 1 || sealType > kSealTypeCount) return nullptr;
  return FLists[static_cast<size_t>(sealType - 1)];
}

const TSealInfo* TfrmSeal::SealOf(const QListWidgetItem* item) const {
  if (!item) return nullptr;
  const int i = item->data(kSealIndexRole).toInt();
  return i >= 0 && i < FSeals.Count() ? &FSeals.At(i) : nullptr;
}

QString TfrmSeal::HintText(const TSealInfo& seal) {
  return QStringLiteral("%1(全区),价格:%2金币,时效: %3分钟")
      .arg(seal.SealName)
      .arg(seal.SealPrice)
      .arg(seal.SealMinutes);
}

void TfrmSeal::ShowHintAt(QListWidget* list, const QPoint& pos) {
  const TSealInfo* seal = SealOf(list->itemAt(pos));
  if (!seal) {
    FHint->hide();
    return;
  }
  FHint->setText(HintText(*seal));
  FHint->setMaximumWidth(screen() ? screen()->geometry().width() : 1024);
  FHint->adjustSize();
  // The hint is a window of its own and needs screen coordinates, while pos is relative to the
  // viewport.
  FHint->move(list->viewport()->mapToGlobal(pos) + QPoint(0, CursorHeightMargin()));
  FHint->show();
}

void TfrmSeal::showEvent(QShowEvent* event) {
  CentreOnOwner(*this);
  QDialog::showEvent(event);
}

bool TfrmSeal::eventFilter(QObject* watched, QEvent* event) {
  QListWidget* list = nullptr;
  for (QListWidget* candidate : FLists) {
    if (candidate->viewport() == watched) list = candidate;
  }
  if (!list) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const TSealInfo* seal = SealOf(list->itemAt(mouse->position().toPoint()));
      // A press with another button, or with a key such as Shift or Ctrl held, stamps nothing.
      if (seal && mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier) {
        emit OnStampSeal(FTargetID, seal->SealKey, FTargetNick);
      }
      break;
    }
    case QEvent::MouseMove:
      ShowHintAt(list, static_cast<QMouseEvent*>(event)->position().toPoint());
      break;
    case QEvent::Leave:
      FHint->hide();
      break;
    default:
      break;
  }
  // Handled events go on as well, so the list still reacts to them itself.
  return QDialog::eventFilter(watched, event);
}
