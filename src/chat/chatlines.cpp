/*
 * Builds the HTML pieces of chat lines from nicknames, IDs and picture numbers, and prepares
 * message text by expanding emotion codes and masking filtered words. Nicknames are escaped here,
 * whereas message content is inserted as given and must already be HTML. Picture paths start at
 * the application folder, and the filter list comes from the global data module.
 */
#include "chat/chatlines.h"

#include <QFileInfo>
#include <optional>

#include "app/gdorvane.h"
#include "common/apppath.h"
#include "common/emotioncodes.h"
#include "common/rankpicture.h"
#include "common/textutil.h"

namespace {

// A file path as the value of a double-quoted attribute.
QString AttributePath(const QString& path) { return path.toHtmlEscaped(); }

// Both texts must arrive escaped. The three values are filled in by one arg call, so a "%1" inside
// a nickname is not taken for a placeholder.
QString NickLink(int id, const QString& nick, const QString& shown) {
  return QStringLiteral("<a href=\"id:%1:%2\" class=\"nickrgb\">%3</a>")
      .arg(QString::number(id), nick, shown);
}

}  // namespace

QString SystemMessageHtml(const QString& text) {
  return QStringLiteral(
             "<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT>"
             "<FONT STYLE=\"color: black\">") +
         text + QStringLiteral("</FONT>");
}

QString ColorWordLineHtml(const QString& senderNick, const QString& receiverNick,
                          const QString& contentHtml, int senderID, int receiverID,
                          quint16 senderRole, quint16 senderVip, quint16 receiverRole,
                          quint16 receiverVip, int senderSeal, int receiverSeal) {
  const QString sender = EscapeNickName(senderNick);
  const QString line = SealImageHtml(senderSeal) + RankImageHtml(senderRole, senderVip) +
                       NickLink(senderID, sender, sender + '(' + QString::number(senderID) + ')');
  // Receiver 0 stands for everybody: the line gets no receiver link, and the other receiver
  // arguments are ignored.
  if (receiverID == 0) {
    return line +
           QStringLiteral(
               "<FONT class=\"nickrgb\"> 对 大家 </FONT><FONT class=\"nickrgb\"> 说: </FONT>") +
           contentHtml;
  }
  const QString receiver = EscapeNickName(receiverNick);
  return line + QStringLiteral("<FONT class=\"nickrgb\"> 对 </FONT>") +
         SealImageHtml(receiverSeal) + RankImageHtml(receiverRole, receiverVip) +
         NickLink(receiverID, receiver, receiver) +
         QStringLiteral("<FONT class=\"nickrgb\"> 说: </FONT>") + contentHtml;
}

QString EscapeNickName(const QString& nick) {
  // The nickname also stands inside a double-quoted href, where a bare quote would end the value.
  // Quotes are replaced last so that the ampersand of their entity does not pass through
  // HtmlEscape.
  return HtmlEscape(nick).replace('"', QStringLiteral("&quot;"));
}

QString ChatEchoPrefix(int targetID, const QString& targetNick, bool whisper) {
  const QString nick = EscapeNickName(targetNick);
  const QString id = QString::number(targetID);
  // Target 0 shows the bare name; Tom with ID 12 shows as "Tom(12)".
  const QString label = targetID == 0 ? nick : nick + '(' + id + ')';
  if (whisper) {
    return QStringLiteral(
               "<FONT class=\"red\">您 对 </FONT><a href=\"id:%1:%2\" class=\"red\">%3</a>"
               "<FONT class=\"red\"> 悄悄说: </FONT>")
        .arg(id, nick, label);
  }
  if (targetID == 0) return QStringLiteral("<FONT class=\"nickrgb\">您 对 大家 说:</FONT> ");
  return QStringLiteral("<FONT class=\"nickrgb\">您 对 </FONT>") + NickLink(targetID, nick, label) +
         QStringLiteral("<FONT class=\"nickrgb\"> 说:</FONT> ");
}

QString SealImageHtml(int sealNumber) {
  if (sealNumber < 0) return QString();
  // Only the last three digits choose the picture: seal 2005 uses Seal/5.png.
  const QString file = AppPath() + QStringLiteral("Seal/%1.png").arg(sealNumber % 1000);
  return QStringLiteral("<img src=\"%1\">").arg(AttributePath(file));
}

QString RankImageHtml(quint16 role, quint16 vipKind) {
  const int picture = RankPictureCode(role, vipKind);
  if (picture < 0) return QString();
  const QString file = AppPath() + QStringLiteral("Dat/%1.gif").arg(picture);
  // A rank without a picture file adds nothing, rather than a broken image.
  if (!QFileInfo::exists(file)) return QString();
  return QStringLiteral("<img src=\"%1\">").arg(AttributePath(file));
}

int ColorWordIndex(const QString& text) {
  static const QString kCode = QStringLiteral("\\ColorWord");
  const qsizetype p = text.indexOf(kCode);
  if (p < 0) return -1;
  // Looks only at the first code and at most two characters after it; -1 also means that no number
  // could be read there.
  return ReadDecimal(QStringView(text).mid(p + kCode.size(), 2)).value_or(-1);
}

QString ExpandEmotionCodes(const QString& text) { return ExpandEmotionCodes(text, AppPath()); }

QString FilterWords(const QString& text, const QStringList& filterList) {
  QString filtered = text;
  for (const QString& word : filterList) {
    // An empty word would match between all characters, so it is skipped. Words are applied in
    // list order, each to the result of the one before: "ab" turns "cabd" into "c***d".
    if (!word.isEmpty()) filtered.replace(word, QStringLiteral("***"), Qt::CaseSensitive);
  }
  return filtered;
}

QString FilterWords(const QString& text) {
  // The pointer is null before the data module is created and again after shutdown; the text then
  // passes unfiltered.
  return gDorvane ? FilterWords(text, gDorvane->FilterList) : text;
}
