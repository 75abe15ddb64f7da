/*
 * Lists a manager's viewers as checkable rows and turns the checked ones into cut requests. The
 * rows are a snapshot taken by ShowViewers, and each carries its user ID as text in the first
 * column, which btnCutClick parses back into a number. The manager is read but never changed here.
 */
#include "media/frmpersonmic.h"

#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QTreeWidget>

#include "common/names.h"
#include "media/personmicmanage.h"
#include "ui_frmpersonmic.h"

namespace {

struct TColumnLook {
  int Width;
  Qt::Alignment Alignment;
};

// Indexed by column number, so the entries follow the order of the Column enum and the form's list
// may not have more columns than there are entries.
constexpr TColumnLook kColumns[] = {
    {90, Qt::AlignLeft | Qt::AlignVCenter},
    {105, Qt::AlignLeft | Qt::AlignVCenter},
    {60, Qt::AlignCenter},
    {80, Qt::AlignCenter},
};

}  // namespace

TfrmPersonMic::TfrmPersonMic(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmPersonMic>()) {
  ui->setupUi(this);
  setFixedSize(size());
  lblViewers = ui->lblViewers;
  lvViewers = ui->lvViewers;
  btnCut = ui->btnCut;
  QTreeWidgetItem* header = lvViewers->headerItem();
  for (int column = 0; column < lvViewers->columnCount(); ++column) {
    lvViewers->setColumnWidth(column, kColumns[column].Width);
    header->setTextAlignment(column, kColumns[column].Alignment);
  }
  // Otherwise the last column would stretch to fill the list and ignore its width of 80.
  lvViewers->header()->setStretchLastSection(false);
  connect(btnCut, &QPushButton::clicked, this, &TfrmPersonMic::btnCutClick);
}

TfrmPersonMic::~TfrmPersonMic() = default;

void TfrmPersonMic::ShowViewers(const TPersonMicManage* manager) {
  FManager = manager;
  lvViewers->clear();
  if (!manager) return;
  for (int i = 0; i < manager->Count(); ++i) {
    const TPersonMicViewer* viewer = manager->Viewer(i);
    // Giving the list as parent appends the row and hands over its ownership.
    auto* row = new QTreeWidgetItem(lvViewers);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(colUserID, Qt::Unchecked);
    row->setText(colUserID, QString::number(viewer->UserID));
    row->setText(colNickName, viewer->NickName.Get());
    row->setText(colVipKind, VipKindName(viewer->VipKind));
    row->setText(colConnectTime, viewer->ConnectTime.toString(QStringLiteral("hh:mm:ss")));
    for (int column = 0; column < lvViewers->columnCount(); ++column)
      row->setTextAlignment(column, kColumns[column].Alignment);
  }
}

void TfrmPersonMic::btnCutClick() {
  // The rows go first and the requests after: a room that refills the
  // list while it answers a request finds no row of this loop left.
  QList<int> cut;
  // Backwards, because deleting a row moves up the ones after it: removing row 2 leaves 0 and 1 in
  // place.
  for (int i = lvViewers->topLevelItemCount() - 1; i >= 0; --i) {
    QTreeWidgetItem* row = lvViewers->topLevelItem(i);
    if (row->checkState(colUserID) != Qt::Checked) continue;
    bool number = false;
    const int id = row->text(colUserID).toInt(&number);
    // A row whose text is no positive number is still removed, but sends no request.
    if (number && id > 0) cut.append(id);
    delete row;
  }
  for (int id : cut) emit OnCutViewer(id);
}
