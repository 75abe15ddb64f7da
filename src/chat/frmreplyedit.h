#pragma once
// TfrmReplyEdit ("编辑常用语"): edits one list of replies - add, modify,
// delete - and on "确定" the list takes the rows and rewrites its section
// of Reply.dat; "取消" changes nothing.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QListWidget;
class QPushButton;
class TEmotionManager;
class TReply;
class TfrmReplyInput;

namespace Ui {
class TfrmReplyEdit;
}

class TfrmReplyEdit : public QDialog {
  Q_OBJECT

 public:
  // Asks for a text starting from preset; empty for none.
  using TAskText = std::function<QString(const QString& preset)>;

  TfrmReplyEdit(QWidget* owner, TEmotionManager* emotions);
  ~TfrmReplyEdit() override;

  // The list edited; it must outlive the form's showing.
  void SetReplyStore(TReply* store);
  // Replaces the input form (tests answer in its place).
  void SetAskText(TAskText ask) { FAskText = std::move(ask); }

  void btnAddClick();
  void btnModifyClick();
  void btnDeleteClick();
  void btnConfirmClick();

  QListWidget* lvReply;
  QPushButton* btnAdd;
  QPushButton* btnModify;
  QPushButton* btnDelete;
  QPushButton* btnConfirm;
  QPushButton* btnCancel;

 private:
  QString AskText(const QString& preset);

  std::unique_ptr<Ui::TfrmReplyEdit> ui;
  TEmotionManager* FEmotions;
  TReply* FStore = nullptr;
  TfrmReplyInput* FInput = nullptr;
  TAskText FAskText;
};
