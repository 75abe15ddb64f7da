// The lines the engine composes from the service's messages.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/chatkern/chatlinehtml.h"

using chatkern::TChatLineHtml;
using chatkern::TLineParty;

namespace {

// The defaults are a registered user without a seal, so a test names only what matters to it.
TLineParty Party(uint32_t id, const QString& nick, uint16_t role = 1, uint16_t vip = 100,
                 int32_t seal = 0) {
  return {id, nick, role, vip, seal};
}

// The nickname appears twice in the link, in the href and as its text. An unescaped quote would
// end the attribute and an unescaped < would open a tag, so both places must be escaped.
TEST(RoomLines, ANicknameCannotLeaveItsLinkOrAttribute) {
  TChatLineHtml lines(QStringLiteral("/nowhere/"));
  const QString html =
      lines.Chat(Party(7, QStringLiteral("a\" onclick=\"x<b>")), Party(0, {}), false, false, "hi");
  EXPECT_TRUE(html.startsWith(
      QStringLiteral("<a href=\"id:7:a&quot; onclick=&quot;x&lt;b&gt;\" class=\"nickrgb\">a&quot; "
                     "onclick=&quot;x&lt;b&gt;(7)</a>")));
  EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
  // ID 0 as the addressee stands for everybody: the line says 大家 and has no second link.
  EXPECT_TRUE(
      html.endsWith(QStringLiteral("<FONT class=\"nickrgb\"> 对 大家 </FONT><FONT "
                                   "class=\"nickrgb\"> 说: </FONT>hi")));
}

// A whisper is coloured red throughout and ends in 悄悄说. The speaker's ID is shown after the name,
// the addressee's only in the link.
TEST(RoomLines, WhisperAndLinesToOnePerson) {
  TChatLineHtml lines(QStringLiteral("/nowhere/"));
  const TLineParty from = Party(5, QStringLiteral("Ann"));
  const TLineParty to = Party(9, QStringLiteral("Bo"));
  EXPECT_EQ(lines.Chat(from, to, true, false, "x"),
            QStringLiteral("<a href=\"id:5:Ann\" class=\"red\">Ann(5)</a><FONT class=\"red\"> 对 "
                           "</FONT><a href=\"id:9:Bo\" class=\"red\">Bo</a><FONT class=\"red\"> "
                           "悄悄说: </FONT>x"));
  // With the last flag set the addressee is the viewer, who reads 您 in place of a link to himself.
  EXPECT_TRUE(lines.Chat(from, to, false, true, "x")
                  .contains(QStringLiteral("<FONT class=\"nickrgb\"> 对 您</FONT>")));
}

TEST(RoomLines, SealAndRankPicturesComeFromTheProgramFolder) {
  QTemporaryDir dir;
  const QString folder = dir.path() + '/';
  QDir(folder).mkpath("Dat");
  // An empty file will do, since only its being there decides whether the picture is used.
  QFile rank(folder + "Dat/50.gif");
  ASSERT_TRUE(rank.open(QIODevice::WriteOnly));
  rank.close();
  TChatLineHtml lines(folder);
  // Role 50 gives Dat/50.gif and seal 1012 gives Seal/12.png. The seal's picture is named although
  // no such file exists here; only the rank's and the VIP's are looked for. The seal comes first.
  const QString owner = lines.Entered(Party(1, "O", 50, 1060, 1012));
  EXPECT_TRUE(owner.startsWith(
      QStringLiteral("<img src=\"%1Seal/12.png\"><img src=\"%1Dat/50.gif\">").arg(folder)));
  // A VIP picture that is not there is left out; no seal, no seal picture.
  EXPECT_TRUE(lines.Entered(Party(2, "V", 1, 1070, 0)).startsWith(QStringLiteral("<a href")));
}

TEST(RoomLines, GreetingTakesItsStyleAndNothingElse) {
  TChatLineHtml lines(QStringLiteral("/nowhere/"));
  // The marker {style} splits the greeting: the text before it is shown, the rest becomes the
  // STYLE attribute.
  EXPECT_EQ(lines.Greeting(QStringLiteral("欢迎！{style}font:bold 10pt 宋体;color:#c00000")),
            QStringLiteral("<FONT STYLE=\"font:bold 10pt 宋体;color:#c00000\">欢迎！</FONT>"));
  // Quotes are dropped from the style, so it cannot end its attribute and add an onload of its
  // own.
  EXPECT_EQ(lines.Greeting(QStringLiteral("hi{style}x\" onload=\"y")),
            QStringLiteral("<FONT STYLE=\"x onload=y\">hi</FONT>"));
  // Text of nothing but spaces counts as no greeting, even when a style follows it.
  EXPECT_TRUE(
      lines.Greeting(QStringLiteral("   {style}font:normal 9pt 宋体;color:#000000")).isEmpty());
  EXPECT_TRUE(lines.Greeting(QString()).isEmpty());
}

// The owner's answer links sit inside the element that the room clears once
// one is clicked, all three named by the viewer's ID; the nickname cannot
// leave its own link.
TEST(RoomLines, APrivateVideoQuestionCarriesItsAnswersInOneElement) {
  const QString html = TChatLineHtml::PrivateVideoAsked(Party(10005, QStringLiteral("爱<丽>丝")));
  EXPECT_TRUE(
      html.startsWith(QStringLiteral("<FONT STYLE=\"FONT:bold; color: black\">【系统消息】")));
  EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"id:10005:爱&lt;丽&gt;丝\"")));
  EXPECT_FALSE(html.contains(QStringLiteral("<丽>")));
  const qsizetype open = html.indexOf(QStringLiteral("<span id=\"action_10005\">"));
  // Without the span open would be -1, and the cut below would start at the wrong place.
  ASSERT_GE(open, 0);
  // Cuts from the span's opening tag up to its first closing tag, so an answer link placed after
  // the element is not found in it.
  const QString element = html.mid(open, html.indexOf(QStringLiteral("</span>"), open) - open);
  EXPECT_TRUE(element.contains(QStringLiteral("<a href=\"rm:agree_10005\">")));
  EXPECT_TRUE(element.contains(QStringLiteral("<a href=\"rm:refuse_10005\">")));
}

}  // namespace
