#pragma once
// The lucky gift's prizes: multiples of the gift's price, each with its
// chance per request. Decided on the service; the odds are a setting.

#include <optional>
#include <string>
#include <vector>

namespace rooms {

struct LuckyPrize {
  int multiple = 0;
  double chance = 0;  // 0 to 1
};

class LuckyOdds {
 public:
  // The service's default: rare big prizes, frequent small ones.
  LuckyOdds();
  explicit LuckyOdds(std::vector<LuckyPrize> prizes) : FPrizes(std::move(prizes)) {}
  // "multiple:chance" pairs separated by commas, e.g. "500:0.0002,2:0.05".
  // Nothing for a malformed text, a multiple below 1 or above 500, a
  // chance outside 0 to 1, or chances that add up to more than 1.
  static std::optional<LuckyOdds> Parse(const std::string& text);

  // The multiple won by a draw uniform in [0, 1); 0 for none. The prizes
  // take consecutive stretches of [0, 1) in their order.
  int MultipleFor(double draw) const;
  const std::vector<LuckyPrize>& Prizes() const { return FPrizes; }

 private:
  std::vector<LuckyPrize> FPrizes;
};

inline constexpr int kLuckyMaxMultiple = 500;

}  // namespace rooms
