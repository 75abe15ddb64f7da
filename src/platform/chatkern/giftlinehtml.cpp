// The gift lines of the chat views and the tickers.

#include <QFileInfo>
#include <QUrl>

#include "platform/chatkern/chatlinehtml.h"
#include "room/clientengine.h"

namespace chatkern {

namespace {

// Builds the HTML of a gift event for the chat view, the plain ticker sentence and the link that
// repeats it. Gift assembles separately styled pieces, while GiftTicker joins the same word
// helpers without badges, links or fonts. GiftRebroadcastLink carries the ticker sentence inside
// its address, so a change to a shared helper shows in all three.
const QString kGiftStyle = QStringLiteral("color: #C00000");
const QString kTopGiftStyle = QStringLiteral("FONT:bold; color: #FF0000");

QString GroupName(int32_t target) {
  switch (static_cast<TGiftTarget>(target)) {
    case TGiftTarget::AllHosts:
      return QStringLiteral("所有主持");
    case TGiftTarget::AllManagers:
      return QStringLiteral("所有管理员");
    case TGiftTarget::VipAndAbove:
      return QStringLiteral("VIP用户以上");
    case TGiftTarget::RegisteredAndAbove:
      return QStringLiteral("注册用户以上");
  }
  // A target outside the four groups gives an empty name, so ReceiverWords then starts with the
  // bracketed head count.
  return QString();
}

QString Words(const QString& text, const QString& style) {
  // The two-argument form replaces both places in one pass, so a "%1" typed in a nickname or
  // message stays as text.
  return QStringLiteral("<FONT STYLE=\"%1\">%2</FONT>").arg(style, text);
}

bool IsCheque(const TGiftLine& gift) {
  return gift.GiftKind == static_cast<int32_t>(TGiftKind::Cheque);
}

// "3朵玫瑰", or a cheque's amount.
QString WhatWasGiven(const TGiftLine& gift) {
  if (IsCheque(gift)) {
    // Cheques are worded in units of ten thousand: Coins of 50000 reads as 5万.
    return QStringLiteral("一张%1万金币的%2").arg(gift.Coins / 10000).arg(gift.GiftName);
  }
  const QString unit = gift.Unit.trimmed().isEmpty() ? QStringLiteral("个") : gift.Unit.trimmed();
  return QString::number(gift.Count) + unit + gift.GiftName;
}

QString ReceiverWords(const TGiftLine& gift) {
  // A nonzero Target means a group, and To is then not read.
  if (gift.Target != 0)
    return QStringLiteral("%1(%2人)").arg(GroupName(gift.Target)).arg(gift.Receivers);
  return TChatLineHtml::EscapeNick(gift.To.NickName) + '(' + QString::number(gift.To.UserID) + ')';
}

QString WhereWords(const TGiftLine& gift) {
  return QStringLiteral("【世界道具】在(%1)%2，")
      .arg(gift.RoomID)
      .arg(TChatLineHtml::EscapeNick(gift.RoomName));
}

QString PrizeWords(const TGiftLine& gift) {
  return QStringLiteral("，幸运地获得了%1倍奖励，共%2金币！")
      .arg(gift.WonMultiple)
      .arg(gift.WonCoins);
}

}  // namespace

QString TChatLineHtml::Gift(const TGiftLine& gift) const {
  const QString style = gift.Top ? kTopGiftStyle : kGiftStyle;
  QString line;
  if (gift.World) line += Words(WhereWords(gift), style);
  line += Badges(gift.From) +
          Link(gift.From,
               EscapeNick(gift.From.NickName) + '(' + QString::number(gift.From.UserID) + ')',
               QStringLiteral("nickrgb")) +
          Words(QStringLiteral(" 送给 "), style);
  if (gift.Target != 0) {
    line += Words(ReceiverWords(gift), style);
  } else {
    line += Badges(gift.To) + Link(gift.To, ReceiverWords(gift), QStringLiteral("nickrgb"));
  }
  line += Words(' ' + WhatWasGiven(gift), style);
  // The number is padded with spaces to three places, so GiftID 7 looks for "  7.bmp" and 123 for
  // "123.bmp".
  const QString picture =
      FFolder + QStringLiteral("GiftItem/") + QStringLiteral("%1.bmp").arg(gift.GiftID, 3);
  if (!IsCheque(gift) && QFileInfo::exists(picture)) {
    line += QStringLiteral(" <img src=\"%1\">").arg(picture);
  }
  if (!gift.Message.trimmed().isEmpty()) {
    line += Words(QStringLiteral("，并说：") + EscapeNick(gift.Message.trimmed()), style);
  }
  // The prize stands out in the top style even when the gift itself is not a top one.
  if (gift.WonCoins > 0) line += Words(PrizeWords(gift), kTopGiftStyle);
  return line;
}

QString TChatLineHtml::GiftTicker(const TGiftLine& gift) {
  QString text = gift.World ? WhereWords(gift) : QString();
  text += EscapeNick(gift.From.NickName) + QStringLiteral(" 送给 ") + ReceiverWords(gift) + ' ' +
          WhatWasGiven(gift);
  if (gift.WonCoins > 0) text += PrizeWords(gift);
  return text;
}

QString TChatLineHtml::GiftRebroadcastLink(const TGiftLine& gift) {
  // Percent-encoding leaves no quote or space that could end the href early.
  return QStringLiteral(" <a href=\"zb:recvgift_%1\">[转播]</a>")
      .arg(QString::fromLatin1(QUrl::toPercentEncoding(GiftTicker(gift))));
}

}  // namespace chatkern
