/*
 * Feeds XML text and files to the gift catalogue and checks which records come out. A load appends
 * to the records already held; a gift whose ID or price cannot be stored is skipped and noted as a
 * fault, and reading goes on with the next one. Text that is not complete XML makes the load fail
 * and adds no record at all. The remaining tests query loaded records for the top price and the
 * unit word, and check how a picture's file name is formed from the ID.
 */
#include "gifts/giftcatalogue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A catalogue of one category holding the given gift elements.
QString OneCategory(const QString& gifts, const QString& categoryId = QStringLiteral("1")) {
  // Both values go into one call, which replaces the markers in a single pass, so a percent sign
  // with a digit inside the gift text would stay as it is.
  return QStringLiteral("<gifts><category id=\"%1\">%2</category></gifts>").arg(categoryId, gifts);
}

// One gift element and the record expected from it. When read is false the gift must be refused,
// and the fields after it are only fillers.
struct TAttributeCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  const char* element;
  bool read;
  quint16 id;
  const char* giftName;
  const char* unit;
  qint32 price;
  bool simple;
};

class GiftAttributeTest : public ::testing::TestWithParam<TAttributeCase> {};

TEST_P(GiftAttributeTest, ReadsTheRecordOrSkipsTheGift) {
  const TAttributeCase& c = GetParam();
  TGiftCatalogue catalogue;
  // The load succeeds even when its only gift is refused; the refusal shows in the record count
  // and the fault list.
  ASSERT_TRUE(catalogue.LoadFromText(OneCategory(QString::fromUtf8(c.element))));
  if (!c.read) {
    EXPECT_EQ(catalogue.Count(), 0);
    EXPECT_EQ(catalogue.Faults().size(), 1);
    return;
  }
  ASSERT_EQ(catalogue.Count(), 1);
  const TGiftInfo& gift = catalogue.At(0);
  EXPECT_EQ(gift.GiftID, c.id);
  EXPECT_EQ(gift.GiftName, QString::fromUtf8(c.giftName));
  EXPECT_EQ(gift.UnitName, QString::fromUtf8(c.unit));
  EXPECT_EQ(gift.Price, c.price);
  EXPECT_EQ(gift.IsSimple, c.simple);
}

// The cases mark the limits of each attribute. An ID must fit 16 bits, so 65536 fails. A price
// that is no number becomes 0, but a negative one or one beyond 32 bits refuses the gift. A name
// holds 20 bytes with two for a Chinese character: ten of them fit, while 19 letters and one such
// character need 21, so that character is dropped whole. Only the exact text 1 makes a gift
// simple.
INSTANTIATE_TEST_SUITE_P(
    Gifts, GiftAttributeTest,
    ::testing::Values(
        TAttributeCase{"Plain",
                       R"(<g id="101" name="玫瑰" unit="朵" type="0" value="10" simple="1"/>)",
                       true, 101, "玫瑰", "朵", 10, true},
        TAttributeCase{"SimpleTrueIsNotSimple", R"(<g id="101" name="a" value="1" simple="true"/>)",
                       true, 101, "a", "", 1, false},
        TAttributeCase{"SimpleSpaceOneIsNotSimple",
                       R"(<g id="101" name="a" value="1" simple=" 1"/>)", true, 101, "a", "", 1,
                       false},
        TAttributeCase{"UnitOfTwoCharactersKeepsTheFirst",
                       R"(<g id="102" name="a" unit="花朵" value="1"/>)", true, 102, "a", "花", 1,
                       false},
        TAttributeCase{"NameCutAtTwentyBytesWithoutSplitting",
                       R"(<g id="103" name="一二三四五六七八九十甲乙" value="1"/>)", true, 103,
                       "一二三四五六七八九十", "", 1, false},
        TAttributeCase{"NameOfOddBytesCutBeforeTheCharacter",
                       R"(<g id="104" name="abcdefghijklmnopqrs一" value="1"/>)", true, 104,
                       "abcdefghijklmnopqrs", "", 1, false},
        TAttributeCase{"PriceNotANumberIsZero", R"(<g id="105" name="a" value="ten"/>)", true, 105,
                       "a", "", 0, false},
        TAttributeCase{"IdWithBlanksIsRead", R"(<g id=" 106 " name="a" value="3"/>)", true, 106,
                       "a", "", 3, false},
        TAttributeCase{"IdNotANumberFails", R"(<g id="rose" name="a" value="1"/>)", false, 0, "",
                       "", 0, false},
        TAttributeCase{"IdBeyondSixteenBitsFails", R"(<g id="65536" name="a" value="1"/>)", false,
                       0, "", "", 0, false},
        TAttributeCase{"NegativePriceFails", R"(<g id="107" name="a" value="-5"/>)", false, 0, "",
                       "", 0, false},
        TAttributeCase{"PriceBeyondThirtyTwoBitsFails",
                       R"(<g id="108" name="a" value="4294967296"/>)", false, 0, "", "", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GiftCatalogueTest, AFailingGiftIsSkippedAndTheOthersAreRead) {
  TGiftCatalogue catalogue;
  // The tags are c and g here and category elsewhere, so elements are known by their nesting and
  // not by their names. Gift 99999 exceeds 65535 and is skipped; gift 301 has no value and is
  // still read.
  ASSERT_TRUE(catalogue.LoadFromText(QStringLiteral(
      "<gifts><c id=\"2\"><g id=\"201\" name=\"a\" value=\"1\"/><g id=\"99999\" name=\"b\"/>"
      "<g id=\"202\" name=\"c\" value=\"2\"/></c><c id=\"3\"><g id=\"301\" name=\"d\"/></c>"
      "</gifts>")));
  ASSERT_EQ(catalogue.Count(), 3);
  EXPECT_EQ(catalogue.At(0).GiftID, 201);
  EXPECT_EQ(catalogue.At(1).GiftID, 202);
  // The gift after the skipped one still belongs to category 2.
  EXPECT_EQ(catalogue.At(1).CategoryID, 2);
  EXPECT_EQ(catalogue.At(2).CategoryID, 3);
  EXPECT_EQ(catalogue.Faults().size(), 1);
}

TEST(GiftCatalogueTest, LoadingTwiceAppendsTwiceAndKeepsEarlierRecords) {
  TGiftCatalogue catalogue;
  const QString text = OneCategory(QStringLiteral("<g id=\"101\" name=\"a\" value=\"1\"/>"));
  ASSERT_TRUE(catalogue.LoadFromText(text));
  // The address is kept to prove that records do not move as the catalogue grows. Storage that
  // relocates its elements would break this during the hundred loads below.
  const PGiftInfo first = &catalogue.At(0);
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(catalogue.LoadFromText(text));
  EXPECT_EQ(catalogue.Count(), 101);
  EXPECT_EQ(first, &catalogue.At(0));
  // All 101 records share one ID, and the search returns the earliest.
  EXPECT_EQ(catalogue.Find(101), first);
}

TEST(GiftCatalogueTest, TextWithoutRootAddsNothing) {
  TGiftCatalogue catalogue;
  EXPECT_FALSE(catalogue.LoadFromText(QString()));
  // The closing tag of the root is missing. The category inside is complete, yet its gift is not
  // kept either, so a failed load leaves no partial result.
  EXPECT_FALSE(catalogue.LoadFromText(QStringLiteral("<gifts><c id=\"1\"><g id=\"1\"/></c>")));
  EXPECT_FALSE(catalogue.LoadFromFile(QStringLiteral("/nonexistent/gift.xml")));
  EXPECT_EQ(catalogue.Count(), 0);
}

TEST(GiftCatalogueTest, ReadsAFileAsUtf8) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile file(dir.filePath(QStringLiteral("gift.xml")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The declaration names gb2312 while the bytes are UTF-8. The name checked below comes out right
  // only if the declaration is disregarded.
  file.write(
      QStringLiteral("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n")
          .toUtf8()
          .append(OneCategory(QStringLiteral("\r\n<g id=\"5\" name=\"香吻\" unit=\"个\"/>\r\n"))
                      .toUtf8()));
  // Closing flushes the buffered text to disk before the catalogue opens the same file.
  file.close();
  TGiftCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadFromFile(file.fileName()));
  ASSERT_EQ(catalogue.Count(), 1);
  EXPECT_EQ(catalogue.At(0).GiftName, QStringLiteral("香吻"));
}

TEST(GiftCatalogueTest, TopGiftsAreThoseNoOtherGiftOutprices) {
  TGiftCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadFromText(OneCategory(QStringLiteral(
      "<g id=\"1\" value=\"100\"/><g id=\"2\" value=\"500\"/><g id=\"3\" value=\"500\"/>"))));
  // 100 is outpriced by 500. Gifts 2 and 3 tie at 500 and both count as top, while the unknown ID
  // 4 does not.
  EXPECT_FALSE(catalogue.IsTopGift(1));
  EXPECT_TRUE(catalogue.IsTopGift(2));
  EXPECT_TRUE(catalogue.IsTopGift(3));
  EXPECT_FALSE(catalogue.IsTopGift(4));
}

TEST(GiftCatalogueTest, UnitOfFallsBackToTheDefaultWord) {
  TGiftCatalogue catalogue;
  ASSERT_TRUE(catalogue.LoadFromText(OneCategory(
      QStringLiteral("<g id=\"1\" unit=\"朵\"/><g id=\"2\" unit=\"\"/><g id=\"3\" unit=\" \"/>"))));
  EXPECT_EQ(catalogue.UnitOf(1), QStringLiteral("朵"));
  EXPECT_EQ(catalogue.UnitOf(2), QStringLiteral("个"));
  // A unit of one blank counts as none, just like the empty one and the ID that is not in the
  // catalogue.
  EXPECT_EQ(catalogue.UnitOf(3), QStringLiteral("个"));
  EXPECT_EQ(catalogue.UnitOf(9), QStringLiteral("个"));
}

TEST(GiftPictureFileNameTest, PadsTheIdWithSpacesToThreeCharacters) {
  EXPECT_EQ(GiftPictureFileName(5), QStringLiteral("  5.bmp"));
  EXPECT_EQ(GiftPictureFileName(42), QStringLiteral(" 42.bmp"));
  EXPECT_EQ(GiftPictureFileName(123), QStringLiteral("123.bmp"));
  // The width is a minimum, so a longer ID is kept whole.
  EXPECT_EQ(GiftPictureFileName(1234), QStringLiteral("1234.bmp"));
}

}  // namespace
