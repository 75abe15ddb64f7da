#pragma once
// TfrmHall: the lobby, the program's main window. It owns the lobby session
// and its login dialogue, shows the user's profile and the service's lobby
// page, and opens room windows from the page's "room:" links after the
// room limit, the hidden-entry question and the room password.
//   frmhall.cpp       creation, login host, search, tool buttons, closing
//   frmhallrooms.cpp  room links and room windows

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "lobby/frmlogin.h"
#include "lobby/lobbylogin.h"
#include "lobby/navigatemanager.h"
#include "lobby/roomipsettings.h"
#include "lobby/roomlink.h"
#include "lobby/userlock.h"

namespace Ui {
class TfrmHall;
}
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSettings;
class QToolButton;
class QWebEngineView;
class TQuillnetHelper;
class TfrmExitMsg;
class TfrmHideLogon;
class TfrmNetChoose;
class TfrmPersonBank;
class TfrmLoginHint;
class TfrmRoom;
class TGiftStatistic;
class TfrmEmotion;

// The questions the lobby asks before it opens a room. The program asks
// with its dialogs; a test answers for the user.
class IHallPrompts {
 public:
  virtual ~IHallPrompts() = default;
  // Whether to enter hidden; KeepChoice: do not ask again in this run.
  virtual bool AskHiddenEntry(bool& keepChoice) = 0;
  // The room password; nothing when the user cancelled or typed nothing.
  virtual std::optional<QString> AskRoomPassword() = 0;
};

class TfrmHall : public QWidget, public ILobbyLoginHost, public ILoginHost {
  Q_OBJECT

 public:
  // Makes a room window for the lobby; nullptr when none could be made.
  using TRoomFactory = std::function<TfrmRoom*(QWidget* lobby, TfrmLoginHint* hint)>;

  static constexpr int ClientWidth = 997;
  static constexpr int ClientHeight = 632;
  static constexpr int ReconnectPerServerMs = 8000;
  static constexpr uint16_t DeveloperRoomPort = 58105;

  struct TSetup {
    TLobbyLogin::TSetup Login;
    // The lobby session; when null the window loads the socket library.
    IQuillnet* Socket = nullptr;
    // Room windows with the engine library when not set.
    TRoomFactory CreateRoom;
    // Fills the gift catalogues; runs once on a thread of its own.
    std::function<void()> LoadGiftCatalogues;
    // Shows the lobby page in a browser; off where no browser engine may
    // start (the page's address is still kept).
    bool WebPage = true;
    // Where the network choice is kept; nullptr: the system's store.
    QSettings* NetTypeStore = nullptr;
    // Where the per-user lock files live; empty: the user's runtime folder.
    QString UserLockFolder;
    // The session of each new bank window; empty: each loads the socket
    // library itself.
    std::function<IQuillnet*()> BankSocket;
    // How the room directory is fetched; empty: over HTTP.
    TThrdHTTP::TFetch DirectoryFetch;

    // The program's own: its folder, the socket library, the engine library.
    static TSetup ForProgram();
  };

  // Room links reach the page only when their scheme is known to the
  // browser engine before the application object exists.
  static void RegisterRoomScheme();

  explicit TfrmHall(TSetup setup);
  ~TfrmHall() override;

  // The login window, once it exists: the login dialogue reports to it and
  // the lobby reads its password for the web pages and the rooms.
  void SetLoginView(ILoginView* view) { FLoginView = view; }
  // ILoginHost: the login window's login button and the per-user lock.
  void BeginLogin(int16_t loginWanted) override;
  bool TakeUserLock(const QString& account) override;
  void ReleaseUserLock() override;
  const TLobbyLogin& Login() const { return *FLogin; }
  // The prompts in use (the dialogs unless a test installs its own; not owned).
  void SetPrompts(IHallPrompts* prompts);

  // Every navigation of the lobby page passes here; false when the lobby
  // took it (a room link), so the page must not go there.
  bool wbHallBeforeNavigate2(const QString& address);
  void OpenRoom(int64_t roomID, uint16_t port);
  void btnInRoomClick();
  void btnSearchClick();
  void lstNavigateClick(QListWidgetItem* item);
  void ToolButtonClick(QToolButton* button);
  // Opens a new bank window, connected and asking for the balances.
  TfrmPersonBank* OpenPersonBank();

  // The room windows open now (closing ones left out).
  QList<TfrmRoom*> Rooms() const;
  TfrmRoom* RoomOf(int64_t roomID) const;
  // A closed room's gifts of the visit, in a "我的礼物" window of the lobby
  // that frees itself on close; nothing when there were none.
  void ShowRoomGifts(TGiftStatistic& statistic);
  TfrmLoginHint* LoginHint() const { return FLoginHint; }
  TfrmExitMsg* ExitMsg();
  TfrmHideLogon* HideLogon();
  TfrmNetChoose* NetChoose() const { return FNetChoose; }
  const TRoomIpSettings& DeveloperSettings() const { return FDeveloper; }
  TNavigateManager* NavigateManager() const { return FNavigate.get(); }
  bool HiddenChoiceKept() const { return FKeepHiddenChoice; }
  // The user's network kind from the login result.
  int16_t NetKind() const { return FNetKind; }

  // ILobbyLoginHost.
  void OpenLobbyPage(const QString& address) override;
  void SetLobbyCaption(const QString& caption) override;
  void SetNetKind(int16_t netKind) override;
  void UseAccountSettings(const QString& configFile) override;
  void ShowProfile(const TLobbyProfile& profile) override;
  void CloseLobby() override;

  // The controls, by their names.
  QWidget* pnlTop() const;
  QLabel* imgHead() const;
  QLabel* lbName() const;
  QLabel* lbLevel() const;
  QLabel* lbGoldScore() const;
  QLabel* lbGiftScore() const;
  QLabel* lbCount() const;
  QPushButton* btnVIP() const;
  QToolButton* btnHomePage() const;
  QToolButton* btnNetChoose() const;
  QToolButton* btnHT() const;
  QToolButton* btnExchange() const;
  QToolButton* btnPersonBank() const;
  QToolButton* btnAddGoldScore() const;
  QToolButton* btnHelp() const;
  QWidget* pnlLeft() const;
  QListWidget* lstNavigate() const;
  QLineEdit* edtSearch() const;
  QPushButton* btnSearch() const;
  QWidget* pnlclient() const;
  QWebEngineView* wbHall() const { return FWebView; }
  // The address the lobby page was last sent to.
  const QString& PageAddress() const { return FPageAddress; }
  QLineEdit* edtRoomID() const;
  QPushButton* btnInRoom() const;
  QPushButton* btnDebug() const;

  // The search box's grey hint and its colour.
  static QString SearchHint();
  static constexpr unsigned SearchHintColor = 0x999999;
  bool SearchShowsHint() const { return FSearchShowsHint; }

  // A password changed in a room's personal settings: the open rooms, the
  // rooms opened later, the bank and the pages prove the new one.
  void LoginDigestChanged(const QString& digest);
  QString LoginDigest() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TLoginViewProxy;
  class TDialogPrompts;

  void LoadServersOrComplain();
  void ShowDeveloperControls();
  void LoadSocket();
  void BuildWebView();
  void WireControls();
  void StartGiftLoader();
  void CreateEmotionPicker();
  void CreateNavigateManager();
  void ShowSearchHint();
  void HideSearchHint();
  bool HandleRoomLink(const TRoomLink& link);
  bool RoomLimitAllows() const;
  void ComplainAboutRoomLimit();
  bool DecideHiddenEntry(const TRoomLink& link, bool& hidden);
  void StartRoom(TfrmRoom* room, int64_t roomID, uint16_t port);
  void RoomClosed(TfrmRoom* room);
  void WatchRoom(TfrmRoom* room);
  bool AskToClose();
  void CloseAllRooms();
  QString Address(int index) const;

  TSetup FSetup;
  std::unique_ptr<Ui::TfrmHall> FUi;
  std::unique_ptr<TLoginViewProxy> FViewProxy;
  ILoginView* FLoginView = nullptr;
  std::unique_ptr<TQuillnetHelper> FSocketLoader;
  IQuillnet* FSocket = nullptr;
  std::unique_ptr<TLobbyLogin> FLogin;
  std::unique_ptr<TDialogPrompts> FDialogPrompts;
  IHallPrompts* FPrompts = nullptr;
  QWebEngineView* FWebView = nullptr;
  TfrmLoginHint* FLoginHint = nullptr;
  TfrmExitMsg* FExitMsg = nullptr;
  TfrmNetChoose* FNetChoose = nullptr;
  TUserLock FUserLock;
  TfrmHideLogon* FHideLogon = nullptr;
  QList<QPointer<TfrmRoom>> FRooms;
  TRoomIpSettings FDeveloper;
  std::thread FGiftLoader;
  // The program's one emotion picker, when the lobby made it.
  std::unique_ptr<TfrmEmotion> FEmotionPicker;
  std::unique_ptr<TNavigateManager> FNavigate;

  int16_t FNetKind = 0;
  bool FHidden = false;
  bool FKeepHiddenChoice = false;
  QString FRoomPassword;
  // Set when the password was changed since the login; the login's own
  // digest holds while it is empty.
  QString FChangedDigest;
  QString FPageAddress;
  bool FSearchShowsHint = false;
  bool FShownOnce = false;
  bool FClosingWithoutQuestion = false;
};

// The address a directory entry opens: its page with the user number and
// the password digest in its query.
QString DirectoryPageAddress(const QString& pageAddress, int32_t userNumber, const QString& digest);
