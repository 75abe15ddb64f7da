/*
 * Decides whom the group gift's selection boxes pick and works out check texts and the total. The
 * boxes add up: a user matching one checked box is picked.
 */
#include "gifts/groupgiftrules.h"

#include "media/userlistrules.h"

namespace {

constexpr int kHostSeries = 20;  // VIP kinds 2000 to 2099

}  // namespace

bool SelectedBy(const TGroupSelection& selection, const TRoomUser& user) {
  // Whole division: 2099 gives series 20, a host, while 2100 gives 21.
  const int series = user.VipKind / 100;
  return selection.All || (selection.Hosts && series == kHostSeries) ||
         (selection.Managers && user.Role >= 30) || (selection.Vips && series > 9);
}

bool IsCheckedText(const QString& text) {
  return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString FlippedCheckText(const QString& text) {
  return text == QLatin1String("true") ? QStringLiteral("false") : QStringLiteral("true");
}

int64_t GroupGiftTotal(int quantity, int price, int recipients) {
  return int64_t{quantity} * price * recipients;
}
