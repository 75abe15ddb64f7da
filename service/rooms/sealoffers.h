#pragma once
// The seals the service sells, read from its own copy of seal.ini: the
// setting "seal_catalogue" names the file; without it, Seal/seal.ini in
// the service program's folder (the program folder it ships in).

#include <map>
#include <string>
#include <vector>

#include "gifts/sealcatalogue.h"

namespace rooms {

std::string SealCatalogueFile(const std::map<std::string, std::string>& settings);
std::vector<TSealInfo> ReadSealOffers(const std::string& fileName);

}  // namespace rooms
