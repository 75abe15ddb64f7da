/*
 * Reads and writes one setting, reduced to two values in both directions; the overloads without a
 * store open the per-user one and delegate.
 */
#include "common/nettype.h"

namespace {
const QString kValue = QStringLiteral("NetType");
const QString kStoreName = QStringLiteral("DedoDare");
}  // namespace

int ReadNetType(QSettings& store) {
  if (!store.contains(kValue)) {
    store.setValue(kValue, nettype::kTelecom);
    // Writes the default out at once instead of waiting for QSettings to do it later.
    store.sync();
    return nettype::kTelecom;
  }
  bool ok = false;
  const int value = store.value(kValue).toInt(&ok);
  if (!ok) return nettype::kTelecom;
  return value == nettype::kTelecom ? nettype::kTelecom : nettype::kOther;
}

int ReadNetType() {
  QSettings store(kStoreName);
  return ReadNetType(store);
}

void WriteNetType(QSettings& store, int netType) {
  store.setValue(kValue, netType == nettype::kTelecom ? nettype::kTelecom : nettype::kOther);
  store.sync();
}

void WriteNetType(int netType) {
  QSettings store(kStoreName);
  WriteNetType(store, netType);
}
