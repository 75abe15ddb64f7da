// The loudspeaker lines of the room windows' loudspeaker views, and the
// mark of an automatic reply.

#include "common/emotioncodes.h"
#include "common/textutil.h"
#include "platform/chatkern/chatlinehtml.h"

namespace chatkern {

QString TChatLineHtml::AutoReplyMark() {
  return QStringLiteral("<FONT class=\"red\">[自动回复]</FONT>");
}

QString TChatLineHtml::Loudspeaker(const TLineParty& from, const QString& roomName, bool world,
                                   const QString& html) const {
  const QString kind = world ? QStringLiteral("【世界喇叭】") : QStringLiteral("【小喇叭】");
  const QString who = EscapeNick(from.NickName) + '(' + QString::number(from.UserID) + ')';
  return QStringLiteral("<FONT STYLE=\"FONT:bold; color: #E05A00\">%1</FONT>").arg(kind) +
         Badges(from) + Link(from, who, QStringLiteral("nickrgb")) +
         QStringLiteral("<FONT class=\"nickrgb\">[%1]：</FONT>").arg(HtmlEscape(roomName)) +
         ExpandEmotionCodes(html, FFolder);
}

}  // namespace chatkern
