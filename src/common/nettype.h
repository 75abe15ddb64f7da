#pragma once
// The user's network choice, kept in the per-user settings store of the
// system under "DedoDare" (the registry on Windows): value NetType, 0 the
// telecom network, 1 the other network. It preselects the login point.

#include <QSettings>

namespace nettype {
constexpr int kTelecom = 0;
constexpr int kOther = 1;
}  // namespace nettype

// Reads NetType, creating it with 0 when it is missing. A number other
// than 0 reads as 1; a value that is no number reads as 0.
int ReadNetType(QSettings& store);
int ReadNetType();  // the system's store

void WriteNetType(QSettings& store, int netType);  // non-zero is stored as 1
void WriteNetType(int netType);
