#pragma once
// TframeChatView: the chat area of a room window - the public and the
// private chat view, the two tickers, the chat input with its font picker,
// the toolbar and the send button. It keeps the list of chat partners the
// user can address, echoes the user's own messages into the private view,
// shows system lines, and raises OnSendChat with what is to be sent; the
// room window sends it.
//
// Every control's signal runs the public handler of the same name here.
// The room window puts its own handlers before some of them (its checks of
// the own rights come first) through SetOwnerHandlers.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "chat/fonttext.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class THtmlChatEdit;
class THtmlChatView;
class TRollingTipPanel;
class TframeFont;

namespace Ui {
class TframeChatView;
}

class TframeChatView : public QWidget {
  Q_OBJECT

 public:
  explicit TframeChatView(QWidget* parent = nullptr);
  ~TframeChatView() override;

  // Adds (when new and named) and selects a chat partner; the target
  // becomes AID and ANick whatever the box shows. An AID of 0 is ignored.
  void SelectChatTarget(int aid, const QString& nick);
  // A partner's nickname changed.
  void RenameChatTarget(int aid, const QString& nick);
  // A partner left; when it was the target, the target is everyone again.
  void RemoveChatTarget(int aid);
  void GetChatTarget(int& id, QString& nick) const;

  // Echoes a typed message (the input's read-back) into the private view
  // and raises OnSendChat with it unchanged.
  void SendChat(const QString& html);
  // Raises OnSendChat with a colour-word code, without an echo.
  void SendColorWord(const QString& code);
  // A system line in the private view.
  void ShowSystemMessage(const QString& text);
  // The saved font text: shown in the font picker and applied to the input.
  void SetChatFont(const QString& fontText);
  // The user changed the font in the picker.
  void FontChanged(const TChatFont& font, const QString& fontText);

  // What the owner runs instead of the frame's own handler of a control;
  // the owner's handler may end in the frame's own one. A control without
  // one runs the frame's handler.
  struct TOwnerHandlers {
    std::function<void()> sendMsg;              // btnSendMsg
    std::function<void()> vipEmotion;           // btnVIPEmotion, the colour words
    std::function<void()> autoReply;            // btnAutoReply
    std::function<void(QAction*)> quickPhrase;  // an item of popShortCutReply
    std::function<void()> laba;                 // btnLaba
  };
  void SetOwnerHandlers(TOwnerHandlers handlers);

  // The automatic reply on with its text, or off: the fields, the button's
  // caption and its Tag follow.
  void SetAutoReply(bool on, const QString& text = QString());
  // A reply is active (btnAutoReply's Tag 0).
  bool AutoReplyActive() const;

  // Handlers of the frame's controls.
  void btnSendMsgClick();
  void cbbNickNameToChange();
  void ckScrollClick();
  void btnSelectFontClick();
  void btnClearScreenClick();
  void btnMaskOffSetClick();
  void btnAutoReplyClick();
  void btnLabaClick();
  void btnVIPEmotionClick();
  void btnSendMsgContextMenu();
  void N1Click();
  void N2Click();
  void N3Click();
  void N5Click();
  void N4Click(QAction* item);

  // The target list: decimal IDs, one per entry of cbbNickNameTo.
  const QStringList& TargetIDs() const { return FTargetIDs; }
  int TargetID() const { return FTargetID; }
  const QString& TargetNick() const { return FTargetNick; }

  // The automatic reply (SetAutoReply).
  bool FAutoReplyOn = false;
  QString FAutoReplyText;

  // The controls, by the names the form gives them. btnAutoReply carries
  // the dynamic property "Tag": 1 while no automatic reply is active.
  TRollingTipPanel* pnlTop;
  QWidget* pnlCTop;
  THtmlChatView* hcvPublic;
  TRollingTipPanel* RollingTipPanel;
  QSplitter* bsSkinSplitter1;
  QWidget* pnlCBottom;
  THtmlChatView* hcvPrivate;
  QWidget* pnlFont;
  TframeFont* frmFont;
  QWidget* pnlBottom;
  QWidget* bsknpnlToolBar;
  QComboBox* cbbNickNameTo;
  QCheckBox* ckStealthily;
  QToolButton* btnSelectFont;
  QToolButton* btnSelectEmotion;
  QToolButton* btnVIPEmotion;
  QToolButton* btnLaba;
  QToolButton* btnRoomNotice;
  QToolButton* btnMaskOffSet;
  QToolButton* btnClearScreen;
  QToolButton* btnShakeSomeBody;
  QToolButton* btnBet;
  QToolButton* btnFavorites;
  // Shown when the toolbar is too narrow for every tool button: the buttons
  // that do not fit hide from the right end and are offered in popToolMore.
  QToolButton* btnToolMore;
  QCheckBox* ckScroll;
  QToolButton* btnAutoReply;
  THtmlChatEdit* hceChat;
  QWidget* pnlSend;
  QPushButton* btnSendMsg;

  // The frame's menus. popShortCutReply, popAutoReply and popColorWord are
  // filled by the room window (a reply menu: one item per reply carrying the
  // whole reply as its data, a separator, the editing item last), which also
  // handles their items; popMaskOffType by the shielding switches before
  // each popup.
  QMenu* popClear;
  QAction* N1;
  QAction* N2;
  QAction* N3;
  QAction* N5;
  QMenu* popShortCutReply;
  QMenu* popAutoReply;
  QMenu* popColorWord;
  QMenu* popMaskOffType;
  QMenu* popNotify;
  QAction* miLaba;
  QAction* miSendSystem;
  QMenu* popIcoInfo;
  QMenu* popToolMore;

 signals:
  void OnSendChat(int userIDTo, const QString& nickNameTo, bool isStealthily, bool isAutoReply,
                  const QString& html);
  // The font text after the user changed the font.
  void OnChangeFont(const QString& fontText);

 private:
  void TakeControls();
  void BuildMenus();
  void ConnectHandlers();
  QMenu* NewMenu(const char* name);
  void BuildToolMore();
  void FillToolMore();
  // Lays the toolbar out for its width: first the gaps go, then the tool
  // buttons from the right end move into popToolMore.
  void FitToolBar();
  QList<QToolButton*> ToolButtons() const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::unique_ptr<Ui::TframeChatView> ui;
  QStringList FTargetIDs;
  int FTargetID = 0;
  QString FTargetNick;
  TOwnerHandlers FOwner;
  bool FFittingToolBar = false;
  int FToolBarSpacing = 0;
};
