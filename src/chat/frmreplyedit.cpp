/*
 * Edits a list of texts in a list widget that serves as the working copy: SetReplyStore fills it
 * from the store, the add, modify and delete handlers touch only its rows, and btnConfirmClick
 * hands the rows back. New and changed texts both come through AskText, where an empty result
 * means no change.
 */
#include "chat/frmreplyedit.h"

#include <QListWidget>
#include <QPushButton>

#include "chat/frmreplyinput.h"
#include "chat/reply.h"
#include "ui_frmreplyedit.h"

TfrmReplyEdit::TfrmReplyEdit(QWidget* owner, TEmotionManager* emotions)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmReplyEdit>()),
      FEmotions(emotions) {
  ui->setupUi(this);
  lvReply = ui->lvReply;
  btnAdd = ui->btnAdd;
  btnModify = ui->btnModify;
  btnDelete = ui->btnDelete;
  btnConfirm = ui->btnConfirm;
  btnCancel = ui->btnCancel;
  resize(429, 273);
  lvReply->setSelectionMode(QAbstractItemView::SingleSelection);
  lvReply->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmReplyEdit::btnAddClick);
  connect(btnModify, &QPushButton::clicked, this, &TfrmReplyEdit::btnModifyClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmReplyEdit::btnDeleteClick);
  connect(btnConfirm, &QPushButton::clicked, this, &TfrmReplyEdit::btnConfirmClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmReplyEdit::~TfrmReplyEdit() = default;

void TfrmReplyEdit::SetReplyStore(TReply* store) {
  FStore = store;
  if (FStore) FStore->FillReplyList(lvReply);
}

QString TfrmReplyEdit::AskText(const QString& preset) {
  if (FAskText) return FAskText(preset);
  // The input form is made on first use and then reused; this dialog is its parent, so Qt deletes
  // the two together.
  if (!FInput) FInput = new TfrmReplyInput(this, FEmotions);
  FInput->SetReplyText(preset);
  return FInput->AskReplyText();
}

void TfrmReplyEdit::btnAddClick() {
  const QString text = AskText(QString());
  if (text.isEmpty()) return;
  lvReply->addItem(text);
  lvReply->setCurrentRow(lvReply->count() - 1);
  lvReply->setFocus();
}

void TfrmReplyEdit::btnModifyClick() {
  QListWidgetItem* row = lvReply->currentItem();
  // A row can be current without being selected, so both are checked.
  if (!row || !row->isSelected()) return;
  const QString text = AskText(row->text());
  if (text.isEmpty()) return;
  row->setText(text);
  lvReply->setFocus();
}

void TfrmReplyEdit::btnDeleteClick() {
  QListWidgetItem* row = lvReply->currentItem();
  if (!row || !row->isSelected()) return;
  const int position = lvReply->row(row);
  // takeItem() passes ownership to the caller, hence the delete.
  delete lvReply->takeItem(position);
  // Selects the row that moved into the gap, or the new last one: deleting position 4 of five rows
  // gives min(4, 3) = 3.
  if (lvReply->count() > 0) lvReply->setCurrentRow(qMin(position, lvReply->count() - 1));
  lvReply->setFocus();
}

void TfrmReplyEdit::btnConfirmClick() {
  if (FStore) FStore->TakeReplyList(lvReply);
  accept();
}
