/*
 * Turns an XML gift list into checked records and answers lookups on them. The text is parsed to a
 * tag tree, and the attributes of a gift tag go through ReadGiftAttributes, which gives back a
 * complete record or a fault text. A good record is appended and may raise the running highest
 * price; a bad one only adds a fault line, so the rest of the list still loads. Lookups by ID scan
 * the list from the front, and the top gift test compares with the running price.
 */
#include "gifts/giftcatalogue.h"

#include <algorithm>
#include <limits>

#include "chat/xmltagreader.h"
#include "common/gbk.h"

namespace {

struct TNumber {
  bool fits = true;
  qint64 value = 0;
};

// Decimal text; not a number gives 0. fits is false for a number outside
// [low, high].
TNumber ReadNumber(const QString& text, qint64 low, qint64 high) {
  bool isNumber = false;
  const qint64 value = text.toLongLong(&isNumber, 10);
  if (!isNumber) return {true, 0};
  if (value < low || value > high) return {false, value};
  return {true, value};
}

// Upper limits of the record's fields: the 16-bit id, category and type, and the signed 32-bit
// price.
constexpr qint64 kMaxWord = std::numeric_limits<quint16>::max();
constexpr qint64 kMaxPrice = std::numeric_limits<qint32>::max();

}  // namespace

QString GiftPictureFileName(int giftId) {
  // Three is a minimum width, so a longer ID is not cut: 1234 gives "1234.bmp".
  return QStringLiteral("%1.bmp").arg(giftId, 3, 10, QLatin1Char(' '));
}

TGiftReading ReadGiftAttributes(const QString& categoryId, const QString& id, const QString& name,
                                const QString& unit, const QString& type, const QString& value,
                                const QString& simple) {
  TGiftReading reading;
  const TNumber giftId = ReadNumber(id, 0, kMaxWord);
  const TNumber category = ReadNumber(categoryId, 0, kMaxWord);
  const TNumber kind = ReadNumber(type, 0, kMaxWord);
  // A price of -5 fits here and fails the sign test below, while 3000000000 already fails here;
  // both end in the same fault text.
  const TNumber price = ReadNumber(value, std::numeric_limits<qint32>::min(), kMaxPrice);
  // The first fault found wins, so a gift with several bad attributes reports just one. An id that
  // is empty or "abc" reads as 0 and counts as not given, while "70000" is out of range.
  if (!giftId.fits) {
    reading.fault = QStringLiteral("gift id \"%1\" out of range").arg(id);
  } else if (giftId.value == 0) {
    reading.fault = QStringLiteral("gift without an id");
  } else if (!category.fits) {
    reading.fault = QStringLiteral("category id \"%1\" out of range").arg(categoryId);
  } else if (!kind.fits) {
    reading.fault = QStringLiteral("type \"%1\" out of range").arg(type);
  } else if (!price.fits || price.value < 0) {
    reading.fault = QStringLiteral("price \"%1\" out of range").arg(value);
  }
  if (!reading.fault.isEmpty()) return reading;

  TGiftInfo& gift = reading.gift;
  // The casts lose nothing, because the checks above have returned for values outside these
  // fields.
  gift.GiftID = static_cast<quint16>(giftId.value);
  gift.CategoryID = static_cast<quint16>(category.value);
  gift.GiftType = static_cast<quint16>(kind.value);
  gift.Price = static_cast<qint32>(price.value);
  gift.GiftName = gbk::cut(name, kGiftNameMaxBytes);
  gift.UnitName = gbk::cut(unit, kGiftUnitMaxBytes);
  // Only the exact text "1" sets the flag; "true" or an absent attribute leaves it false.
  gift.IsSimple = simple == QLatin1String("1");
  gift.IdText = id;
  reading.ok = true;
  return reading;
}

bool TGiftCatalogue::LoadFromFile(const QString& path) {
  return LoadFromText(QString::fromUtf8(LoadTextFile(path)));
}

bool TGiftCatalogue::LoadFromText(const QString& text) {
  const std::unique_ptr<TXMLTag> root = ParseXmlText(text);
  if (!root) return false;
  for (const TXMLTag* category : root->ChildTags()) {
    const QString categoryId = category->GetAttribute(QStringLiteral("id"));
    for (const TXMLTag* element : category->ChildTags()) {
      TGiftReading reading =
          ReadGiftAttributes(categoryId, element->GetAttribute(QStringLiteral("id")),
                             element->GetAttribute(QStringLiteral("name")),
                             element->GetAttribute(QStringLiteral("unit")),
                             element->GetAttribute(QStringLiteral("type")),
                             element->GetAttribute(QStringLiteral("value")),
                             element->GetAttribute(QStringLiteral("simple")));
      if (reading.ok) {
        highestPrice_ = std::max(highestPrice_, reading.gift.Price);
        // The vector holds pointers, so its growth moves those and not the records, which keeps
        // the addresses given out by Find valid.
        gifts_.push_back(std::make_unique<TGiftInfo>(std::move(reading.gift)));
      } else {
        faults_.append(QStringLiteral("category %1: %2").arg(categoryId, reading.fault));
      }
    }
  }
  return true;
}

PGiftInfo TGiftCatalogue::Find(int giftId) const {
  const int i = IndexOf(giftId);
  return i < 0 ? nullptr : gifts_[static_cast<size_t>(i)].get();
}

int TGiftCatalogue::IndexOf(int giftId) const {
  for (size_t i = 0; i < gifts_.size(); ++i) {
    if (gifts_[i]->GiftID == giftId) return static_cast<int>(i);
  }
  return -1;
}

bool TGiftCatalogue::IsTopGift(int giftId) const {
  const PGiftInfo gift = Find(giftId);
  // The highest price starts at 0 and rises with each appended gift. With prices 5, 20 and 20 both
  // gifts at 20 pass; if all are free, all pass.
  return gift && gift->Price >= highestPrice_;
}

QString TGiftCatalogue::UnitOf(int giftId) const {
  const PGiftInfo gift = Find(giftId);
  const QString unit = gift ? gift->UnitName.trimmed() : QString();
  return unit.isEmpty() ? kDefaultGiftUnit : unit;
}
