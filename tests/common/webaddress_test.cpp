/*
 * Checks the table of web addresses and the cipher that protects their paths. WebAddress takes an
 * index from 0 to 15: the first three give the bare bases from the settings, the others a base
 * followed by a path deciphered with the settings' key. An unknown index or a key that does not
 * fit gives an empty text. The cipher tests make their own key pairs and send paths through
 * EncipherPath and DecipherPath.
 */
#include "common/webaddress.h"

#include <gtest/gtest.h>

#include "common/pathcipher.h"
#include "common/programsettings.h"

namespace {

// Gives the three bases different hosts, so a path joined to the wrong base shows up in the
// comparison.
ProgramSettings DistinctBases() {
  ProgramSettings s = ProgramSettings::Defaults();
  s.portalBase = "http://portal.test/";
  s.miniSiteBase = "http://mini.test/m/";
  s.serviceSiteBase = "http://service.test/";
  return s;
}

TEST(WebAddress, EveryIndexIsItsBaseAndItsPath) {
  const char* expected[16] = {
      "http://portal.test/",
      "http://mini.test/m/",
      "http://service.test/",
      "http://mini.test/m/hall.html?user=%d&key=%s",
      "http://portal.test/recharge.html",
      "http://portal.test/manager.html",
      "http://mini.test/m/register.html?kind=%d&promotion=%d",
      "http://mini.test/m/star.html",
      "http://mini.test/m/banner.html",
      "http://mini.test/m/room.html",
      "http://mini.test/m/directory.json",
      "http://mini.test/m/search.html?text=%s&user=%d&key=%s",
      "http://mini.test/m/download/update.exe",
      "http://portal.test/password.html",
      "http://service.test/exchange.html",
      "http://portal.test/help.html",
  };
  const ProgramSettings settings = DistinctBases();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(WebAddress(i, settings), expected[i]) << i;
}

TEST(WebAddress, FormatsFitTheirCallers) {
  const ProgramSettings s = ProgramSettings::Defaults();
  // The address is itself a printf format, so the number, order and types of its placeholders must
  // match the arguments: a number and then a text here, but a text first for index 11.
  EXPECT_EQ(QString::asprintf(qPrintable(WebAddress(3, s)), 10086, "0cc175b9"),
            s.miniSiteBase + "hall.html?user=10086&key=0cc175b9");
  EXPECT_EQ(QString::asprintf(qPrintable(WebAddress(6, s)), 2, 17),
            s.miniSiteBase + "register.html?kind=2&promotion=17");
  EXPECT_EQ(QString::asprintf(qPrintable(WebAddress(11, s)), "abc", 5, "ff"),
            s.miniSiteBase + "search.html?text=abc&user=5&key=ff");
}

TEST(WebAddress, OtherIndexesAreEmpty) {
  const ProgramSettings s = ProgramSettings::Defaults();
  for (int i : {-1, 16, 17, 1000, INT_MIN}) EXPECT_EQ(WebAddress(i, s), "") << i;
}

TEST(WebAddress, AnotherKeyDeciphersNoPath) {
  const std::optional<AddressKeyPair> other = GenerateAddressKey();
  ASSERT_TRUE(other);
  ProgramSettings s = ProgramSettings::Defaults();
  s.addressModulusHex = other->modulusHex;
  s.addressExponentHex = other->exponentHex;
  EXPECT_EQ(WebAddress(1, s), s.miniSiteBase);  // the bases need no key
  // From index 3 on a path has to be deciphered, and a failure gives an empty text instead of the
  // bare base.
  for (int i = 3; i < 16; ++i) EXPECT_EQ(WebAddress(i, s), "") << i;

  // An empty, a non-hex and a zero modulus.
  for (const char* broken : {"", "xyz", "00"}) {
    s.addressModulusHex = broken;
    EXPECT_EQ(WebAddress(10, s), "") << broken;
  }
}

TEST(PathCipher, RoundTripsThroughTheToolsEnciphering) {
  const std::optional<AddressKeyPair> key = GenerateAddressKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(key->modulusHex.size(), 128);
  EXPECT_EQ(key->exponentHex.size(), 128);
  // 53 bytes is the longest path that fits: the 64-byte block of this key keeps 11 bytes for
  // padding.
  for (const QByteArray& path : {QByteArray("a.html"), QByteArray("search.html?text=%s&user=%d"),
                                 QByteArray(""), QByteArray(53, 'p')}) {
    const QString stored = EncipherPath(path, key->privateKeyPem);
    // The length is the same for short and long paths: one 64-byte block is 88 characters of
    // Base64, and writing those as hex doubles them to 176.
    ASSERT_EQ(stored.size(), 176) << path.toStdString();
    EXPECT_EQ(DecipherPath(stored, key->modulusHex, key->exponentHex), path);
    // Only the hex digits change case; the Base64 characters they stand for stay the same.
    EXPECT_EQ(DecipherPath(stored.toLower(), key->modulusHex, key->exponentHex), path);
  }
  EXPECT_EQ(EncipherPath(QByteArray(54, 'p'), key->privateKeyPem), "");
  EXPECT_EQ(EncipherPath("a.html", "not a key"), "");

  // The private key's PEM text alone is enough to get both public numbers back.
  const std::optional<AddressKeyPair> again = AddressKeyFromPem(key->privateKeyPem);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->modulusHex, key->modulusHex);
  EXPECT_EQ(again->exponentHex, key->exponentHex);
}

TEST(PathCipher, DamagedStoredPathsDecipherToNothing) {
  const std::optional<AddressKeyPair> key = GenerateAddressKey();
  ASSERT_TRUE(key);
  const QString stored = EncipherPath("help.html", key->privateKeyPem);
  ASSERT_FALSE(stored.isEmpty());
  QString flipped = stored;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';  // still hex, still Base64, wrong block
  const QString cases[] = {
      stored.left(174),  stored + "00",     QString(stored).replace(0, 1, "G"),
      QString(176, '0'), QString(176, 'F'), flipped,
  };
  for (const QString& bad : cases) {
    EXPECT_FALSE(DecipherPath(bad, key->modulusHex, key->exponentHex)) << bad.toStdString();
  }
}

}  // namespace
