#pragma once
// The seal catalogue of Seal/seal.ini: a section "Count" with the number of
// seals, then the sections "1" to that number with "ID", "Type", "Name",
// "Value" and "Time". Plain reading only, so the client and the service
// read one file alike (the service prices a seal from its own copy).

#include <QString>
#include <cstdint>
#include <vector>

class IniFile;

// The five kinds of seal, the tabs of the seal window.
enum class TSealType : int16_t {
  Appraisal = 1,  // 鉴定
  Praise = 2,     // 称赞
  Prank = 3,      // 整蛊
  Nobility = 4,   // 贵族
  Expert = 5,     // 专家鉴定
};
inline constexpr int kSealTypeCount = 5;

struct TSealInfo {
  static constexpr int MaxNameBytes = 20;

  int32_t SealKey = 0;    // SealType * 1000 + SealID
  int16_t PngIndex = -1;  // in the list pictures, -1 until loaded
  int16_t BmpIndex = -1;  // in the seal window's pictures, -1 without one
  int32_t SealID = 101;
  int16_t SealType = 1;
  QString SealName;         // at most 20 GBK bytes
  int32_t SealPrice = 500;  // coins
  int32_t SealMinutes = 50;
};

// Clearing a seal costs this many coins, whatever the seal was.
inline constexpr int32_t kClearSealPrice = 10000;

// SealType * 1000 + SealID.
constexpr int32_t SealKeyOf(int16_t type, int32_t id) { return type * 1000 + id; }

// The seals of the file, in file order; empty without the "Count" section.
std::vector<TSealInfo> ReadSealCatalogue(const IniFile& ini);
std::vector<TSealInfo> ReadSealCatalogue(const QString& iniFileName);

// "Seal/" + the ID in at least three digits + "." + extension: 7 gives
// Seal/007.png.
QString SealPictureName(int32_t sealId, const char* extension);
