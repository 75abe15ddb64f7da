#include "common/log.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <cstdio>

#include "common/apppath.h"
#include "common/dailylog.h"
#include "common/gbk.h"

void DebugLog(const QString& line) {
  // A console, not a file: its bytes follow the terminal's encoding. The marker is looked up at
  // every call so it can be dropped into the folder of a running program.
  if (!QFile::exists(QStringLiteral("Debug.txt"))) return;
  const QByteArray bytes = line.toLocal8Bit() + '\n';
  std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  std::fflush(stdout);
}

QString DailyLogFileName(const QString& folder, const QDate& day) {
  return QStringLiteral("%1Log/%2-%3.log").arg(folder).arg(day.month()).arg(day.day());
}

namespace {
// The long time form of the system without a time zone: a log line reads
// like the clock on the task bar.
QString LongTimeFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(QRegularExpression(QStringLiteral("\\s*\\[?t+\\]?\\s*")));
  return format.trimmed();
}
}  // namespace

QString DailyLogLine(const QDateTime& when, const QString& message) {
  const QLocale locale = QLocale::system();
  const QString stamp = locale.toString(when.date(), QLocale::ShortFormat) + ' ' +
                        locale.toString(when.time(), LongTimeFormat(locale));
  return QStringLiteral("[%1] %2").arg(stamp, message);
}

void WriteLogAt(const QString& folder, const QDateTime& when, const QString& message) {
  try {
    QDir().mkpath(folder + QStringLiteral("Log"));
    // Append mode is O_APPEND; unbuffered makes the line one write call.
    QFile file(DailyLogFileName(folder, when.date()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return;
    // A file of the program: GBK like every other.
    const QByteArray bytes = gbk::encode(DailyLogLine(when, message)) + "\r\n";
    file.write(bytes);
  } catch (...) {
    // The log is the last resort of error handling: it must never raise.
  }
}

void WriteLog(const QString& message) {
  try {
    WriteLogAt(AppPath(), QDateTime::currentDateTime(), message);
  } catch (...) {
  }
}
