/*
 * Turns dotted version texts into comparable 32-bit numbers and digs the version out of a program
 * file. The file search looks for a marker in the raw bytes and takes the text up to the next zero
 * byte, provided it looks like a version.
 */
#include "common/version.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "common/log.h"

#ifndef VELORA_FILE_VERSION
#error "VELORA_FILE_VERSION must name the build's version"
#endif

namespace {

constexpr int kVersionParts = 4;
constexpr int kMaxVersionLength = 64;

// The pattern keeps out signs, which toUInt would accept. Ten digits can still exceed 32 bits:
// 4294967295 passes, 9999999999 is refused through ok.
bool ParsePart(const QString& text, uint32_t& value) {
  static const QRegularExpression digits("^[0-9]{1,10}$");
  if (!digits.match(text).hasMatch()) return false;
  bool ok = false;
  value = text.toUInt(&ok);
  return ok;
}

// Put together at run time so that the scanner's own search text, which
// sits in every program that links this file, is not taken for a marker.
QByteArray Marker() { return QByteArray("Velora") + "FileVersion="; }

bool IsVersionText(const QByteArray& text) {
  static const QRegularExpression version("^[0-9]+(\\.[0-9]+){0,3}$");
  return version.match(QString::fromLatin1(text)).hasMatch();
}

}  // namespace

uint32_t PackVersion(const QString& text) {
  const QStringList parts = text.split('.');
  uint32_t values[kVersionParts] = {};
  for (int i = 0; i < kVersionParts; ++i) {
    // Parts after the fourth are ignored, while a missing one fails like a malformed one.
    if (i >= parts.size() || !ParsePart(parts[i], values[i])) {
      WriteLog(text);
      WriteLog(QString::fromUtf8("版本号得到错误"));
      return 0;
    }
  }
  return values[0] << 24 | values[1] << 16 | values[2] << 8 | values[3];
}

QString FileVersionText(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return {};
  const uchar* mapped = file.map(0, file.size());
  // fromRawData does not copy: contents points into the mapping, which lasts as long as file does.
  const QByteArray contents =
      mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size())
             : file.readAll();
  const QByteArray marker = Marker();
  // A marker without a proper version behind it does not end the search; it resumes one byte
  // further on.
  for (qsizetype at = contents.indexOf(marker); at >= 0; at = contents.indexOf(marker, at + 1)) {
    const qsizetype start = at + marker.size();
    const qsizetype end = contents.indexOf('\0', start);
    if (end < 0 || end - start > kMaxVersionLength) continue;
    const QByteArray version = contents.mid(start, end - start);
    if (IsVersionText(version)) return QString::fromLatin1(version);
  }
  return {};
}

QString CurrentFileVersion() { return QStringLiteral(VELORA_FILE_VERSION); }
