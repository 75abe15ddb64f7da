#pragma once
// The HTML lines the engine shows for what the room service tells it, in
// the style of the room's own lines: nickname links "id:<ID>:<nickname>",
// the seal and rank pictures before a nickname, then the sender's text as
// the sender wrote it (the room cleans it before it reaches a view).

#include <QString>
#include <cstdint>

namespace chatkern {

struct TLineParty {
  uint32_t UserID = 0;
  QString NickName;
  uint16_t Role = 0;
  uint16_t VipKind = 0;
  int32_t Seal = 0;  // 0 or less: none
};

// A booked gift as the line shows it; the unit and the top mark are the
// room's answers about the gift.
struct TGiftLine {
  TLineParty From;
  TLineParty To;       // none when the gift went to a group
  int32_t Target = 0;  // the group's code (TGiftTarget), 0 for one user
  int32_t Receivers = 0;
  int32_t GiftID = 0;
  int32_t GiftKind = 0;
  int32_t Count = 0;
  QString GiftName;
  QString Unit;
  QString Message;  // the giver's words, as written
  int64_t Coins = 0;
  bool World = false;
  uint32_t RoomID = 0;
  QString RoomName;
  int64_t WonCoins = 0;
  int32_t WonMultiple = 0;
  bool Top = false;  // no gift of the catalogues costs more
};

class TChatLineHtml {
 public:
  // programFolder ends with "/"; pictures are found under it.
  explicit TChatLineHtml(QString programFolder) : FFolder(std::move(programFolder)) {}

  // A line from `from`; receiverId 0 is everyone. The own user reads
  // "您" for a line addressed to them.
  QString Chat(const TLineParty& from, const TLineParty& to, bool whisper, bool toMe,
               const QString& html) const;
  QString Entered(const TLineParty& user) const;
  // After an enter line: the link that rebroadcasts the entry as a
  // temporary notice (the room checks who may).
  static QString EnterRebroadcastLink(uint32_t userId);
  QString Left(const TLineParty& user) const;
  QString Dice(const TLineParty& user, int points) const;
  QString Shaken(const TLineParty& from) const;
  // The answer to the own IP query about `user`, a private system line.
  static QString UserIp(const TLineParty& user, uint32_t ipNetworkOrder);
  // The question to the owner of a private microphone that waits for its
  // consent: the viewer's link, then the answers "rm:agree_<ID>" and
  // "rm:refuse_<ID>" inside the element "action_<ID>", which the room
  // turns into plain text once one is clicked.
  static QString PrivateVideoAsked(const TLineParty& viewer);
  // A temporary notice of `from` to the room.
  QString RoomNotice(const TLineParty& from, const QString& html) const;
  // The owner's greeting: the text with its "{style}" part as the style.
  QString Greeting(const QString& welcome) const;
  // What an automatic reply's text is shown after (loudspeakerlinehtml.cpp).
  static QString AutoReplyMark();
  // A loudspeaker line of `from`, sent in the room named roomName
  // (loudspeakerlinehtml.cpp).
  QString Loudspeaker(const TLineParty& from, const QString& roomName, bool world,
                      const QString& html) const;

  // A gift line (giftlinehtml.cpp): giver, receiver or group, quantity,
  // unit, name and picture, the words, a lucky prize; a world gift names
  // the room it was given in.
  QString Gift(const TGiftLine& gift) const;
  // The same gift in a ticker: words only.
  static QString GiftTicker(const TGiftLine& gift);
  // The link after a gift line that rebroadcasts its words as a temporary
  // notice: the words ride percent-encoded, so no nickname can end the
  // address early.
  static QString GiftRebroadcastLink(const TGiftLine& gift);

  static QString System(const QString& text);
  static QString EscapeNick(const QString& nick);

 private:
  QString Badges(const TLineParty& party) const;
  static QString Link(const TLineParty& party, const QString& shown, const QString& cls);

  QString FFolder;
};

}  // namespace chatkern
