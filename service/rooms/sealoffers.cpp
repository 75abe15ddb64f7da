/*
 * Finds the seal catalogue file and loads the offers from it, logging how many were read. An empty
 * setting counts as unset.
 */
#include "service/rooms/sealoffers.h"

#include <QString>
#include <filesystem>

#include "service/log.h"
#include "service/rooms/hallhelpers.h"

namespace rooms {

std::string SealCatalogueFile(const std::map<std::string, std::string>& settings) {
  const auto named = settings.find("seal_catalogue");
  if (named != settings.end() && !named->second.empty()) return named->second;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // The error_code overload reports failure without throwing; the relative fallback then depends
  // on the working directory.
  if (error) return "Seal/seal.ini";
  return (program.parent_path() / "Seal" / "seal.ini").string();
}

std::vector<TSealInfo> ReadSealOffers(const std::string& fileName) {
  std::vector<TSealInfo> seals = ReadSealCatalogue(QString::fromStdString(fileName));
  servicelog::Info(hall::kModule, std::to_string(seals.size()) + " seals on sale from " + fileName);
  return seals;
}

}  // namespace rooms
