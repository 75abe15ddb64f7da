#pragma once
// TfrmRoom: the window of one entered room. It owns its engine, connects
// and reconnects, answers the engine's events (it is the engine's sink) by
// updating its panels, and turns the user's actions into engine requests
// after checking the own rights. Its work is split by concern:
//   frmroom.ui, .cpp       layout, creation, showing, window handling
//   frmroomconnection.cpp  connecting, entry, losses, closing, chat lines
//   frmroomevents.cpp      the other engine events
//   frmroomcommands.cpp    the user's commands and their checks
//   frmroomusermenu.cpp    the user list's menu and the chat links
//   frmroomvideo.cpp       the video panels, the private microphone
//                          windows, the own microphone and its viewers
//   frmroomgifts.cpp       the gift panel, the gift forms, the balances
//   frmroomseals.cpp       the seals, the gift statistics of the visit
//                          and the picture legend
//   frmroommanagement.cpp  the room settings, the notices, the user
//                          details, the personal settings, the About box

#include <QByteArray>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "common/ticks.h"
#include "gifts/giftstatistic.h"
#include "room/clientengine.h"
#include "room/frmroomengine.h"
#include "room/roomrecords.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class THTMLRoomNote;
class THtmlChatView;
class TUserListPanel;
class TframeAVShow;
class TframeControl;
class TframeChatView;
class TfrmLoginHint;
class TfrmPersonMic;
class TPersonMicManage;
class TPriMicMng;
class TAVWizardForm;
class TfrmExpertSettings;
class TGiftPanel;
class TfrmGiftAttachMessage;
class TfrmGiftXianNv;
class TfrmGiveCheque;
class TfrmExchangeMoney;
class TfrmSimpleGift;
class TfrmWorldGiftProp;
struct TGiftInfo;
class TPressPoint;
class TReply;
class TfrmLaba;
class TfrmReplyEdit;
class TfrmSeal;
class TfrmClearSeal;
class TfrmMyGift;
class TfrmGiveGroupGift;
class TfrmRoomInfo;
class TfrmRoomNotice;
class TfrmSystemNotice;
class TfrmUserInfo;

namespace Ui {
class TfrmRoom;
}

class TfrmRoom : public QWidget, public IClientViewSink {
  Q_OBJECT

 public:
  using TOnClosed = std::function<void(TfrmRoom*)>;
  // A password changed in the personal settings: its new digest, for the
  // lobby and the program's other rooms.
  using TOnLoginDigestChanged = std::function<void(const QString& digest)>;
  // Seal value of a user notice -> picture index of the seal list, -1 none.
  using TSealImageOf = std::function<int(int)>;

  static constexpr int ReconnectDefaultMs = 15000;
  static constexpr int ShakeStepMs = 40;
  static constexpr int AboutCommand = 99;
  static constexpr int VideoSettingsCommand = 100;
  // Makes the audio and video setup wizard, owned by the room window.
  using TAVWizardMaker = std::function<TAVWizardForm*(QWidget* owner)>;
  // Makes the advanced settings window, owned by the room window.
  using TExpertSettingsMaker = std::function<TfrmExpertSettings*(QWidget* owner)>;

  // Makes the window (hidden) with an engine from `engines`; nullptr when
  // no engine could be made. lobby: the owner of the window's message
  // boxes; hint: the progress window, may be nullptr. The window frees
  // itself when it has closed.
  static TfrmRoom* Create(QWidget* lobby, TfrmLoginHint* hint,
                          std::unique_ptr<IRoomEngineSource> engines,
                          const Clock& clock = SystemClock::Instance());
  ~TfrmRoom() override;

  // What the lobby calls, in this order.
  void SetOnClosed(TOnClosed onClosed) { FOnClosed = std::move(onClosed); }
  void SetOnLoginDigestChanged(TOnLoginDigestChanged changed) {
    FOnLoginDigestChanged = std::move(changed);
  }
  // The digest the next connection proves, after a password change elsewhere.
  void ReplaceLoginDigest(const QString& digest) { FLoginInfo.LoginDigest = digest; }
  void AddServerAddress(uint32_t address);
  QTimer& tmrReConnect() { return FReconnect; }
  void SetLoginInfo(quint32 roomId, quint32 userId, const QString& roomPassword,
                    const QString& loginDigest, quint16 port, bool hidden);

  const TRoomLoginInfo& LoginInfo() const { return FLoginInfo; }
  const QStringList& Servers() const { return FServers; }
  IClientEngine* Engine() const { return FEngines->Engine(); }
  bool Closing() const { return FClosing; }
  uint32_t EnteredTick() const { return FEnteredTick; }
  // Successful room entries of this process so far.
  static uint32_t EnteredRoomCount();

  void Connect();
  // The room's one way to put a line into its views.
  void ShowRoomMessage(const QString& text, bool isPublic, int msgType);
  // A system notice of the room itself: private view, never dropped.
  void ShowRoomNotice(const QString& text);

  void SetSealImageOf(TSealImageOf sealImageOf) { FSealImageOf = std::move(sealImageOf); }
  // How often the task-bar entry was flashed for a private line.
  int FlashCount() const { return FFlashCount; }
  QMenu* SystemMenu() const { return FSystemMenu; }
  void SystemCommand(int command);
  // The wizard of the video settings command, made on first use (by the
  // machine's devices unless another maker is set first).
  void SetAVWizardMaker(TAVWizardMaker maker) { FAVWizardMaker = std::move(maker); }
  TAVWizardForm* AVWizard() const;
  void ShowVideoSettings();
  // The advanced settings of the microphone bar, made on first use (over
  // the system's mixer unless another maker is set first).
  void SetExpertSettingsMaker(TExpertSettingsMaker maker) {
    FExpertSettingsMaker = std::move(maker);
  }
  TfrmExpertSettings* ExpertSettings() const;
  void btnAdvanceSetClick();
  // The address a room's video is reached at: the second address for
  // users of another network carrier, when the notice gives one.
  static uint32_t VideoAddress(int16_t netKind, uint32_t address, uint32_t secondAddress);
  // The panel that shows the own stream, or nullptr.
  TframeAVShow* MyVideoPanel() const;
  // The floating windows of the private microphones shown, and the users
  // who watch the own one.
  TPriMicMng& PriMicMng() const { return *FPriMicMng; }
  const TPersonMicManage& PersonMicManage() const { return *FPersonMicManage; }
  // The form of the own private microphone, once made.
  TfrmPersonMic* PersonMicForm() const;

  // Timer ticks (the timers run them; tests call them directly).
  void tmrReConnectTimer();
  void TimerShakeTimer();
  const QTimer& TimerShake() const { return FShakeTimer; }
  void StartShake();

  // Commands.
  void frameChatViewbtnSendMsgClick();
  void frameChatViewSendChat(int userIDTo, const QString& nickNameTo, bool isStealthily,
                             bool isAutoReply, const QString& html);
  void btnShakeSomeBodyClick();
  void btnBetClick();
  void btnFavoritesClick();
  void btnVIPEmotionClick();
  void ColorWordClick(QAction* item);
  void btnAutoReplyClick();
  void AutoReplyClick(QAction* item);
  void popShortCutReplyPopup();
  void QuickPhraseClick(QAction* item);
  // A user picked to be given a gift (chat views, user list, video
  // panels, user menu); the own user is never a recipient.
  void SelectGiftRecipient(int userId, const QString& nickName);

  // Gifts. The gift panel's requests, the gift forms (made on first use
  // and kept; the exchange window is made each time) and the video
  // panels' gift buttons.
  void GiveGiftClick(int userIdTo, int giftId, int giftCount);
  void GiveChequeClick(int userIdTo, const QString& nickName, const TGiftInfo* gift);
  void GiveFairyGiftClick();
  void ExchangeClick();
  void ShowMessageGiftForm(int userId, const QString& nickName);
  void ShowWorldGiftForm(int userId, const QString& nickName);
  void VideoGiveGift(int userId);
  void VideoSelectGift(const QPoint& screenPoint);
  TfrmGiveCheque* GiveChequeForm() const;
  TfrmGiftXianNv* GiftXianNvForm() const;
  TfrmGiftAttachMessage* GiftAttachMessageForm() const;
  TfrmWorldGiftProp* WorldGiftPropForm() const;
  TfrmSimpleGift* QuickGiftForm() const;
  // The gift panel's group gift and "消费明细" open windows of their own;
  // their code sets what opens them, and hears the own coins change.
  void SetGroupGiftOpener(std::function<void()> opener) { FGroupGiftOpener = std::move(opener); }
  void SetMyGiftOpener(std::function<void()> opener) { FMyGiftOpener = std::move(opener); }
  void SetOnCoinsChanged(std::function<void(int)> onCoins) { FOnCoinsChanged = std::move(onCoins); }
  void btnLookMeClick();
  void btnAddCardsClick();
  void MicRequest(int kind);
  // A floating window's close button: the own window leaves the
  // microphone, another user's stops watching that user.
  void CloseVideoClick(int userId);
  void btnPersonMicmanagerClick();
  void ChatFontChanged(const QString& fontText);
  void LinkSelected(const QString& context);

  // Room management.
  void btnRoomOwnerSettingClick();
  void btnRoomNoticeClick();
  void miSendSystemClick();
  void btnModifyInfoClick();
  // A "zb:" link: the rest after the kind.
  void RebroadcastLink(const QString& rest);
  void ShowAbout();
  TfrmRoomInfo* RoomInfoForm() const;
  TfrmRoomNotice* RoomNoticeForm() const;
  TfrmSystemNotice* SystemNoticeForm() const;
  TfrmUserInfo* UserInfoForm() const;

  // Seals: the seal window and the clear-seal question over a user, made
  // on first use.
  void ShowSealForm(int userId, const QString& nickName);
  void ShowClearSeal(int userId, const QString& nickName);
  TfrmSeal* SealForm() const;
  TfrmClearSeal* ClearSealForm() const;
  // The gifts of this visit; the lobby shows them when the room closes.
  TGiftStatistic& GiftStatistic() { return FGiftStatistic; }
  // The gift panel's "消费明细": the own gifts window, or the line that
  // there are none.
  void MyGiftClick();
  TfrmMyGift* MyGiftForm() const;
  // The legend of the user list's pictures, made and shown each time.
  void IcoInfoClick();
  // The group gift window over the room's users, made once; its gifts go
  // to the engine one a user. The coins of every balance notice reach it.
  void ShowGroupGift();
  TfrmGiveGroupGift* GroupGiftForm() const;
  void GroupGiftCoins(int coins);

  // Emotions, colour words, the loudspeaker, quick phrases and automatic
  // replies (frmroomdecorations.cpp).
  using TOnEmotionPick = std::function<void(const QString& fp, const QString& nType)>;
  // Runs the reply editor modally; true when it closed with "确定".
  using TReplyEditRunner = std::function<bool(TfrmReplyEdit& editor)>;
  // The shared emotion picker at the point, its pick for onPick.
  void OpenEmotionPicker(const QPoint& at, TOnEmotionPick onPick);
  void btnSelectEmotionClick();
  // A face picked for the chat input: inserted unless it is a member
  // emotion the own user may not send.
  void EmotionPicked(const QString& fp, const QString& nType);
  void btnLabaClick();
  void popNotifyPopup();
  void miLabaClick();
  TfrmLaba* LabaForm() const;
  TReply& AutoReplies() const { return *FAutoReplies; }
  TReply& ShortCutReplies() const { return *FShortCutReplies; }
  void SetReplyEditRunner(TReplyEditRunner runner) { FReplyEditRunner = std::move(runner); }
  // The reply editor over the store; the menu is filled again on "确定".
  void EditReplies(TReply& store, QMenu* menu);

  // The user menu.
  void popUserListPopup();
  void UserMenuItemClick(QAction* item);

  // IClientViewSink.
  uint32_t AddRef() override { return ++FRefCount; }
  uint32_t Release() override { return --FRefCount; }
  void OnShowMessage(const char* text, uint8_t isPublic, int32_t msgType) override;
  void OnEnterSuccess(const char* roomName, int32_t reserved1, uint32_t roomNumber, int32_t coins,
                      int32_t points, uint16_t role, int32_t reserved2) override;
  void OnBalance(int32_t coins, int32_t points) override;
  void OnEnterFailed(const char* reason) override;
  void OnTicker(const char* text, int32_t amount) override;
  void OnRoomNote(const char* text) override;
  void OnLoudspeaker(const char* text) override;
  void OnUserEnter(uint32_t userId, const char* nickName, int16_t face, uint16_t role,
                   uint16_t vipKind, uint16_t starKind, int16_t micState, uint8_t hasCamera,
                   uint8_t isHidden, uint8_t isMuted, int32_t sealId) override;
  void OnUserLeave(uint32_t userId) override;
  void OnMicState(uint32_t userId, int32_t reserved1, int32_t reserved2, int32_t reserved3,
                  int16_t micState) override;
  void OnUserRole(uint32_t userId, uint16_t role) override;
  void OnUserName(uint32_t userId, const char* nickName, int16_t face) override;
  void OnUserDetail(uint32_t userId, int32_t points, int32_t coins, uint32_t ipAddress) override;
  void OnRoomName(uint32_t roomNumber, const char* roomName) override;
  void OnVideoOpen(uint8_t isOwn, uint32_t userId, const char* nickName, uint16_t role,
                   uint16_t vipKind, int16_t micKind, uint16_t slot, uint32_t address,
                   uint32_t secondAddress, uint16_t port) override;
  void OnVideoClose(uint32_t userId, uint16_t slot) override;
  void OnPrivateMicCut(uint32_t userId, const char* nickName) override;
  void OnDisconnect(const char* text, int32_t kind) override;
  void OnMessageToMe(uint32_t userId, const char* nickName, int32_t reserved) override;
  void OnColorWord(const char* senderNickName, const char* receiverNickName, const char* text,
                   uint32_t senderId, uint32_t receiverId, uint16_t senderRole,
                   uint16_t senderVipKind, uint16_t receiverRole, uint16_t receiverVipKind,
                   int32_t senderSeal, int32_t receiverSeal) override;
  void OnUserMuted(uint32_t userId, int32_t reserved, uint8_t isMuted) override;
  void OnGiftRecord(uint32_t senderId, uint32_t receiverId, const char* senderNickName,
                    const char* receiverNickName, int32_t giftId, int32_t giftKind, int32_t count,
                    const char* giftName, int32_t extra, int32_t value) override;
  void OnMicViewer(uint32_t userId, const char* nickName, uint16_t vipKind, int16_t second,
                   int16_t kind) override;
  void OnUserSeal(uint32_t userId, int32_t sealId) override;
  void OnShake() override;
  bool QueryTopGift(int32_t giftId) override;
  const char* QueryGiftUnit(int32_t giftId) override;
  void OnCityTitlesReset() override;
  bool IsMessageMasked(int32_t kind) override;

  // The controls, by their names.
  QWidget* pnlTop;
  QLabel* lblRoomName;
  QLabel* lblID;
  QLabel* lbID;
  QLabel* lblNick;
  QLabel* lbName;
  QPushButton* btnRoomOwnerSetting;
  THTMLRoomNote* HTMLRoomNote;
  QWidget* pnlLeft;
  TframeAVShow* frameAV1;
  TframeAVShow* frameAV2;
  TframeAVShow* frameAV3;
  TframeControl* frameUserCtr;
  TframeChatView* frameChatView;
  QWidget* pnlRight;
  QWidget* pnlUserInfo;
  QLabel* imgHead;
  QLabel* lblName;
  TUserListPanel* pnlUserList;
  QPushButton* btnLookMe;
  QWidget* pnlGift;
  TGiftPanel* GiftPanel = nullptr;
  QWidget* pnlHorn;
  THtmlChatView* ChatHorn;
  QWidget* pnlHornBar;
  QPushButton* btnModifyInfo;
  QPushButton* btnAddCards;
  QMenu* popUserList;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TfrmRoom(QWidget* lobby, TfrmLoginHint* hint, std::unique_ptr<IRoomEngineSource> engines,
           const Clock& clock);
  bool CreateRoom();
  void Progress(const QString& text);
  void BuildLayout();
  void TakeControls();
  void BuildSystemMenu();
  void BuildUserMenu();
  void WirePanels();
  void WireGifts();
  std::function<void(int, int, int, const QString&)> GiftSender(bool world);
  void WireUserList();
  void WireChatFrame();
  void WireDecorations();
  void WireVideoPanels();
  void WireVideoPanel(TframeAVShow* panel);
  void LoadRoomSeals();
  void WireSealsAndGifts();
  void WireManagement();
  void MakeRoomNoticeForm();
  // Puts html into the notice form's input and sends it, when the own
  // rights allow; the refusals name the rebroadcast.
  void RebroadcastAsNotice(const QString& html);
  void OpenPrivateWindow(bool isOwn, uint32_t userId, const QString& nickName, uint16_t role,
                         uint16_t vipKind, int16_t micKind, const QString& address, uint16_t port);
  void ClosePrivateWindow(int userId);
  void ForgetOwnVideo();
  void RefreshPersonMicForm();
  QByteArray MediaTicket(uint32_t streamUserId);
  void StopVideoPanel(TframeAVShow* panel);
  void StopUserVideo(int userId);
  void StopAllVideo();
  void RenameUserVideo(int userId, const QString& nickName);
  // Points the click of every item of the menu at handler.
  void BindMenuItems(QMenu* menu, void (TfrmRoom::*handler)(QAction*));
  void SwitchAutoReply(bool on, const QString& text = QString());
  void ShowRoom();
  void PlaceOnScreen();
  bool AttachEngine();
  const TRoomSelfInfo* MyInfo() const;
  const TRoomInfo* RoomInfo() const;
  bool IsOwn(int userId) const;
  void FrameNotice(const QString& text);
  QAction* MenuAction(const char* name, const QString& caption);

  QWidget* FLobby;
  QPointer<TfrmLoginHint> FHint;
  std::unique_ptr<IRoomEngineSource> FEngines;
  const Clock& FClock;
  std::unique_ptr<Ui::TfrmRoom> ui;
  TOnClosed FOnClosed;
  TOnLoginDigestChanged FOnLoginDigestChanged;
  TSealImageOf FSealImageOf;
  TRoomLoginInfo FLoginInfo;
  QStringList FServers;
  uint32_t FRefCount = 0;
  bool FClosing = false;
  bool FShown = false;
  uint32_t FEnteredTick = 0;
  uint32_t FLastSendTick = 0;
  uint32_t FLastShakeTick = 0;
  int FShakeCount = 0;
  uint32_t FShakeStartTick = 0;
  QRect FShakeRect;
  QTimer FReconnect;
  QTimer FShakeTimer;
  QMenu* FSystemMenu = nullptr;
  int FFlashCount = 0;
  QByteArray FGiftUnit;
  QPointer<TfrmGiveCheque> FGiveCheque;
  QPointer<TfrmGiftXianNv> FGiftXianNv;
  QPointer<TfrmGiftAttachMessage> FGiftAttachMessage;
  QPointer<TfrmWorldGiftProp> FWorldGiftProp;
  QPointer<TfrmExchangeMoney> FExchangeForm;
  QPointer<TfrmSimpleGift> FQuickGift;
  std::function<void()> FGroupGiftOpener;
  std::function<void()> FMyGiftOpener;
  std::function<void(int)> FOnCoinsChanged;
  std::array<TframeAVShow*, 3> FVideoPanels{};
  QPointer<TframeAVShow> FMyVideoPanel;
  std::unique_ptr<TPriMicMng> FPriMicMng;
  std::unique_ptr<TPersonMicManage> FPersonMicManage;
  QPointer<TfrmPersonMic> FPersonMicForm;
  TAVWizardMaker FAVWizardMaker;
  QPointer<TAVWizardForm> FAVWizard;
  TExpertSettingsMaker FExpertSettingsMaker;
  QPointer<TfrmExpertSettings> FExpertSettings;
  TPressPoint* FEmotionPoint = nullptr;
  QPointer<TfrmLaba> FLabaForm;
  // Shared: the records are complete only where they are made.
  std::shared_ptr<TReply> FAutoReplies;
  std::shared_ptr<TReply> FShortCutReplies;
  TReplyEditRunner FReplyEditRunner;
  TGiftStatistic FGiftStatistic;
  QPointer<TfrmSeal> FSealForm;
  QPointer<TfrmClearSeal> FClearSealForm;
  int FClearSealTarget = 0;
  QString FClearSealNick;
  QPointer<TfrmMyGift> FMyGiftForm;
  QPointer<TfrmGiveGroupGift> FGroupGift;
  QPointer<TfrmRoomInfo> FRoomInfoForm;
  QPointer<TfrmRoomNotice> FRoomNoticeForm;
  QPointer<TfrmSystemNotice> FSystemNoticeForm;
  QPointer<TfrmUserInfo> FUserInfoForm;
};
