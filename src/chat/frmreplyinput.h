#pragma once
// TfrmReplyInput ("输入"): asks for one reply text of at most 200 bytes,
// with emotions from the shared picker. The text comes back as plain text
// with emotion codes; a preset text shows with its pictures.

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QPushButton;
class TEmotionManager;
class THtmlChatEdit;
class TPressPoint;

namespace Ui {
class TfrmReplyInput;
}

class TfrmReplyInput : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 200;

  // emotions: the catalogue the shared picker is made with when there is
  // none yet (may be nullptr).
  TfrmReplyInput(QWidget* owner, TEmotionManager* emotions);
  ~TfrmReplyInput() override;

  // The text the input shows when it opens next.
  void SetReplyText(const QString& text);
  // Shows the form modally; the text when it closes with "确定" and fits,
  // otherwise empty (a text too long is refused with a box).
  QString AskReplyText();
  // "确定" without the modal loop: what AskReplyText gives for OK.
  QString TakeText();
  void btnEmotionClick();
  void InsertEmotion(const QString& fp);

  QLabel* lblTop;
  THtmlChatEdit* hceInput;
  QPushButton* btnEmotion;
  QPushButton* btnConfirm;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowPending();

  std::unique_ptr<Ui::TfrmReplyInput> ui;
  TEmotionManager* FEmotions;
  TPressPoint* FEmotionPoint;
  QString FPending;
};
