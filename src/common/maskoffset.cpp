/*
 * Holds the shielding switches in memory and moves them to and from one section of an ini file. A
 * path set with SetFileName comes first, since loading and saving both use it. Loading, saving and
 * lookup share one index into the key table and the flag array, and the change signal tells
 * listeners to read the flags again.
 */
#include "common/maskoffset.h"

#include "common/inifile.h"

namespace {

const QString kSection = QStringLiteral("MaskOff");

// Row order must match TMaskSwitch: a row's position is its switch's index in FSwitches.
const TMaskOffSet::Switch kSwitches[TMaskOffSet::kCount] = {
    {"PublicChat", "屏蔽公聊信息"},
    {"PrivateChat", "屏蔽私聊信息"},
    {"UserEL", "屏蔽用户进出信息"},
    {"Gift", "屏蔽礼物信息"},
    {"GiftTipInLaba", "屏蔽礼物在小喇叭提示"},
    {"GiftTipInPrivate", "屏蔽接收礼物在私聊框提示"},
    {"PropSound", "屏蔽道具声音"},
    {"PropShake", "屏蔽道具振动"},
    {"LuxuryGiftInPrivate", "屏蔽大型道具私聊框提示"},
    {"LuckWinning", "屏蔽幸运礼物中奖提示"},
    {"LuxuryGiftFlash", "屏蔽大型道具的flash显示"},
    {"GiftFlash", "屏蔽普通道具flash显示"},
};

// Drops the top bit: 130 becomes 2 (UserEL), while 140 becomes 12, which callers reject against
// kCount.
int SwitchIndex(uint8_t index) { return index % 128; }

}  // namespace

const TMaskOffSet::Switch& TMaskOffSet::SwitchAt(int index) { return kSwitches[index]; }

TMaskOffSet::TMaskOffSet(QObject* parent) : QObject(parent) {}

void TMaskOffSet::SetFileName(const QString& path) { FFileName = path; }

QString TMaskOffSet::FileName() const { return FFileName; }

void TMaskOffSet::LoadSwitches() {
  const IniFile ini(FFileName);
  for (int i = 0; i < kCount; ++i)
    FSwitches[i] = ini.ReadBool(kSection, QString::fromLatin1(kSwitches[i].key), false);
  SaveSwitches();
  emit SwitchesChanged();
}

bool TMaskOffSet::SaveSwitches() const {
  if (FFileName.isEmpty()) return false;
  std::vector<IniFile::KeyValue> values;
  for (int i = 0; i < kCount; ++i)
    values.emplace_back(QString::fromLatin1(kSwitches[i].key),
                        FSwitches[i] ? QStringLiteral("1") : QStringLiteral("0"));
  IniFile ini(FFileName);
  return ini.WriteStrings(kSection, values);
}

bool TMaskOffSet::IsMasked(uint8_t index) const {
  const int i = SwitchIndex(index);
  return i < kCount && FSwitches[i];
}

// Changes memory only, so the caller must run SaveSwitches to keep the choice. The signal fires
// even when the value is unchanged.
void TMaskOffSet::SetMasked(uint8_t index, bool value) {
  const int i = SwitchIndex(index);
  if (i >= kCount) return;
  FSwitches[i] = value;
  emit SwitchesChanged();
}

TMaskOffSet& MaskOffSet() {
  static TMaskOffSet switches;
  return switches;
}
