/*
 * Builds the lobby window, connects the login dialogue to it and runs its search box, tool
 * buttons, bank windows and closing. The constructor obtains the socket before the login dialogue
 * that uses it, and the destructor ends the dialogue before the socket library is unloaded. Web
 * addresses come by index from the setup; search and directory pages also get the user number and
 * the password digest before OpenLobbyPage loads them. Navigations of the page come back through
 * wbHallBeforeNavigate2, which decides whether the page may go there.
 */
#include "lobby/frmhall.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include "app/browser.h"
#include "app/gdorvane.h"
#include "app/messageboxes.h"
#include "app/shell.h"
#include "app/skin.h"
#include "chat/frmemotion.h"
#include "common/apppath.h"
#include "common/digest.h"
#include "common/log.h"
#include "common/loginstate.h"
#include "common/maskoffset.h"
#include "common/userfont.h"
#include "lobby/frmexitmsg.h"
#include "lobby/frmhidelogon.h"
#include "lobby/frmnetchoose.h"
#include "lobby/frmpersonbank.h"
#include "lobby/navigatedelegate.h"
#include "quillnet/quillnethelper.h"
#include "room/catalogues.h"
#include "room/frmloginhint.h"
#include "room/frmroom.h"
#include "room/frmroomengine.h"
#include "ui_frmhall.h"

namespace {
constexpr int kDirectoryAddress = 10;
constexpr int kRoomSearchAddress = 11;
constexpr int kMaxRoomsClosed = 255;
constexpr char kRoomScheme[] = "room";

// The web addresses the tool buttons open in the system's browser.
struct TToolAddress {
  const char* Button;
  int Address;
};
// Buttons are matched by object name, so a control renamed in the form no longer finds its
// address. The numbers are indexes for TfrmHall::Address, not positions in the tool bar.
constexpr TToolAddress kToolAddresses[] = {
    {"btnHomePage", 0}, {"btnHT", 2}, {"btnExchange", 14}, {"btnAddGoldScore", 4}, {"btnHelp", 15}};

// Skin elements of the tool buttons, left to right.
struct TToolSkin {
  const char* Button;
  const char* Element;
};
// The element numbers do not follow the order on screen: btnNetChoose comes second but wears
// tool6. The names must match the form, as findChild looks the buttons up by them.
constexpr TToolSkin kToolSkins[] = {
    {"btnHomePage", "toolbutton_hall_tool1"},   {"btnNetChoose", "toolbutton_hall_tool6"},
    {"btnHT", "toolbutton_hall_tool2"},         {"btnExchange", "toolbutton_hall_tool3"},
    {"btnPersonBank", "toolbutton_hall_tool7"}, {"btnAddGoldScore", "toolbutton_hall_tool4"},
    {"btnHelp", "toolbutton_hall_tool5"}};

// The lobby page: every navigation asks the lobby first, so room links open
// room windows instead of pages.
class THallPage : public QWebEnginePage {
 public:
  THallPage(QWebEngineProfile* profile, TfrmHall& hall)
      : QWebEnginePage(profile, &hall), FHall(hall) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    return FHall.wbHallBeforeNavigate2(url.toString());
  }

 private:
  TfrmHall& FHall;
};

// Room links never load anything; the handler only has to exist for the
// page to hand their navigations to the lobby.
class TRoomSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    // A request that gets this far is refused at once, so it does not stay pending.
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
  }
};

void InstallRoomSchemeHandler(QWebEngineProfile* profile) {
  // The default profile is shared by the whole program, so the handler may already be there from
  // an earlier lobby. It is a child of the profile and therefore outlives the window that
  // installed it.
  if (profile->urlSchemeHandler(kRoomScheme)) return;
  profile->installUrlSchemeHandler(kRoomScheme, new TRoomSchemeHandler(profile));
}

// The factory used when the setup names none; each room gets an engine source of its own.
TfrmRoom* CreateLibraryRoom(QWidget* lobby, TfrmLoginHint* hint) {
  return TfrmRoom::Create(lobby, hint, std::make_unique<TLibraryEngineSource>());
}
}  // namespace

// The login dialogue is made with the lobby, before the login window
// exists; it reaches the window through this stand-in once it is set.
class TfrmHall::TLoginViewProxy : public ILoginView {
 public:
  // View() reads the lobby's FLoginView at each call, so SetLoginView may come at any time after
  // construction. Until then the texts are empty, reports are dropped and RunUpdate answers false.
  explicit TLoginViewProxy(TfrmHall& hall) : FHall(hall) {}
  QString AccountText() const override { return View() ? View()->AccountText() : QString(); }
  QString PasswordText() const override { return View() ? View()->PasswordText() : QString(); }
  void ShowLoginError(const QString& text) override {
    if (View()) View()->ShowLoginError(text);
  }
  void CompleteLogin(int kind) override {
    if (View()) View()->CompleteLogin(kind);
  }
  // Before the login window exists the lobby itself serves as owner, so a dialog is never left
  // without a parent on that account.
  QWidget* DialogOwner() override { return View() ? View()->DialogOwner() : &FHall; }
  void HideLoginWindow() override {
    if (View()) View()->HideLoginWindow();
  }
  bool RunUpdate() override { return View() && View()->RunUpdate(); }

 private:
  ILoginView* View() const { return FHall.FLoginView; }
  TfrmHall& FHall;
};

// The lobby's own questions: the hidden-entry window and the password box.
class TfrmHall::TDialogPrompts : public IHallPrompts {
 public:
  explicit TDialogPrompts(TfrmHall& hall) : FHall(hall) {}
  bool AskHiddenEntry(bool& keepChoice) override {
    TfrmHideLogon* dialog = FHall.HideLogon();
    const bool hidden = dialog->exec() == QDialog::Accepted;
    // A cancelled dialog never keeps its choice, even if the box for it was ticked.
    keepChoice = hidden && dialog->KeepChoice();
    return hidden;
  }
  std::optional<QString> AskRoomPassword() override {
    QInputDialog box(&FHall);
    box.setWindowTitle(QStringLiteral("请输入房间密码"));
    box.setLabelText(QStringLiteral("密码"));
    box.setTextEchoMode(QLineEdit::Password);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    if (box.exec() != QDialog::Accepted || box.textValue().isEmpty()) return std::nullopt;
    return box.textValue();
  }

 private:
  TfrmHall& FHall;
};

// Everything not set here keeps its default. LoadGiftCatalogues stays empty, so a caller who wants
// the catalogues filled must set it before building the window.
TfrmHall::TSetup TfrmHall::TSetup::ForProgram() {
  TSetup setup;
  setup.Login = TLobbyLogin::TSetup::ForProgram();
  setup.CreateRoom = &CreateLibraryRoom;
  return setup;
}

void TfrmHall::RegisterRoomScheme() {
  QWebEngineUrlScheme scheme(kRoomScheme);
  // With the path syntax, whatever follows "room:" is plain path; the link needs no host part.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  scheme.setFlags(QWebEngineUrlScheme::LocalAccessAllowed);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// The parameter is moved into FSetup, so everything after that, the user lock included, must read
// FSetup. FSetup is declared before FUserLock and is therefore ready when the lock's folder is
// taken from it.
TfrmHall::TfrmHall(TSetup setup)
    : QWidget(nullptr),
      FSetup(std::move(setup)),
      FUi(std::make_unique<Ui::TfrmHall>()),
      FViewProxy(std::make_unique<TLoginViewProxy>(*this)),
      FDialogPrompts(std::make_unique<TDialogPrompts>(*this)),
      FUserLock(FSetup.UserLockFolder) {
  // A setup filled by hand may leave the factory empty; with this default, later code can call it
  // without a check.
  if (!FSetup.CreateRoom) FSetup.CreateRoom = &CreateLibraryRoom;
  FPrompts = FDialogPrompts.get();
  FUi->setupUi(this);
  resize(ClientWidth, ClientHeight);
  SetSkinElement(FUi->pnlTop, QStringLiteral("panel_hall_top"));
  for (const TToolSkin& skin : kToolSkins) {
    SetSkinElement(findChild<QToolButton*>(skin.Button), QString::fromLatin1(skin.Element));
  }
  // Only ShowDeveloperControls brings these back, when the developer settings exist.
  FUi->edtRoomID->hide();
  FUi->btnInRoom->hide();
  FUi->btnDebug->hide();
  FUi->lstNavigate->setUniformItemSizes(true);
  FUi->lstNavigate->setIconSize(QSize(42, 41));

  // The login dialogue takes the socket pointer as it is at its creation, so loading must come
  // first.
  LoadSocket();
  FLogin = std::make_unique<TLobbyLogin>(FSocket, *FViewProxy, *this, FSetup.Login);
  LoadServersOrComplain();
  FDeveloper = TRoomIpSettings::Load(FSetup.Login.AppPath);
  if (FDeveloper.exists) ShowDeveloperControls();
  CreateNavigateManager();
  StartGiftLoader();
  CreateEmotionPicker();
  BuildWebView();
  WireControls();
  move(0, 0);
}

TfrmHall::~TfrmHall() {
  // The rooms go first, while the login dialogue and the socket library they were opened under
  // still exist.
  CloseAllRooms();
  // The navigation manager works on controls of the form and asks this lobby for its address, so
  // it ends before either is taken down.
  FNavigate.reset();
  // Destroying a std::thread that is still joinable would terminate the program. The join also
  // means that closing waits until the catalogues are loaded.
  if (FGiftLoader.joinable()) FGiftLoader.join();
  ReleaseUserLock();
  FLogin.reset();  // closes the session without notice and gives the sink up
  // Unloading comes after the login dialogue has let go of the session, which belongs to this
  // library. A socket given in the setup has no loader and stays with whoever supplied it.
  if (FSocketLoader) FSocketLoader->Unload();
}

void TfrmHall::LoadServersOrComplain() {
  // A failure is reported but does not stop the constructor, so later code must cope with an empty
  // server list, as OpenPersonBank does.
  if (FLogin->LoadServers()) return;
  ShowMessageBox(this, QStringLiteral("安装文件被损坏，请重新下载安装！"), QStringLiteral("错误"),
                 TMsgIcon::Error);
}

void TfrmHall::ShowDeveloperControls() {
  FUi->edtRoomID->setText(FDeveloper.roomID);
  FUi->edtRoomID->show();
  FUi->btnInRoom->show();
  FUi->btnDebug->show();
}

void TfrmHall::LoadSocket() {
  if (FSetup.Socket) {
    FSocket = FSetup.Socket;
    return;
  }
  FSocketLoader = std::make_unique<TQuillnetHelper>();
  // When the library cannot be loaded, FSocket stays null and the window is built all the same.
  if (FSocketLoader->Load()) FSocket = FSocketLoader->Socket();
}

void TfrmHall::CreateNavigateManager() {
  // The view does not take ownership of a delegate; having the list as its parent is what frees
  // it.
  FUi->lstNavigate->setItemDelegate(new TNavigateDelegate(FUi->lstNavigate));
  TNavigateManager::TSetup setup;
  // The address is looked up when the manager asks for it, not now.
  setup.Address = [this] { return Address(kDirectoryAddress); };
  setup.Fetch = FSetup.DirectoryFetch;
  setup.Picture = [](int index) {
    // Without the shared picture store an entry gets an empty pixmap instead of a null access.
    return gDorvane ? gDorvane->imgLstNavigation.Pixmap(index) : QPixmap();
  };
  FNavigate = std::make_unique<TNavigateManager>(FUi->lstNavigate, FUi->lbCount, std::move(setup));
}

void TfrmHall::CreateEmotionPicker() {
  // Made now, so the faces are loaded before the first room asks for them.
  TCatalogues* catalogues = ProgramCatalogues();
  // The lobby may own the picker only if it is the one that creates it. Wrapping an existing one
  // in FEmotionPicker would give it a second owner and delete it twice.
  if (!catalogues || TfrmEmotion::Existing()) return;
  FEmotionPicker.reset(TfrmEmotion::Shared(catalogues->Emotions, AppPath() + "emotions/"));
}

void TfrmHall::StartGiftLoader() {
  // An empty function would throw on the new thread, where nothing catches it, and end the
  // program.
  if (!FSetup.LoadGiftCatalogues) return;
  // Joined at destruction: the catalogues it fills die with the program.
  FGiftLoader = std::thread(FSetup.LoadGiftCatalogues);
}

void TfrmHall::BuildWebView() {
  // Without a page FWebView stays null, which OpenLobbyPage checks before loading.
  if (!FSetup.WebPage) return;
  FWebView = new QWebEngineView(FUi->pnlclient);
  FWebView->setObjectName("wbHall");
  FWebView->setContextMenuPolicy(Qt::NoContextMenu);
  QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
  // The handler must be in the profile before the page meets its first room link.
  InstallRoomSchemeHandler(profile);
  FWebView->setPage(new THallPage(profile, *this));
  connect(FWebView, &QWebEngineView::loadFinished, this, [](bool ok) {
    DebugLog(QStringLiteral("lobby page loaded: %1").arg(ok ? "ok" : "failed"));
  });
  FUi->pnlclient->layout()->addWidget(FWebView);
}

void TfrmHall::WireControls() {
  connect(FUi->btnSearch, &QPushButton::clicked, this, &TfrmHall::btnSearchClick);
  connect(FUi->btnInRoom, &QPushButton::clicked, this, &TfrmHall::btnInRoomClick);
  connect(FUi->lstNavigate, &QListWidget::itemClicked, this, &TfrmHall::lstNavigateClick);
  // Every tool button on the top panel is connected, listed in the tables or not; ToolButtonClick
  // sorts them out and ignores those it does not know.
  for (QToolButton* button : FUi->pnlTop->findChildren<QToolButton*>()) {
    connect(button, &QToolButton::clicked, this, [this, button] { ToolButtonClick(button); });
  }
  // Focus changes and the Return key are caught in eventFilter, before the box itself handles
  // them.
  FUi->edtSearch->installEventFilter(this);
}

void TfrmHall::SetPrompts(IHallPrompts* prompts) {
  // Null puts the lobby's own dialogs back, so FPrompts always points at something.
  FPrompts = prompts ? prompts : FDialogPrompts.get();
}

void TfrmHall::BeginLogin(int16_t loginWanted) { FLogin->BeginLogin(loginWanted); }

bool TfrmHall::TakeUserLock(const QString& account) { return FUserLock.Take(Address(0), account); }

void TfrmHall::ReleaseUserLock() { FUserLock.Release(); }

// Gives an empty string when the setup has no address source; callers get no other sign of it.
QString TfrmHall::Address(int index) const {
  return FSetup.Login.WebAddress ? FSetup.Login.WebAddress(index) : QString();
}

QString TfrmHall::LoginDigest() const {
  // After a change the login window still holds the old password, so the digest reported since
  // then takes precedence over hashing that text.
  return FChangedDigest.isEmpty() ? PasswordDigest(FViewProxy->PasswordText()) : FChangedDigest;
}

void TfrmHall::LoginDigestChanged(const QString& digest) {
  // Stored before the open rooms are told, so LoginDigest already gives the new value while they
  // take it over.
  FChangedDigest = digest;
  for (const QPointer<TfrmRoom>& room : FRooms) {
    // The list holds guarded pointers; one whose room has been destroyed reads as null and is
    // skipped.
    if (room) room->ReplaceLoginDigest(digest);
  }
}

// Showing, activation and the search box.

void TfrmHall::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events also come when the window reappears after being hidden, but the directory, the
  // login hint and the search hint are to be started once.
  if (FShownOnce) return;
  FShownOnce = true;
  // Takes the title as it is at the first showing, so a caption meant for the application name
  // must be set before then.
  QGuiApplication::setApplicationDisplayName(windowTitle());
  FNavigate->Start();
  if (!FLoginHint) FLoginHint = new TfrmLoginHint(this);
  ShowSearchHint();
}

void TfrmHall::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // An active window of normal size is maximized again, while a minimized one is left alone. The
  // new state raises a WindowStateChange, not an ActivationChange, so this does not call itself in
  // a loop.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) {
    setWindowState(windowState() | Qt::WindowMaximized);
  }
}

QString TfrmHall::SearchHint() { return QStringLiteral("房间号 / 名称"); }

void TfrmHall::ShowSearchHint() {
  // The hint is real text in the box. Only this flag tells it from something the user typed, so it
  // must change together with the text and the colour.
  FSearchShowsHint = true;
  QPalette palette = FUi->edtSearch->palette();
  palette.setColor(QPalette::Text, ColorFromTColor(SearchHintColor));
  FUi->edtSearch->setPalette(palette);
  FUi->edtSearch->setText(SearchHint());
}

void TfrmHall::HideSearchHint() {
  // Black and an empty box go together: typed text must not appear in the hint's colour.
  FSearchShowsHint = false;
  QPalette palette = FUi->edtSearch->palette();
  palette.setColor(QPalette::Text, Qt::black);
  FUi->edtSearch->setPalette(palette);
  FUi->edtSearch->clear();
}

bool TfrmHall::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FUi->edtSearch) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn:
      // Only the hint is cleared; text typed earlier survives when the box gets the focus again.
      if (FSearchShowsHint) HideSearchHint();
      break;
    case QEvent::FocusOut:
      // A box left empty gets its hint back, which also sets the flag that keeps btnSearchClick
      // from searching for it.
      if (FUi->edtSearch->text().isEmpty()) ShowSearchHint();
      break;
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        btnSearchClick();
        return true;  // the key goes no further
      }
      break;
    }
    default:
      break;
  }
  // Every other event goes on to the box, including the focus changes handled above, which it
  // needs for its cursor.
  return QWidget::eventFilter(watched, event);
}

void TfrmHall::btnSearchClick() {
  const QString typed = FUi->edtSearch->text();
  // The hint counts as no input, so a click on the button with an untouched box does nothing.
  if (FSearchShowsHint || typed.isEmpty()) return;
  // The typed text goes into the query percent-encoded: a "&" or "#" in it
  // must not add parameters of its own.
  const QString text = QString::fromLatin1(QUrl::toPercentEncoding(typed));
  // The values are passed in the order text, user number, digest, and the address pattern must
  // expect them so. A search for "a&b" goes in as "a%26b".
  OpenLobbyPage(FillAddressPattern(Address(kRoomSearchAddress),
                                   {text, QString::number(FLogin->UserNumber()), LoginDigest()}));
}

// Joins the login to an address that may already have a query. For user 7 and digest D, "page?x=1"
// becomes "page?x=1&UserID=7&UserPass=D" and "page" becomes "page?UserID=7&UserPass=D".
QString DirectoryPageAddress(const QString& pageAddress, int32_t userNumber,
                             const QString& digest) {
  const QString query = pageAddress.contains(QLatin1Char('?'))
                            ? QStringLiteral("&UserID=%s&UserPass=%s")
                            : QStringLiteral("?UserID=%s&UserPass=%s");
  return FillAddressPattern(pageAddress + query, {QString::number(userNumber), digest});
}

void TfrmHall::lstNavigateClick(QListWidgetItem* item) {
  if (!item) return;
  const QString page = item->data(Qt::UserRole).toString();
  // An entry that carries no address under UserRole is not a link, and clicking it leaves the page
  // as it is.
  if (page.isEmpty()) return;
  OpenLobbyPage(DirectoryPageAddress(page, FLogin->UserNumber(), LoginDigest()));
}

// Tool buttons.

void TfrmHall::ToolButtonClick(QToolButton* button) {
  if (!button) return;
  // Buttons with a web address are done here and return; only those that open a window of the
  // program go on below.
  for (const TToolAddress& tool : kToolAddresses) {
    if (button->objectName() == QLatin1String(tool.Button)) {
      OpenInBrowser(Address(tool.Address));
      return;
    }
  }
  if (button == FUi->btnNetChoose) {
    // Made at the first click and kept for later ones; as a child of the lobby it is freed with
    // it.
    if (!FNetChoose) FNetChoose = new TfrmNetChoose(this, FSetup.NetTypeStore);
    FNetChoose->exec();
  }
  if (button == FUi->btnPersonBank) OpenPersonBank();
}

TfrmPersonBank* TfrmHall::OpenPersonBank() {
  // Each call makes a new window. With no BankSocket in the setup it gets null, which leaves it to
  // load the socket library itself.
  auto* bank = new TfrmPersonBank(this, FSetup.BankSocket ? FSetup.BankSocket() : nullptr);
  // Coins reported by the bank window also update the lobby's label, which would otherwise keep
  // the figure from the login.
  bank->SetOnCoins(
      [this](int32_t carried) { FUi->lbGoldScore->setText(QString::number(carried)); });
  bank->show();
  const QStringList& servers = FLogin->Servers();
  // SetServer has to precede the refresh, which connects to whatever server is set. The bank is
  // reached at the first listed server, or with an empty host when the list is empty.
  bank->SetServer(FLogin->UserNumber(), servers.isEmpty() ? QString() : servers.first(),
                  FLogin->ServerPort());
  bank->btnRefreshClick();
  return bank;
}

// ILobbyLoginHost.

void TfrmHall::OpenLobbyPage(const QString& address) {
  FPageAddress = address;
  if (FWebView) FWebView->load(QUrl(address));
}

void TfrmHall::SetLobbyCaption(const QString& caption) { setWindowTitle(caption); }

void TfrmHall::SetNetKind(int16_t netKind) {
  // The kind is kept twice, in this window and in the program-wide value. The leading "::" below
  // is needed because the member NetKind() hides the free function of that name.
  FNetKind = netKind;
  ::NetKind() = netKind;
}

void TfrmHall::UseAccountSettings(const QString& configFile) {
  UserFont().Load(configFile);
  // LoadSwitches takes no file name, so the account's file must be set before it is called.
  MaskOffSet().SetFileName(configFile);
  MaskOffSet().LoadSwitches();
}

void TfrmHall::ShowProfile(const TLobbyProfile& profile) {
  FUi->lbName->setText(profile.NameLabel);
  FUi->lbLevel->setText(profile.LevelLabel);
  FUi->lbGoldScore->setText(QString::number(profile.Coins));
  FUi->lbGiftScore->setText(QString::number(profile.Points));
  // A face number outside the list, or a missing picture store, leaves the present head picture in
  // place. With 10 faces, 0 to 9 are valid.
  if (gDorvane && profile.Face >= 0 && profile.Face < gDorvane->FaceList.Count()) {
    FUi->imgHead->setPixmap(gDorvane->FaceList.Pixmap(profile.Face));
  }
}

void TfrmHall::CloseLobby() {
  // Must be set before close(), which runs closeEvent at once and reads the flag through
  // AskToClose. It is not reset here, so later closes ask nothing either.
  FClosingWithoutQuestion = true;
  close();
}

// Closing.

TfrmExitMsg* TfrmHall::ExitMsg() {
  // Made on first use and then reused; the lobby is its parent and frees it.
  if (!FExitMsg) FExitMsg = new TfrmExitMsg(this);
  return FExitMsg;
}

TfrmHideLogon* TfrmHall::HideLogon() {
  if (!FHideLogon) FHideLogon = new TfrmHideLogon(this);
  return FHideLogon;
}

bool TfrmHall::AskToClose() {
  // Before a login there is no account to change, so the window closes without asking.
  if (FClosingWithoutQuestion || !FLogin->LoggedIn()) return true;
  switch (ExitMsg()->exec()) {
    case TfrmExitMsg::ResultExit:
      return true;
    case TfrmExitMsg::ResultChangeAccount:
      // The new copy gets no arguments; returning true then lets this one close.
      Shell().StartProgram(QCoreApplication::applicationFilePath(), {});
      return true;
    default:
      // Dismissing the dialog without choosing a button means staying in the lobby.
      return false;
  }
}

void TfrmHall::closeEvent(QCloseEvent* event) {
  // The question comes before any room is closed, so a user who decides to stay keeps all of them.
  if (!AskToClose()) {
    event->ignore();
    return;
  }
  CloseAllRooms();
  event->accept();
}

void TfrmHall::CloseAllRooms() {
  // Rooms() returns a list of its own, so the loop is not disturbed if closing a room changes
  // FRooms.
  QList<TfrmRoom*> rooms = Rooms();
  if (rooms.size() > kMaxRoomsClosed) rooms = rooms.mid(0, kMaxRoomsClosed);
  for (TfrmRoom* room : rooms) room->close();
}

// The controls.

QWidget* TfrmHall::pnlTop() const { return FUi->pnlTop; }
// The accessors hand out the form's own controls: callers must not delete them, and the pointers
// are good only as long as the lobby lives.
QLabel* TfrmHall::imgHead() const { return FUi->imgHead; }
QLabel* TfrmHall::lbName() const { return FUi->lbName; }
QLabel* TfrmHall::lbLevel() const { return FUi->lbLevel; }
QLabel* TfrmHall::lbGoldScore() const { return FUi->lbGoldScore; }
QLabel* TfrmHall::lbGiftScore() const { return FUi->lbGiftScore; }
QLabel* TfrmHall::lbCount() const { return FUi->lbCount; }
QPushButton* TfrmHall::btnVIP() const { return FUi->btnVIP; }
QToolButton* TfrmHall::btnHomePage() const { return FUi->btnHomePage; }
QToolButton* TfrmHall::btnNetChoose() const { return FUi->btnNetChoose; }
QToolButton* TfrmHall::btnHT() const { return FUi->btnHT; }
QToolButton* TfrmHall::btnExchange() const { return FUi->btnExchange; }
QToolButton* TfrmHall::btnPersonBank() const { return FUi->btnPersonBank; }
QToolButton* TfrmHall::btnAddGoldScore() const { return FUi->btnAddGoldScore; }
QToolButton* TfrmHall::btnHelp() const { return FUi->btnHelp; }
QWidget* TfrmHall::pnlLeft() const { return FUi->pnlLeft; }
QListWidget* TfrmHall::lstNavigate() const { return FUi->lstNavigate; }
QLineEdit* TfrmHall::edtSearch() const { return FUi->edtSearch; }
QPushButton* TfrmHall::btnSearch() const { return FUi->btnSearch; }
QWidget* TfrmHall::pnlclient() const { return FUi->pnlclient; }
QLineEdit* TfrmHall::edtRoomID() const { return FUi->edtRoomID; }
QPushButton* TfrmHall::btnInRoom() const { return FUi->btnInRoom; }
QPushButton* TfrmHall::btnDebug() const { return FUi->btnDebug; }
