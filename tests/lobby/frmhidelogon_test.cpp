/*
 * Runs two modal lobby dialogs, the hidden-login question and the exit message, by clicking their
 * real buttons and comparing what exec() returns. RunAndClick queues the click before the modal
 * run blocks, so one dialog object can be run several times within a test. Each dialog is also
 * shown once and its picture handed to testpaths::KeepPicture.
 */
#include "lobby/frmhidelogon.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "lobby/frmexitmsg.h"
#include "support/testpaths.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Clicks Button of Dialog once its modal run has started.
int RunAndClick(QDialog& dialog, QAbstractButton* button) {
  // The zero timer fires only when an event loop runs, and exec() starts that loop; a direct click
  // here would come before there was a run to end.
  QTimer::singleShot(0, button, [button] { button->click(); });
  return dialog.exec();
}

TEST(HideLogon, ShowsTheQuestionWithItsTexts) {
  TfrmHideLogon dialog;
  EXPECT_EQ(dialog.windowTitle(), U("提示"));
  EXPECT_EQ(dialog.size(), QSize(386, 112));
  const QLabel* text = dialog.findChild<QLabel*>("lblText");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), U("您有隐身登录到房间的权限，你是否隐身登录到房间？"));
  EXPECT_EQ(dialog.CheckBox1()->text(), U("下次不提示，直接隐身进入房间"));
  EXPECT_EQ(dialog.btnOK()->text(), U("是"));
  EXPECT_EQ(dialog.btnCancel()->text(), U("否"));
  EXPECT_FALSE(dialog.CheckBox1()->isChecked());
  dialog.show();
  EXPECT_TRUE(testpaths::KeepPicture(dialog.grab().toImage(), "frmhidelogon.png"));
}

TEST(HideLogon, YesAndNoEndTheDialogAndTheCheckBoxIsRead) {
  TfrmHideLogon dialog;
  EXPECT_EQ(RunAndClick(dialog, dialog.btnOK()), QDialog::Accepted);
  EXPECT_FALSE(dialog.KeepChoice());
  dialog.CheckBox1()->setChecked(true);
  EXPECT_EQ(RunAndClick(dialog, dialog.btnCancel()), QDialog::Rejected);
  // The tick set before the No run must survive it, so this second Yes reports it.
  EXPECT_EQ(RunAndClick(dialog, dialog.btnOK()), QDialog::Accepted);
  EXPECT_TRUE(dialog.KeepChoice());
}

TEST(ExitMsg, ItsButtonsGiveExitOrChangeAccountAndTakeTheirSkinElements) {
  TfrmExitMsg dialog;
  EXPECT_EQ(dialog.windowTitle(), U("系统提示"));
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(RunAndClick(dialog, dialog.btnExit()), TfrmExitMsg::ResultExit);
  EXPECT_EQ(RunAndClick(dialog, dialog.btnChangeAccount()), TfrmExitMsg::ResultChangeAccount);
  EXPECT_EQ(dialog.btnChangeAccount()->property("skin").toString(), "button_changeaccount");
  EXPECT_EQ(dialog.btnExit()->property("skin").toString(), "button_exit");
  // Leaving without either button must not be taken for an exit.
  QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
  EXPECT_NE(dialog.exec(), TfrmExitMsg::ResultExit);
  dialog.show();
  EXPECT_TRUE(testpaths::KeepPicture(dialog.grab().toImage(), "frmexitmsg.png"));
}

}  // namespace
