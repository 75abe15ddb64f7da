/*
 * Turns exceptions escaping event delivery into log lines: notify runs inside DeliverGuarded,
 * whose catch passes the current exception on to ErrorMessage and WriteLog.
 */
#include "app/errorhandler.h"

#include "common/log.h"

QString ErrorMessage(std::exception_ptr error) {
  try {
    // A null pointer throws nothing and reaches the fallback text below.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return QStringLiteral("Unknown exception");
}

void HandleApplicationError(std::exception_ptr error) { WriteLog(ErrorMessage(error)); }

void HandleCurrentException() { HandleApplicationError(std::current_exception()); }

bool DeliverGuarded(const std::function<bool()>& deliver) {
  try {
    return deliver();
  } catch (...) {
    HandleCurrentException();
    // To Qt, false means the event was not handled.
    return false;
  }
}

bool TErrorHandlingApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}
