#pragma once
// The application-wide error handler. An error that reaches the event loop
// unhandled is not shown to the user: its message goes to the daily log
// (WriteLog) and the program goes on.

#include <QApplication>
#include <QString>
#include <exception>
#include <functional>
#include <stdexcept>

// An error of the program with a message made of text (kept as UTF-8 in
// what(), read back with ErrorMessage).
class EAppError : public std::runtime_error {
 public:
  explicit EAppError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The message of an error as the log shows it; "Unknown exception" for what
// is not a std::exception.
QString ErrorMessage(std::exception_ptr error);

// Hands an error to the handler: its message is written to the daily log.
void HandleApplicationError(std::exception_ptr error);
// The same for the exception being handled; call it inside a catch block.
void HandleCurrentException();

// Runs deliver(); an exception out of it goes to the handler and the result
// is false. This is what every event delivery of the application goes
// through.
bool DeliverGuarded(const std::function<bool()>& deliver);

// The program's application object: every event is delivered through
// DeliverGuarded, so no exception leaves the event loop.
class TErrorHandlingApplication : public QApplication {
 public:
  TErrorHandlingApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};
