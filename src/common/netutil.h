#pragma once
// IPv4 conversions and the network adapter address the login request
// carries.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// Dotted decimal text of an address held in network byte order.
QString IpToText(uint32_t ipNetworkOrder);

// Resolves a host name or dotted address with the system resolver: the
// first IPv4 address found, in network byte order; 0 when there is none.
// Blocks while the resolver works.
uint32_t HostToIp(const QString& host);

// "%.2x-%.2x-%.2x-%.2x-%.2x-%.2x" of the first six bytes (missing bytes
// count as zero).
QString FormatMacAddress(const QByteArray& addressBytes);

// The first formatted address that belongs to no virtual machine adapter
// (contains neither "00-50-56" nor "00-53-45") and is not all zeros; empty
// when none qualifies.
QString ChooseMacAddress(const QStringList& formattedAddresses);

// ChooseMacAddress over the machine's adapters in system order.
QString GetMacAddress();
