/*
 * Splits a room address into number, port and flags. Only a wrong prefix makes the parse fail;
 * missing or unreadable fields fall back to 0, the default port or false, so even "room:" yields a
 * link.
 */
#include "lobby/roomlink.h"

#include <QStringList>
#include <limits>

namespace {
constexpr int kRoomField = 0;
constexpr int kPortField = 2;
constexpr int kPasswordField = 3;
constexpr int kHiddenField = 4;

// Links may end early: a field past the end reads as empty, like a blank one.
QString Field(const QStringList& fields, int index) {
  return index < fields.size() ? fields[index].trimmed() : QString();
}

int64_t RoomNumber(const QString& text) {
  bool ok = false;
  const qlonglong number = text.toLongLong(&ok);
  // A number no room can have counts as no number, like any other text.
  if (!ok || number > std::numeric_limits<uint32_t>::max()) return 0;
  return number;
}

uint16_t Port(const QString& text) {
  bool ok = false;
  const uint number = text.toUInt(&ok);
  // Checked before the cast, which would cut 70000 to 4464; text, 0 and 70000 all give the default
  // port.
  if (!ok || number == 0 || number > std::numeric_limits<uint16_t>::max()) {
    return TRoomLink::kDefaultPort;
  }
  return static_cast<uint16_t>(number);
}
}  // namespace

std::optional<TRoomLink> ParseRoomLink(const QString& address) {
  const int colon = address.indexOf(QLatin1Char(':'));
  if (colon < 0) return std::nullopt;
  if (address.left(colon).compare(QLatin1String("room"), Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  const QStringList fields = address.mid(colon + 1).split(QLatin1Char(','));
  TRoomLink link;
  link.RoomID = RoomNumber(Field(fields, kRoomField));
  link.Port = Port(Field(fields, kPortField));
  link.AsksPassword = Field(fields, kPasswordField) == QLatin1String("1");
  // Presence counts, not content: "room:5,,,0," has an empty field 4, so this is true and Hidden
  // is false.
  link.HasHiddenField = fields.size() > kHiddenField;
  link.Hidden = link.HasHiddenField && Field(fields, kHiddenField) == QLatin1String("1");
  return link;
}
