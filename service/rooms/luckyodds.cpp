/*
 * Turns a setting's text into a prize table, and a draw into a multiple by adding up the chances.
 */
#include "service/rooms/luckyodds.h"

#include <QString>
#include <QStringList>

namespace rooms {

LuckyOdds::LuckyOdds() : FPrizes{{500, 0.0002}, {100, 0.001}, {10, 0.01}, {2, 0.05}} {}

std::optional<LuckyOdds> LuckyOdds::Parse(const std::string& text) {
  std::vector<LuckyPrize> prizes;
  double total = 0;
  // Empty pieces are skipped, so an empty text gives a table without prizes, not a failure.
  const QStringList pairs = QString::fromStdString(text).split(',', Qt::SkipEmptyParts);
  for (const QString& pair : pairs) {
    const QStringList parts = pair.split(':');
    if (parts.size() != 2) return std::nullopt;
    bool multipleOk = false;
    bool chanceOk = false;
    const int multiple = parts[0].trimmed().toInt(&multipleOk);
    const double chance = parts[1].trimmed().toDouble(&chanceOk);
    if (!multipleOk || !chanceOk || multiple < 1 || multiple > kLuckyMaxMultiple || chance < 0 ||
        chance > 1) {
      return std::nullopt;
    }
    total += chance;
    prizes.push_back({multiple, chance});
  }
  // The margin absorbs rounding in the sum of doubles.
  if (total > 1.0 + 1e-9) return std::nullopt;
  return LuckyOdds(std::move(prizes));
}

int LuckyOdds::MultipleFor(double draw) const {
  double upTo = 0;
  for (const LuckyPrize& prize : FPrizes) {
    // With the default odds a draw of 0.0005 is past 0.0002 but below 0.0012 and wins 100; from
    // 0.0612 on nothing is won.
    upTo += prize.chance;
    if (draw < upTo) return prize.multiple;
  }
  return 0;
}

}  // namespace rooms
