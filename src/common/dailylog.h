#pragma once
// The pieces of the daily error log (WriteLog of common/log.h), apart so
// that a caller or a test can choose the moment and the folder.

#include <QDate>
#include <QDateTime>
#include <QString>

// folder + "Log/<month>-<day>.log", month and day without leading zeros:
// 3 July gives "Log/7-3.log". The year is not part of the name.
QString DailyLogFileName(const QString& folder, const QDate& day);

// "[<date time>] <message>": the local date in the system's short date form
// and the time in its long time form.
QString DailyLogLine(const QDateTime& when, const QString& message);

// Appends the line of `when` and CR LF to the day's file under `folder`
// (AppPath() with a trailing "/"), creating the Log folder. The line goes
// out in one append-mode write, so writers in other threads or processes
// never cut into it. Every error is swallowed.
void WriteLogAt(const QString& folder, const QDateTime& when, const QString& message);
