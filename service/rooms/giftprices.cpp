/*
 * Loads the two gift catalogue files into lookup tables keyed by gift ID. The folder comes from
 * the settings or from the program's own location, and each file is read on its own, so one that
 * fails leaves the other usable.
 */
#include "service/rooms/giftprices.h"

#include <QString>
#include <filesystem>

#include "gifts/giftcatalogue.h"
#include "service/log.h"
#include "service/rooms/hallhelpers.h"

namespace rooms {

namespace {

GiftPrices ReadGiftFile(const std::filesystem::path& file) {
  TGiftCatalogue catalogue;
  const QString path = QString::fromStdString(file.string());
  if (!catalogue.LoadFromFile(path)) {
    servicelog::Warning(hall::kModule, "no gifts in " + file.string());
    return {};
  }
  // Faults are only logged; the gifts that did load stay on sale.
  for (const QString& fault : catalogue.Faults()) {
    servicelog::Warning(hall::kModule, file.string() + ": " + fault.toStdString());
  }
  std::vector<GiftPrice> gifts;
  gifts.reserve(static_cast<size_t>(catalogue.Count()));
  for (int i = 0; i < catalogue.Count(); ++i) {
    const TGiftInfo& gift = catalogue.At(i);
    gifts.push_back({gift.GiftID, gift.GiftType, gift.Price, gift.GiftName.toStdString()});
  }
  servicelog::Info(hall::kModule,
                   std::to_string(gifts.size()) + " gifts on sale from " + file.string());
  return GiftPrices(gifts);
}

}  // namespace

std::string GiftCatalogueFolder(const std::map<std::string, std::string>& settings) {
  const auto named = settings.find("gift_folder");
  // An empty setting counts as no setting.
  if (named != settings.end() && !named->second.empty()) return named->second;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without the link the name is relative, so it depends on the working directory.
  if (error) return "GiftItem";
  return (program.parent_path() / "GiftItem").string();
}

GiftCatalogues ReadGiftCatalogues(const std::string& folder) {
  const std::filesystem::path base(folder);
  return {ReadGiftFile(base / "gift.xml"), ReadGiftFile(base / "WorldGift.xml")};
}

GiftPrices::GiftPrices(const std::vector<GiftPrice>& gifts) {
  // emplace does nothing for a key already present: of ID 7 at 100 and then at 200, 100 stays.
  for (const GiftPrice& gift : gifts) FGifts.emplace(gift.id, gift);
}

const GiftPrice* GiftPrices::Find(int32_t id) const {
  const auto found = FGifts.find(id);
  // The pointer leads into the map, so it is good only while this object lives.
  return found != FGifts.end() ? &found->second : nullptr;
}

}  // namespace rooms
