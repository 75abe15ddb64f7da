// The replaceable message boxes and shell, and OpenInBrowser on top of them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/browser.h"
#include "app/messageboxes.h"
#include "app/messageboxrecorder.h"
#include "app/shell.h"

namespace {

// A queued answer is used up by one box. The first box takes the queued Yes, and the second finds
// the queue empty and gets DefaultAnswer, Cancel.
TEST(MessageBoxes, ARecorderKeepsWhatWouldBeShownAndAnswersAsTold) {
  TMessageBoxRecorder boxes;
  TScopedMessageBoxes installed(boxes);
  boxes.QueueAnswer(TMsgResult::Yes);
  boxes.DefaultAnswer = TMsgResult::Cancel;

  EXPECT_EQ(ShowMessageBox(nullptr, QString::fromUtf8("与服务器连接失败！"),
                           QString::fromUtf8("提示"), TMsgIcon::Error, TMsgButtons::YesNo),
            TMsgResult::Yes);
  // No buttons are passed here, so the recorded entry also proves the default set, which is
  // checked below to be Ok.
  EXPECT_EQ(ShowMessageBox(nullptr, "second", "caption", TMsgIcon::Information),
            TMsgResult::Cancel);

  // The size is asserted, not just expected, because the indexing below needs both entries to
  // exist.
  ASSERT_EQ(boxes.Shown().size(), 2);
  EXPECT_EQ(boxes.Shown()[0].Text, QString::fromUtf8("与服务器连接失败！"));
  EXPECT_EQ(boxes.Shown()[0].Caption, QString::fromUtf8("提示"));
  EXPECT_EQ(boxes.Shown()[0].Icon, TMsgIcon::Error);
  EXPECT_EQ(boxes.Shown()[0].Buttons, TMsgButtons::YesNo);
  EXPECT_EQ(boxes.Shown()[1].Buttons, TMsgButtons::Ok);
}

TEST(MessageBoxes, ScopedInstallationsNestAndGoBack) {
  TMessageBoxRecorder outer, inner;
  {
    TScopedMessageBoxes a(outer);
    {
      // The second installation covers the first until the inner block ends; its destructor then
      // puts outer back, not the real boxes.
      TScopedMessageBoxes b(inner);
      ShowMessageBox(nullptr, "to inner", "c", TMsgIcon::None);
    }
    ShowMessageBox(nullptr, "to outer", "c", TMsgIcon::None);
  }
  ASSERT_EQ(inner.Shown().size(), 1);
  EXPECT_EQ(inner.Shown()[0].Text, "to inner");
  ASSERT_EQ(outer.Shown().size(), 1);
  EXPECT_EQ(outer.Shown()[0].Text, "to outer");
  // With both scopes closed the Qt implementation must be current again, or later tests would
  // reach a recorder that no longer exists.
  EXPECT_NE(dynamic_cast<TQtMessageBoxes*>(&MessageBoxes()), nullptr);
}

// The real box: a user clicks one of its buttons.
TMsgResult ClickRealBox(TMsgButtons buttons, QMessageBox::StandardButton click,
                        QMessageBox::Icon* shownIcon, QString* shownCaption) {
  // The click is queued before Show because Show does not return until the box is answered; the
  // timer fires inside the box's own event loop. The captured pointers refer to the caller's
  // variables, which outlive the call.
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    *shownIcon = box->icon();
    *shownCaption = box->windowTitle();
    box->button(click)->click();
  });
  TQtMessageBoxes real;
  return real.Show(nullptr, "text", QString::fromUtf8("错误"), TMsgIcon::Error, buttons);
}

TEST(MessageBoxes, TheRealBoxShowsCaptionAndIconAndReturnsTheClickedButton) {
  struct {
    TMsgButtons Buttons;
    QMessageBox::StandardButton Click;
    TMsgResult Expected;
  } const cases[] = {
      {TMsgButtons::Ok, QMessageBox::Ok, TMsgResult::Ok},
      {TMsgButtons::YesNo, QMessageBox::Yes, TMsgResult::Yes},
      {TMsgButtons::YesNo, QMessageBox::No, TMsgResult::No},
      {TMsgButtons::OkCancel, QMessageBox::Cancel, TMsgResult::Cancel},
      {TMsgButtons::RetryCancel, QMessageBox::Retry, TMsgResult::Retry},
  };
  for (const auto& c : cases) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    EXPECT_EQ(ClickRealBox(c.Buttons, c.Click, &icon, &caption), c.Expected);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(caption, QString::fromUtf8("错误"));
  }
}

TEST(Shell, OpenInBrowserAsksTheShellToOpenTheAddressAsGiven) {
  TShellRecorder shell;
  shell.Result = false;  // a failure is not reported and changes nothing
  TScopedShell installed(shell);
  // The address holds Chinese characters and an ampersand, so any encoding or splitting on the way
  // to the shell would show in the comparison.
  const QString url = QString::fromUtf8("http://127.0.0.1:8080/bank.php?user=张三&id=7");
  OpenInBrowser(url);
  EXPECT_EQ(shell.Opened, QStringList{url});
  // Opening an address must not also be recorded as starting a program.
  EXPECT_TRUE(shell.Started.isEmpty());
}

}  // namespace
