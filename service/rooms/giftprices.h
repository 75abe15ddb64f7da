#pragma once
// The gift catalogues as the service reads them: for each gift its kind,
// its price and its name. A request names a gift by its ID only; what it
// costs and what it brings is looked up here, never taken from the client.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rooms {

struct GiftPrice {
  int32_t id = 0;
  int32_t kind = 0;   // TGiftKind
  int64_t price = 0;  // coins for one
  std::string name;   // UTF-8
};

class GiftPrices {
 public:
  GiftPrices() = default;
  // A repeated ID keeps its first entry, as the catalogue's lookups do.
  explicit GiftPrices(const std::vector<GiftPrice>& gifts);
  // nullptr for a gift that is not listed.
  const GiftPrice* Find(int32_t id) const;
  size_t Size() const { return FGifts.size(); }

 private:
  std::map<int32_t, GiftPrice> FGifts;
};

// The room gifts and the world gifts.
struct GiftCatalogues {
  GiftPrices room;
  GiftPrices world;
};

// The folder with gift.xml and WorldGift.xml: the setting "gift_folder";
// without it, GiftItem in the service program's folder (the program folder
// it ships in).
std::string GiftCatalogueFolder(const std::map<std::string, std::string>& settings);
// Both lists of the folder, read as the client reads them; a missing or
// broken file gives an empty list, logged.
GiftCatalogues ReadGiftCatalogues(const std::string& folder);

}  // namespace rooms
