/*
 * Puts together the HTML of chat lines from the same pieces: badge pictures, a nickname link and
 * the wording of the event. Nicknames pass through EscapeNick both in the link address and in the
 * shown text, while message, notice and greeting texts go in as markup without escaping. System
 * wraps finished markup in the system message style, and several of the line methods hand their
 * result to it.
 */
#include "platform/chatkern/chatlinehtml.h"

#include <QFileInfo>

#include "common/emotioncodes.h"
#include "common/netutil.h"
#include "common/rankpicture.h"

namespace chatkern {

namespace {
const QString kStyleMarker = QStringLiteral("{style}");

// For the nickname "A<b" with ID 7 this gives "A&lt;b(7)".
QString NickAndId(const TLineParty& party) {
  return TChatLineHtml::EscapeNick(party.NickName) + '(' + QString::number(party.UserID) + ')';
}

// A style text is an attribute value: it must not close the attribute.
QString SafeStyle(QString style) {
  style.remove('"').remove('<').remove('>');
  return style.trimmed();
}
}  // namespace

QString TChatLineHtml::EscapeNick(const QString& nick) {
  QString escaped = nick;
  // The ampersand has to be replaced first; otherwise the "&" of a fresh "&lt;" would be escaped
  // again into "&amp;lt;".
  escaped.replace('&', QStringLiteral("&amp;"))
      .replace('<', QStringLiteral("&lt;"))
      .replace('>', QStringLiteral("&gt;"))
      .replace('"', QStringLiteral("&quot;"));
  // The nickname ends at its first carriage return: "Tom\rx" becomes "Tom".
  const qsizetype lineEnd = escaped.indexOf('\r');
  if (lineEnd >= 0) escaped.truncate(lineEnd);
  return escaped;
}

// The text is inserted as HTML, because callers such as Shaken and UserIp pass links in it. Plain
// text with special characters must be escaped by the caller.
QString TChatLineHtml::System(const QString& text) {
  return QStringLiteral(
             "<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT>"
             "<FONT STYLE=\"color: black\">") +
         text + QStringLiteral("</FONT>");
}

QString TChatLineHtml::Badges(const TLineParty& party) const {
  QString html;
  if (party.Seal > 0) {
    // Only the last three digits choose the picture: seal 12005 shows Seal/5.png. Unlike the rank
    // picture below, the file is not checked for existence.
    html += QStringLiteral("<img src=\"%1Seal/%2.png\">").arg(FFolder).arg(party.Seal % 1000);
  }
  const int picture = RankPictureCode(party.Role, party.VipKind);
  // A negative code means there is no rank picture. A missing file leaves the badge out, so no
  // broken image is shown.
  if (picture >= 0) {
    const QString file = FFolder + QStringLiteral("Dat/%1.gif").arg(picture);
    if (QFileInfo::exists(file)) html += QStringLiteral("<img src=\"%1\">").arg(file);
  }
  return html;
}

// The nickname, class and shown text are filled in by one arg call, which replaces all three in a
// single pass. With separate calls, a nickname containing "%3" would be taken for a placeholder
// and swallow the class.
QString TChatLineHtml::Link(const TLineParty& party, const QString& shown, const QString& cls) {
  return QStringLiteral("<a href=\"id:%1:%2\" class=\"%3\">%4</a>")
      .arg(party.UserID)
      .arg(EscapeNick(party.NickName), cls, shown);
}

QString TChatLineHtml::Chat(const TLineParty& from, const TLineParty& to, bool whisper, bool toMe,
                            const QString& html) const {
  const QString cls = whisper ? QStringLiteral("red") : QStringLiteral("nickrgb");
  const QString says = whisper ? QStringLiteral(" 悄悄说: ") : QStringLiteral(" 说: ");
  QString line = Badges(from) + Link(from, NickAndId(from), cls);
  // Receiver 0 is tested first, so a line to everyone ignores toMe. Only the last branch, for
  // another user, shows the receiver's badges and link.
  if (to.UserID == 0) {
    line += QStringLiteral("<FONT class=\"%1\"> 对 大家 </FONT>").arg(cls);
  } else if (toMe) {
    line += QStringLiteral("<FONT class=\"%1\"> 对 您</FONT>").arg(cls);
  } else {
    line += QStringLiteral("<FONT class=\"%1\"> 对 </FONT>").arg(cls) + Badges(to) +
            Link(to, EscapeNick(to.NickName), cls);
  }
  // The sender's emotion codes are shown as their pictures.
  return line + QStringLiteral("<FONT class=\"%1\">%2</FONT>").arg(cls, says) +
         ExpandEmotionCodes(html, FFolder);
}

QString TChatLineHtml::Entered(const TLineParty& user) const {
  return Badges(user) + Link(user, NickAndId(user), QStringLiteral("nickrgb")) +
         QStringLiteral("<FONT class=\"nickrgb\"> 进入房间</FONT>");
}

QString TChatLineHtml::EnterRebroadcastLink(uint32_t userId) {
  return QStringLiteral(" <a href=\"zb:enterroom_%1\">[转播]</a>").arg(userId);
}

QString TChatLineHtml::Left(const TLineParty& user) const {
  return Badges(user) + Link(user, NickAndId(user), QStringLiteral("nickrgb")) +
         QStringLiteral("<FONT class=\"nickrgb\"> 离开房间</FONT>");
}

QString TChatLineHtml::Dice(const TLineParty& user, int points) const {
  return Badges(user) + Link(user, NickAndId(user), QStringLiteral("nickrgb")) +
         QStringLiteral("<FONT class=\"nickrgb\"> 掷出了 %1 点</FONT>").arg(points);
}

QString TChatLineHtml::Shaken(const TLineParty& from) const {
  return System(Link(from, NickAndId(from), QStringLiteral("nickrgb")) +
                QStringLiteral(" 向您发送了一个窗口抖动。"));
}

QString TChatLineHtml::UserIp(const TLineParty& user, uint32_t ipNetworkOrder) {
  return System(Link(user, NickAndId(user), QStringLiteral("nickrgb")) +
                QStringLiteral(" 的IP地址是: ") + IpToText(ipNetworkOrder));
}

QString TChatLineHtml::PrivateVideoAsked(const TLineParty& viewer) {
  // The arg call binds to this literal alone, before the joining, so a "%1" in the nickname stays
  // as it is. One argument fills every "%1": for viewer 42 they become action_42, agree_42 and
  // refuse_42.
  return System(Link(viewer, NickAndId(viewer), QStringLiteral("nickrgb")) +
                QStringLiteral(" 请求连接您的私麦视频，是否同意？<span id=\"action_%1\">"
                               "<a href=\"rm:agree_%1\">同意</a> "
                               "<a href=\"rm:refuse_%1\">拒绝</a></span>")
                    .arg(viewer.UserID));
}

QString TChatLineHtml::RoomNotice(const TLineParty& from, const QString& html) const {
  return QStringLiteral("<FONT STYLE=\"FONT:bold; color: red\">【临时公告】</FONT>") +
         Badges(from) + Link(from, NickAndId(from), QStringLiteral("nickrgb")) +
         QStringLiteral("<FONT class=\"nickrgb\">：</FONT>") + html;
}

QString TChatLineHtml::Greeting(const QString& welcome) const {
  // The first marker splits the text: "Hi{style}color:red" gives the text "Hi" with the style
  // "color:red". Without a marker the whole text is shown with an empty style.
  const qsizetype marker = welcome.indexOf(kStyleMarker);
  const QString text = (marker < 0 ? welcome : welcome.left(marker)).trimmed();
  // A greeting of only spaces, or only a style part, gives an empty string and so no line at all.
  if (text.isEmpty()) return QString();
  const QString style =
      marker < 0 ? QString() : SafeStyle(welcome.mid(marker + kStyleMarker.size(), 100));
  return QStringLiteral("<FONT STYLE=\"%1\">%2</FONT>").arg(style, text);
}

}  // namespace chatkern
