/*
 * Converts IPv4 addresses between text and network byte order, and picks a hardware address for
 * this machine. For the latter, GetMacAddress parses each adapter's text to bytes, formats them
 * uniformly and lets ChooseMacAddress take the first acceptable one. Unusable input ends as zeros
 * or empty text, not as an error.
 */
#include "common/netutil.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QtEndian>
#include <algorithm>
#include <cstring>

QString IpToText(uint32_t ipNetworkOrder) {
  unsigned char b[4];
  std::memcpy(b, &ipNetworkOrder, sizeof b);
  return QString::asprintf("%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

uint32_t HostToIp(const QString& host) {
  const QString name = host.trimmed();
  if (name.isEmpty()) return 0;
  const QHostInfo info = QHostInfo::fromName(name);
  if (info.error() != QHostInfo::NoError) return 0;
  for (const QHostAddress& address : info.addresses()) {
    bool isIpv4 = false;
    const quint32 hostOrder = address.toIPv4Address(&isIpv4);
    if (isIpv4) return qToBigEndian(hostOrder);
  }
  return 0;
}

QString FormatMacAddress(const QByteArray& addressBytes) {
  unsigned char b[6] = {};
  // The copy is capped at six bytes; a shorter address leaves the zeros set above.
  std::memcpy(b, addressBytes.constData(), std::min<size_t>(sizeof b, addressBytes.size()));
  return QString::asprintf("%.2x-%.2x-%.2x-%.2x-%.2x-%.2x", b[0], b[1], b[2], b[3], b[4], b[5]);
}

QString ChooseMacAddress(const QStringList& formattedAddresses) {
  for (const QString& address : formattedAddresses) {
    if (address.contains("00-50-56") || address.contains("00-53-45")) continue;
    if (address == "00-00-00-00-00-00") continue;
    return address;
  }
  return {};
}

namespace {
// Qt writes hardware addresses as "AA:BB:CC:...".
QByteArray HardwareAddressBytes(const QString& text) {
  QByteArray bytes;
  for (const QString& pair : text.split(':', Qt::SkipEmptyParts)) {
    bool ok = false;
    const uint value = pair.toUInt(&ok, 16);
    // One bad pair discards the whole address; it is then formatted as all zeros, which
    // ChooseMacAddress skips, as it does for an adapter with no hardware address.
    if (!ok || value > 0xFF) return {};
    bytes.append(static_cast<char>(value));
  }
  return bytes;
}
}  // namespace

QString GetMacAddress() {
  QStringList addresses;
  for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
    addresses << FormatMacAddress(HardwareAddressBytes(adapter.hardwareAddress()));
  }
  return ChooseMacAddress(addresses);
}
