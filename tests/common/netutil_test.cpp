/*
 * Checks the conversions between IPv4 addresses and text, and the choice of a network adapter's
 * MAC address. Addresses travel as 32-bit values in network byte order, with 0 standing for a host
 * that was not found. The MAC tests go from formatting raw bytes, through choosing from a list, to
 * the address of the machine running them.
 */
#include "common/netutil.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// Puts the first argument into the lowest byte in memory on either byte order, so 127, 0, 0, 1 is
// stored as 7f 00 00 01. The casts come before the shifts because a promoted int would overflow
// when 128 or more moves up by 24.
uint32_t NetworkOrder(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return qToBigEndian(static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 |
                      static_cast<uint32_t>(c) << 8 | d);
}

TEST(IpToText, WritesTheBytesInNetworkOrder) {
  EXPECT_EQ(IpToText(NetworkOrder(127, 0, 0, 1)), "127.0.0.1");
  EXPECT_EQ(IpToText(NetworkOrder(192, 168, 10, 254)), "192.168.10.254");
  EXPECT_EQ(IpToText(0), "0.0.0.0");
  EXPECT_EQ(IpToText(0xFFFFFFFFu), "255.255.255.255");
}

TEST(HostToIp, ResolvesDottedAddressesAndNames) {
  EXPECT_EQ(HostToIp("10.1.2.3"), NetworkOrder(10, 1, 2, 3));
  EXPECT_EQ(HostToIp(" 10.1.2.3 "), NetworkOrder(10, 1, 2, 3));
  EXPECT_EQ(HostToIp("localhost"), NetworkOrder(127, 0, 0, 1));
  EXPECT_EQ(IpToText(HostToIp("127.0.0.1")), "127.0.0.1");
}

TEST(HostToIp, GivesZeroWhenNothingIsFound) {
  EXPECT_EQ(HostToIp(""), 0u);
  EXPECT_EQ(HostToIp("no-such-host.invalid"), 0u);
  EXPECT_EQ(HostToIp("::1"), 0u);  // no IPv4 address
}

TEST(MacAddress, FormatsSixLowerCaseHexPairs) {
  EXPECT_EQ(FormatMacAddress(QByteArray::fromHex("0a1b2c3d4e5f")), "0a-1b-2c-3d-4e-5f");
  EXPECT_EQ(FormatMacAddress(QByteArray::fromHex("A0B1C2D3E4F50607")), "a0-b1-c2-d3-e4-f5");
  EXPECT_EQ(FormatMacAddress(QByteArray::fromHex("0102")), "01-02-00-00-00-00");
  EXPECT_EQ(FormatMacAddress({}), "00-00-00-00-00-00");
}

TEST(MacAddress, SkipsVirtualMachineAndEmptyAdapters) {
  struct Case {
    QStringList adapters;
    QString chosen;
  };
  const Case cases[] = {
      {{"00-50-56-c0-00-01", "08-00-27-aa-bb-cc"}, "08-00-27-aa-bb-cc"},
      {{"00-00-00-00-00-00", "00-53-45-00-00-00", "52-54-00-12-34-56"}, "52-54-00-12-34-56"},
      // The markers count anywhere in the text, not only in front.
      {{"12-00-50-56-34-56", "ac-de-48-00-11-22"}, "ac-de-48-00-11-22"},
      {{"ac-de-48-00-11-22", "08-00-27-aa-bb-cc"}, "ac-de-48-00-11-22"},
      {{"00-50-56-01-02-03", "00-00-00-00-00-00"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseMacAddress(c.adapters), c.chosen) << c.adapters.join(" ").toStdString();
}

TEST(MacAddress, TheMachinesAddressIsEmptyOrAQualifyingAdapter) {
  const QString mac = GetMacAddress();
  if (mac.isEmpty()) return;
  // Six pairs of two digits and five dashes: 6 * 2 + 5 = 17.
  EXPECT_EQ(mac.size(), 17);
  EXPECT_EQ(ChooseMacAddress({mac}), mac);
}

}  // namespace
