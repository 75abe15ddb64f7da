// The gift lines and gift tickers the engine composes from the service's
// gift notices.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "platform/chatkern/chatlinehtml.h"
#include "room/clientengine.h"

using chatkern::TChatLineHtml;
using chatkern::TGiftLine;

namespace {

// The gift that each test copies and then changes in the fields it is about, so a difference in
// the output comes from those fields.
TGiftLine Rose() {
  TGiftLine gift;
  gift.From = {5, QStringLiteral("Ann"), 1, 100, 0};
  gift.To = {9, QStringLiteral("Bo"), 1, 100, 0};
  gift.GiftID = 5;
  gift.Count = 3;
  gift.GiftName = QStringLiteral("玫瑰");
  gift.Unit = QStringLiteral("朵");
  gift.Coins = 30;
  return gift;
}

class GiftLines : public ::testing::Test {
 protected:
  // Creates an empty picture file for gift 5 only. Its content does not matter to these tests,
  // just that it exists under the expected name.
  void SetUp() override {
    ASSERT_TRUE(QDir(FDir.path()).mkpath("GiftItem"));
    // The ID is padded with spaces to three places, so gift 5 needs two spaces before the digit.
    QFile picture(FDir.filePath("GiftItem/  5.bmp"));  // "%3d.bmp"
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  }
  // The slash at the end is needed because the picture's path is appended directly.
  QString Folder() const { return FDir.path() + '/'; }
  QTemporaryDir FDir;
};

TEST_F(GiftLines, ALineNamesBothSidesTheQuantityTheUnitAndThePicture) {
  TChatLineHtml lines(Folder());
  const QString html = lines.Gift(Rose());
  EXPECT_TRUE(html.startsWith(QStringLiteral("<a href=\"id:5:Ann\" class=\"nickrgb\">Ann(5)</a>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"id:9:Bo\" class=\"nickrgb\">Bo(9)</a>")));
  EXPECT_TRUE(html.contains(QStringLiteral(" 3朵玫瑰</FONT>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"%1GiftItem/  5.bmp\">").arg(Folder())));
}

TEST_F(GiftLines, UnitPictureAndWordsFallBackOrAreEscaped) {
  TChatLineHtml lines(Folder());
  TGiftLine gift = Rose();
  gift.GiftID = 6;  // no picture file
  // A unit of blanks counts as none, and the general 个 takes its place.
  gift.Unit = QStringLiteral("  ");
  // The tags must come out escaped, and the words end at the first line break, so "more" is
  // dropped.
  gift.Message = QStringLiteral("<script>x</script>\r\nmore");
  const QString html = lines.Gift(gift);
  EXPECT_TRUE(html.contains(QStringLiteral(" 3个玫瑰")));
  EXPECT_FALSE(html.contains(QStringLiteral("<img")));
  EXPECT_TRUE(html.contains(QStringLiteral("，并说：&lt;script&gt;x&lt;/script&gt;</FONT>")));
  EXPECT_FALSE(html.contains(QStringLiteral("more")));
}

TEST_F(GiftLines, GroupsWorldGiftsChequesAndPrizesHaveTheirOwnWords) {
  TChatLineHtml lines(Folder());
  struct Case {
    const char* name;
    TGiftLine gift;
    const char* words;
  };
  TGiftLine group = Rose();
  // A group gift has no single receiver, so the one Rose() filled in is cleared.
  group.To = {};
  group.Target = static_cast<int32_t>(TGiftTarget::VipAndAbove);
  group.Receivers = 2;
  TGiftLine world = Rose();
  world.World = true;
  world.RoomID = 1001;
  world.RoomName = QStringLiteral("欢乐大厅");
  TGiftLine cheque = Rose();
  cheque.GiftKind = static_cast<int32_t>(TGiftKind::Cheque);
  cheque.GiftName = QStringLiteral("支票");
  cheque.Coins = 500000;
  TGiftLine lucky = Rose();
  lucky.WonCoins = 500;
  lucky.WonMultiple = 10;
  for (const Case& c : std::vector<Case>{
           {"group", group, "VIP用户以上(2人)"},
           {"world", world, "【世界道具】在(1001)欢乐大厅，"},
           {"cheque", cheque, " 一张50万金币的支票"},
           {"lucky", lucky, "，幸运地获得了10倍奖励，共500金币！"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(lines.Gift(c.gift).contains(QString::fromUtf8(c.words)));
    // The line and the ticker must carry the same words in all four cases.
    EXPECT_TRUE(TChatLineHtml::GiftTicker(c.gift).contains(QString::fromUtf8(c.words)));
  }
  // The cheque keeps gift ID 5, whose picture exists, so it is the kind that leaves the picture
  // out.
  EXPECT_FALSE(lines.Gift(cheque).contains(QStringLiteral("<img")));
}

TEST_F(GiftLines, TheRebroadcastLinkCarriesTheTickerWordsWhateverTheNicknames) {
  TGiftLine gift = Rose();
  // These characters have a meaning in HTML, in URLs or in the link's own format. The literal %20
  // must come back as those three characters, not as a space.
  gift.From.NickName = QStringLiteral("A\"#?_%20 \"<b>");
  const QString link = TChatLineHtml::GiftRebroadcastLink(gift);
  const QString prefix = QStringLiteral(" <a href=\"zb:recvgift_");
  ASSERT_TRUE(link.startsWith(prefix));
  // Cuts at the quote that closes the attribute; an unescaped quote from the nickname would end it
  // too early.
  const QString href = link.mid(link.indexOf(QStringLiteral("zb:"))).section('"', 0, 0);
  EXPECT_TRUE(link.endsWith(QStringLiteral("\">[转播]</a>")));
  // What the chat view hands back on a click, and what the room decodes.
  const QString clicked = QUrl(href).toString();
  // Splits at the first underscore only, the one after recvgift, so an underscore in the nickname
  // stays part of the words.
  EXPECT_EQ(QUrl::fromPercentEncoding(clicked.section('_', 1).toUtf8()),
            TChatLineHtml::GiftTicker(gift));
}

TEST_F(GiftLines, ATickerIsWordsWithoutLinksOrPictures) {
  TGiftLine gift = Rose();
  gift.From.NickName = QStringLiteral("A<b>");
  // The whole text is compared, so no markup can slip in. The giver appears by nickname alone,
  // escaped, while the receiver keeps the ID.
  EXPECT_EQ(TChatLineHtml::GiftTicker(gift), QStringLiteral("A&lt;b&gt; 送给 Bo(9) 3朵玫瑰"));
}

}  // namespace
