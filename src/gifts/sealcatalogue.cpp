/*
 * Turns the seal file's numbered sections into records and builds the picture names that belong to
 * the seal IDs.
 */
#include "gifts/sealcatalogue.h"

#include "common/gbk.h"
#include "common/inifile.h"

std::vector<TSealInfo> ReadSealCatalogue(const IniFile& ini) {
  std::vector<TSealInfo> seals;
  const int count = ini.ReadInteger("Count", "Count", 0);
  // A count far beyond any real catalogue is a broken file, not a list
  // worth reading entry by entry.
  constexpr int kMostSeals = 10000;
  // Sections count from 1, so a count of 0 or less gives an empty list.
  for (int i = 1; i <= count && i <= kMostSeals; ++i) {
    const QString section = QString::number(i);
    TSealInfo seal;
    // The record's own defaults serve as fallbacks for absent numbers, here ID 101.
    seal.SealID = ini.ReadInteger(section, "ID", seal.SealID);
    seal.SealType = static_cast<int16_t>(ini.ReadInteger(section, "Type", seal.SealType));
    seal.SealName = gbk::cut(ini.ReadString(section, "Name"), TSealInfo::MaxNameBytes);
    seal.SealPrice = ini.ReadInteger(section, "Value", seal.SealPrice);
    seal.SealMinutes = ini.ReadInteger(section, "Time", seal.SealMinutes);
    // Must follow the reading of type and ID: type 3 with ID 7 gives 3007.
    seal.SealKey = SealKeyOf(seal.SealType, seal.SealID);
    seals.push_back(seal);
  }
  return seals;
}

std::vector<TSealInfo> ReadSealCatalogue(const QString& iniFileName) {
  return ReadSealCatalogue(IniFile(iniFileName));
}

// The precision pads but never cuts: 7 becomes 007, 1234 stays 1234.
QString SealPictureName(int32_t sealId, const char* extension) {
  return QStringLiteral("Seal/") + QString::asprintf("%.3d.", sealId) + QLatin1String(extension);
}
