// Errors that reach the event loop are logged, never shown.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/errorhandler.h"
#include "app/messageboxrecorder.h"
#include "common/gbk.h"
#include "programfolder.h"

namespace {

struct TErrorCase {
  const char* Name;
  std::function<void()> Raise;
  QByteArray LoggedMessage;  // GBK
};

TEST(ErrorHandler, AnErrorOutOfAnEventGoesToTheLogAndNoBoxIsShown) {
  // The three kinds a handler meets: a standard exception, the program's own error, whose Chinese
  // text is expected in GBK, and a thrown int, which has no text to log.
  const TErrorCase cases[] = {
      {"standard", [] { throw std::runtime_error("List index out of bounds (5)"); },
       "List index out of bounds (5)"},
      {"program", [] { throw EAppError(QString::fromUtf8("无法打开文件")); },
       gbk::encode(QString::fromUtf8("无法打开文件"))},
      {"not a std::exception", [] { throw 42; }, "Unknown exception"},
  };
  for (const TErrorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Made anew for each case, so the single log line counted below is this case's own.
    TTestProgramFolder program;
    TMessageBoxRecorder boxes;
    TScopedMessageBoxes installed(boxes);

    // The lambda throws before its "return true", so the false comes from the guard.
    const bool delivered = DeliverGuarded([&] {
      c.Raise();
      return true;
    });

    EXPECT_FALSE(delivered);
    EXPECT_TRUE(boxes.Shown().isEmpty());
    const QList<QByteArray> lines = program.LogLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith('['));
    EXPECT_TRUE(lines[0].endsWith("] " + c.LoggedMessage)) << lines[0].toStdString();
  }
}

TEST(ErrorHandler, ADeliveryWithoutErrorKeepsItsResultAndLogsNothing) {
  TTestProgramFolder program;
  EXPECT_TRUE(DeliverGuarded([] { return true; }));
  // A plain false looks the same as a caught error to the caller; the absent log file tells them
  // apart.
  EXPECT_FALSE(DeliverGuarded([] { return false; }));
  EXPECT_TRUE(program.LogFiles().isEmpty());
}

TEST(ErrorHandler, CodeCanHandAnErrorToTheSameHandler) {
  TTestProgramFolder program;
  try {
    throw EAppError("Cannot open file \"Filter.txt\"");
  } catch (...) {
    // Has to run inside the catch block, where the exception is still the current one.
    HandleCurrentException();
  }
  ASSERT_EQ(program.LogLines().size(), 1);
  EXPECT_TRUE(program.LogLines()[0].endsWith("] Cannot open file \"Filter.txt\""));
}

}  // namespace
