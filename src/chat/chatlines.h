#pragma once
// The HTML of the chat lines this program composes itself: its own system
// lines, received colour words with the seal and rank pictures of both
// users, the emotion pictures of a line and the word filter. Pure functions
// of their arguments and the program folder (AppPath).

#include <QString>
#include <QStringList>

// The bold "【系统消息】" line of the room's own notices (without "<BR>").
QString SystemMessageHtml(const QString& text);

// The line of a received colour word. A receiver ID of 0 means everyone.
QString ColorWordLineHtml(const QString& senderNick, const QString& receiverNick,
                          const QString& contentHtml, int senderID, int receiverID,
                          quint16 senderRole, quint16 senderVip, quint16 receiverRole,
                          quint16 receiverVip, int senderSeal, int receiverSeal);

// The start of the sender's own echo of a message: the whisper form when
// whisper is set, else the form to everyone (target 0) or to a person. The
// target is shown as its nickname with its ID in brackets.
QString ChatEchoPrefix(int targetID, const QString& targetNick, bool whisper);

// A nickname as it goes into a line: "<" and ">" escaped, cut at the first
// CR LF, and double quotes escaped so it cannot close a link's attribute.
QString EscapeNickName(const QString& nick);

// The seal picture Seal/<number mod 1000>.png, empty for a negative number.
// The file is not looked for: a missing one shows as a broken picture.
QString SealImageHtml(int sealNumber);

// The badge picture of a user from the Dat folder: the role's picture for
// the ranked roles, else the VIP kind's picture for the ranked VIP kinds;
// empty when neither applies or the chosen file does not exist.
QString RankImageHtml(quint16 role, quint16 vipKind);

// The number of a colour-word code "\ColorWord<n>" (the one or two
// characters after it), -1 when the text holds no code or no number.
int ColorWordIndex(const QString& text);

// Emotion codes to pictures: "\e" and "\E" followed by three characters
// naming the picture number plus 100 become the pictures emotions/<n>.gif
// and VIPEmotions/<n>.gif. A code of 100 or less, or one that is no number,
// stays as text.
QString ExpandEmotionCodes(const QString& text);

// Every word of the list, in list order, replaced by "***" (case-sensitive);
// empty words change nothing.
QString FilterWords(const QString& text, const QStringList& filterList);
// The same with the program's filter list (Filter.txt, loaded at start-up);
// without the program's data module the text is returned unchanged.
QString FilterWords(const QString& text);
