/*
 * Turns the gift entries of the config map into hall options, stopping at the first value that
 * cannot be read. An entry that is absent leaves its option as it was.
 */
#include "service/rooms/giftsettings.h"

#include <QString>

namespace rooms {

bool ReadGiftSettings(const std::map<std::string, std::string>& settings, HallOptions& options,
                      std::string& error) {
  // Set before the other values are checked, so the catalogues are already replaced when a later
  // value fails.
  options.gifts =
      std::make_shared<const GiftCatalogues>(ReadGiftCatalogues(GiftCatalogueFolder(settings)));
  const auto odds = settings.find("lucky_odds");
  if (odds != settings.end()) {
    const std::optional<LuckyOdds> parsed = LuckyOdds::Parse(odds->second);
    if (!parsed) {
      error =
          "lucky_odds: expected multiple:chance pairs (1 to 500, chances adding up to at "
          "most 1), got \"" +
          odds->second + "\"";
      return false;
    }
    options.luckyOdds = *parsed;
  }
  const auto ticker = settings.find("gift_ticker_coins");
  if (ticker != settings.end()) {
    bool ok = false;
    const qint64 coins = QString::fromStdString(ticker->second).trimmed().toLongLong(&ok);
    // Zero is accepted and makes every gift reach the ticker value.
    if (!ok || coins < 0) {
      error = "gift_ticker_coins: expected a number of coins, got \"" + ticker->second + "\"";
      return false;
    }
    options.giftTickerCoins = coins;
  }
  return true;
}

}  // namespace rooms
