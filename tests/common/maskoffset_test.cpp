/*
 * Checks how TMaskOffSet holds its switches and stores them in the [MaskOff] section of a
 * configuration file. Each test gets a fresh object and a temporary folder of its own from the
 * fixture. A file name has to be set before switches can be saved. LoadSwitches also writes the
 * section back, so the load tests check the object and then the file, through IniFile or as raw
 * bytes.
 */
#include "common/maskoffset.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/inifile.h"
#include "support/testpaths.h"

namespace {

// The position in this list is the switch index. The loops up to kCount use it to look up names,
// so it must have as many entries as the class has switches, in the same order.
const char* const kKeys[] = {"PublicChat",  "PrivateChat",     "UserEL",
                             "Gift",        "GiftTipInLaba",   "GiftTipInPrivate",
                             "PropSound",   "PropShake",       "LuxuryGiftInPrivate",
                             "LuckWinning", "LuxuryGiftFlash", "GiftFlash"};

class MaskOffSetTest : public ::testing::Test {
 protected:
  // The folders under the temporary one do not exist at first: WriteFile makes them, and without
  // it the store has to.
  QString Config() const { return dir.path() + "/Users/10001/Config.dat"; }
  QByteArray FileBytes() const {
    QFile f(Config());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void WriteFile(const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Config()).absolutePath()));
    QFile f(Config());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir;
  TMaskOffSet mask;
};

}  // namespace

TEST_F(MaskOffSetTest, LoadReadsTheSwitchesAndWritesTheWholeSectionBack) {
  WriteFile(
      "[user]\r\nisp=1\r\n[MaskOff]\r\nGift=1\r\nuserel=1\r\nPropSound=yes\r\n"
      "GiftFlash=0\r\n[Font]\r\nChat=x\r\n");
  mask.SetFileName(Config());
  mask.LoadSwitches();
  // Index 2 is UserEL, found although the file spells it "userel", and 3 is Gift. PropSound=yes is
  // not a number, so it counts as off.
  for (int i = 0; i < TMaskOffSet::kCount; ++i)
    EXPECT_EQ(mask.IsMasked(i), i == 2 || i == 3) << kKeys[i];

  const IniFile ini(Config());
  QStringList expectedKeys;
  for (const char* key : kKeys) expectedKeys << key;
  // Keys already there keep their place and spelling; the rest follow in index order.
  EXPECT_EQ(ini.Keys("MaskOff"),
            QStringList({"Gift", "userel", "PropSound", "GiftFlash", "PublicChat", "PrivateChat",
                         "GiftTipInLaba", "GiftTipInPrivate", "PropShake", "LuxuryGiftInPrivate",
                         "LuckWinning", "LuxuryGiftFlash"}));
  // The section is normalised on the way back: "yes" becomes 0, and keys that were absent are
  // added as 0.
  for (const char* key : kKeys)
    EXPECT_EQ(ini.ReadString("MaskOff", key), QString(key) == "Gift" || QString(key) == "UserEL"
                                                  ? QStringLiteral("1")
                                                  : QStringLiteral("0"))
        << key;
  EXPECT_EQ(ini.ReadString("user", "isp"), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString("Font", "Chat"), QStringLiteral("x"));
}

TEST_F(MaskOffSetTest, LoadOnANewFileCreatesTheTwelveKeysAllOff) {
  mask.SetFileName(Config());
  mask.LoadSwitches();
  QByteArray expected = "[MaskOff]\r\n";
  for (const char* key : kKeys) expected += QByteArray(key) + "=0\r\n";
  EXPECT_EQ(FileBytes(), expected);
}

TEST_F(MaskOffSetTest, IndexesCountModulo128AndOnlyTwelveExist) {
  // Turns on the even switches, 0 to 10, so neighbours differ and an index off by one gives the
  // wrong answer.
  for (int i = 0; i < TMaskOffSet::kCount; ++i) mask.SetMasked(i, i % 2 == 0);
  struct Case {
    int index;
    bool masked;
  } cases[] = {{0, true},   {2, true},    {3, false},   {11, false}, {10, true},
               {12, false}, {127, false}, {128, true},  {130, true}, {131, false},
               {138, true}, {139, false}, {140, false}, {255, false}};
  // 130 is 128 + 2 and reads switch 2, which is on; 131 reads 3, off. 140 comes down to 12, which
  // is past the last switch, so it reads as off.
  for (const Case& c : cases) EXPECT_EQ(mask.IsMasked(c.index), c.masked) << c.index;

  mask.SetMasked(131, true);  // switch 3
  EXPECT_TRUE(mask.IsMasked(3));
  // Both calls come down to index 12 and are ignored, so the reads that follow still say off.
  mask.SetMasked(12, true);
  mask.SetMasked(140, true);
  EXPECT_FALSE(mask.IsMasked(12));
  EXPECT_FALSE(mask.IsMasked(140));
}

// The names the room drops lines by are the switches of their keys.
TEST_F(MaskOffSetTest, NamedSwitchesAreTheSwitchesOfTheirKeys) {
  // Ties each enumerator to its key instead of trusting its number: the key at that index must
  // match, and a switch set by number must be seen by name.
  const struct {
    TMaskSwitch which;
    const char* key;
  } cases[] = {
      {TMaskSwitch::PublicChat, "PublicChat"},       {TMaskSwitch::PrivateChat, "PrivateChat"},
      {TMaskSwitch::UserEnterLeave, "UserEL"},       {TMaskSwitch::Gift, "Gift"},
      {TMaskSwitch::GiftTipInLaba, "GiftTipInLaba"}, {TMaskSwitch::LuckWinning, "LuckWinning"},
      {TMaskSwitch::GiftFlash, "GiftFlash"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const int index = static_cast<int>(c.which);
    EXPECT_STREQ(TMaskOffSet::SwitchAt(index).key, c.key);
    mask.SetMasked(static_cast<uint8_t>(index), true);
    EXPECT_TRUE(mask.IsMasked(c.which));
    mask.SetMasked(static_cast<uint8_t>(index), false);
    EXPECT_FALSE(mask.IsMasked(c.which));
  }
}

TEST_F(MaskOffSetTest, SaveWritesOnesAndZerosAndFailsWithoutAFile) {
  // With no file name there is nowhere to save, and the call reports that by returning false.
  EXPECT_FALSE(mask.SaveSwitches());
  mask.SetFileName(Config());
  mask.SetMasked(0, true);
  mask.SetMasked(11, true);
  ASSERT_TRUE(mask.SaveSwitches());
  // A second object shares only the file with the first, so its switches can only come from disk.
  // 0 and 11 are the first and last index.
  TMaskOffSet reread;
  reread.SetFileName(Config());
  reread.LoadSwitches();
  for (int i = 0; i < TMaskOffSet::kCount; ++i) EXPECT_EQ(reread.IsMasked(i), i == 0 || i == 11);
}
