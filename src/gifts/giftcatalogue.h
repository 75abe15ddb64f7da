#pragma once
// The gift lists gift.xml and WorldGift.xml read into gift records. Plain:
// Qt Core and the XML tag reader only, no pictures, so that whoever must
// know a gift's price and kind (the client's catalogues, the service that
// books the gifts) reads the same file the same way.
//
// The file: a root element whose children are categories (attribute "id"),
// whose children are gifts with the attributes "id", "name", "unit",
// "type", "value" (the price in coins) and "simple". Element names are not
// checked. The text is UTF-8.

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "room/clientengine.h"

// The kinds of gift ("type") that behave differently, as ints for the
// record's field; every other value is a plain gift. The kinds themselves
// are TGiftKind of the engine interface.
namespace giftkind {
inline constexpr int Message = static_cast<int>(TGiftKind::Message);
inline constexpr int Cheque = static_cast<int>(TGiftKind::Cheque);
inline constexpr int Lucky = static_cast<int>(TGiftKind::Lucky);
inline constexpr int Group = static_cast<int>(TGiftKind::Group);
inline constexpr int Fairy = static_cast<int>(TGiftKind::Fairy);
}  // namespace giftkind

// The category of the message gifts.
inline constexpr int kMessageGiftCategory = 5;
// Categories 1 to kGiftCategoryCount are the gift panel's tabs.
inline constexpr int kGiftCategoryCount = 6;

// Byte limits of the record's texts (GBK); longer texts are cut.
inline constexpr int kGiftNameMaxBytes = 20;
inline constexpr int kGiftUnitMaxBytes = 2;
// The unit word of a gift that names none, or that no catalogue lists.
inline const QString kDefaultGiftUnit = QStringLiteral("个");

struct TGiftInfo {
  quint16 GiftID = 0;
  quint16 CategoryID = 0;
  QString UnitName;  // at most kGiftUnitMaxBytes
  quint16 GiftType = 0;
  QString GiftName;  // at most kGiftNameMaxBytes
  qint32 Price = 0;  // coins
  bool IsSimple = false;
  // The "id" attribute as the file writes it.
  QString IdText;
};
using PGiftInfo = const TGiftInfo*;

// The picture file name of a gift: the ID right-aligned in three characters,
// padded with spaces (gift 5: "  5.bmp", gift 123: "123.bmp").
QString GiftPictureFileName(int giftId);

// One gift of a file read from its attributes: ok with the record, or the
// reason why the gift cannot be read.
struct TGiftReading {
  bool ok = false;
  TGiftInfo gift;
  QString fault;
};
// Numbers are decimal (surrounding blanks allowed); text that is not a
// number gives 0. A gift fails when a number does not fit its field, its
// price is negative or its ID is 0 (none given).
TGiftReading ReadGiftAttributes(const QString& categoryId, const QString& id, const QString& name,
                                const QString& unit, const QString& type, const QString& value,
                                const QString& simple);

// A list of gifts in file order. It owns the records; a record's address
// stays valid while the catalogue lives, whatever is appended later.
class TGiftCatalogue {
 public:
  TGiftCatalogue() = default;
  TGiftCatalogue(const TGiftCatalogue&) = delete;
  TGiftCatalogue& operator=(const TGiftCatalogue&) = delete;

  // Appends the gifts of one file (loading twice appends twice). False when
  // the file gave no root element (missing, empty, not XML): nothing added.
  bool LoadFromFile(const QString& path);
  // The same for text already decoded.
  bool LoadFromText(const QString& text);

  int Count() const { return static_cast<int>(gifts_.size()); }
  // The i-th gift in list order, 0 <= i < Count().
  const TGiftInfo& At(int i) const { return *gifts_[static_cast<size_t>(i)]; }
  // The first listed gift with that ID, nullptr when none.
  PGiftInfo Find(int giftId) const;
  // The position of that gift in the list, -1 when none.
  int IndexOf(int giftId) const;

  // Listed and no listed gift costs more (ties are all top gifts).
  bool IsTopGift(int giftId) const;
  // The unit word trimmed; kDefaultGiftUnit when not listed or empty.
  QString UnitOf(int giftId) const;

  // Why gifts of the loads were skipped, one line each, in order.
  const QStringList& Faults() const { return faults_; }

 private:
  std::vector<std::unique_ptr<TGiftInfo>> gifts_;
  qint32 highestPrice_ = 0;
  QStringList faults_;
};
