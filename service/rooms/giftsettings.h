#pragma once
// The gift settings of the service's config file: "gift_folder" (the
// catalogues, see giftprices.h), "lucky_odds" (the lucky gift's prizes,
// see luckyodds.h) and "gift_ticker_coins" (the value from which a gift
// runs in the tickers).

#include <map>
#include <string>

#include "service/rooms/roomhall.h"

namespace rooms {

// Fills the hall's gift options; false with the reason for a value that
// cannot be read.
bool ReadGiftSettings(const std::map<std::string, std::string>& settings, HallOptions& options,
                      std::string& error);

}  // namespace rooms
