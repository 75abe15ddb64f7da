/*
 * Builds a room window in stages and shows it later. Create runs the constructor and then
 * CreateRoom, which makes the menu, the layout, the helper objects and the engine, and finally
 * connects the panels. The window stays hidden until ShowRoom fills in the user's own data, puts
 * the progress window away and places the room on the screen. User actions arrive through signals
 * and through the event filter on the top panel; engine events arrive because the window is
 * registered as the engine's sink. The controls are reached through plain pointers that
 * TakeControls copies from the form.
 */
#include "room/frmroom.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <QWindow>

#include "app/gdorvane.h"
#include "app/messageboxes.h"
#include "chat/chatedit.h"
#include "chat/framechatview.h"
#include "chat/htmlchatview.h"
#include "chat/htmlroomnote.h"
#include "common/apppath.h"
#include "common/userfont.h"
#include "common/version.h"
#include "media/avwizardform.h"
#include "media/frmpersonmic.h"
#include "media/personmicmanage.h"
#include "media/primicmng.h"
#include "media/userlistpanel.h"
#include "room/frmloginhint.h"
#include "ui_frmroom.h"

namespace {

constexpr int kRightWidth = 250;
constexpr quint32 kHornBackColor = 16248827;
constexpr int kLookMeWidth = 40;

}  // namespace

TfrmRoom* TfrmRoom::Create(QWidget* lobby, TfrmLoginHint* hint,
                           std::unique_ptr<IRoomEngineSource> engines, const Clock& clock) {
  auto* room = new TfrmRoom(lobby, hint, std::move(engines), clock);
  // A failed creation is deleted directly: the window was never shown, so no close event would
  // free it.
  if (!room->CreateRoom()) {
    delete room;
    return nullptr;
  }
  return room;
}

TfrmRoom::TfrmRoom(QWidget* lobby, TfrmLoginHint* hint, std::unique_ptr<IRoomEngineSource> engines,
                   const Clock& clock)
    : QWidget(nullptr, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint),
      FLobby(lobby),
      FHint(hint),
      FEngines(std::move(engines)),
      FClock(clock),
      ui(std::make_unique<Ui::TfrmRoom>()) {
  // The window frees itself on closing, so whoever holds a pointer to it must drop it by then. The
  // timers are only prepared here; neither is started.
  setAttribute(Qt::WA_DeleteOnClose);
  FReconnect.setInterval(ReconnectDefaultMs);
  connect(&FReconnect, &QTimer::timeout, this, &TfrmRoom::tmrReConnectTimer);
  connect(&FShakeTimer, &QTimer::timeout, this, &TfrmRoom::TimerShakeTimer);
}

TfrmRoom::~TfrmRoom() {
  FReconnect.stop();
  FShakeTimer.stop();
  // The private windows are the window's children: they are stopped while
  // they still exist.
  FPriMicMng.reset();
  // The engine is closed after the timers and the private windows have stopped, so neither can
  // still be using it when it goes.
  if (FEngines) FEngines->CloseInstance();
}

void TfrmRoom::Progress(const QString& text) {
  // The hint is a guarded pointer: with none given, or once it is destroyed, progress is silently
  // dropped.
  if (FHint) FHint->SetStatus(text);
}

// The order matters: the layout must exist before frameAV1's size is read, and the engine before
// the panels are wired. A false return leaves a half-built window that Create deletes.
bool TfrmRoom::CreateRoom() {
  Progress(QStringLiteral("正在创建房间..."));
  BuildSystemMenu();
  FClosing = false;
  FLastSendTick = FEnteredTick = FLastShakeTick = 0;
  FShakeRect = QRect();
  FShakeTimer.setInterval(ShakeStepMs);
  Progress(QStringLiteral("正在读取房间资源..."));
  LoadRoomSeals();
  Progress(QStringLiteral("正在初始化房间数据..."));
  BuildLayout();
  FPriMicMng = std::make_unique<TPriMicMng>(frameAV1->size());
  FPersonMicManage = std::make_unique<TPersonMicManage>();
  if (!FEngines || !FEngines->CreateInstance() || !FEngines->Engine()) return false;
  // From here on the engine can call this window's On... methods. The controls they update were
  // already taken over in BuildLayout.
  Engine()->SetSink(this);
  WirePanels();
  return true;
}

void TfrmRoom::BuildSystemMenu() {
  FSystemMenu = new QMenu(this);
  FSystemMenu->setObjectName("systemMenu");
  QAction* video = FSystemMenu->addAction(QStringLiteral("视频设置"));
  video->setObjectName("miVideoSettings");
  video->setData(VideoSettingsCommand);
  FSystemMenu->addSeparator();
  QAction* about = FSystemMenu->addAction(QStringLiteral("关于 Velora科技 (&A)  "));
  about->setData(AboutCommand);
  // One handler serves the whole menu: the number stored in the item's data is the command, so a
  // new item needs its own number and a branch in SystemCommand.
  connect(FSystemMenu, &QMenu::triggered, this,
          [this](QAction* item) { SystemCommand(item->data().toInt()); });
}

void TfrmRoom::SystemCommand(int command) {
  if (command == VideoSettingsCommand) {
    ShowVideoSettings();
    return;
  }
  if (command == AboutCommand) ShowAbout();
}

TAVWizardForm* TfrmRoom::AVWizard() const { return FAVWizard; }

void TfrmRoom::ShowVideoSettings() {
  // The wizard is kept between showings and made again if it has been destroyed. A maker that
  // returns nullptr cancels the command.
  if (!FAVWizard) {
    FAVWizard = FAVWizardMaker ? FAVWizardMaker(this) : new TAVWizardForm(this);
    if (!FAVWizard) return;
  }
  // Modal to the room without blocking its engine's events; each showing
  // starts on the wizard's first page.
  FAVWizard->open();
}

void TfrmRoom::BuildLayout() {
  // The form must be set up before TakeControls, which copies the pointers that the rest of this
  // method uses.
  ui->setupUi(this);
  TakeControls();
  QFont nameFont(QStringLiteral("宋体"));
  nameFont.setPixelSize(14);
  nameFont.setBold(true);
  lblRoomName->setFont(nameFont);
  btnRoomOwnerSetting->hide();
  pnlTop->installEventFilter(this);
  QPalette cream = frameChatView->palette();
  cream.setColor(QPalette::Window, QColor(255, 251, 240));
  frameChatView->setPalette(cream);
  ChatHorn->SetBackColor(kHornBackColor);

  // The user list puts the button in the 40 px its three 70 px tabs leave,
  // in a smaller font where this one is too wide for the caption.
  btnLookMe = new QPushButton(QStringLiteral("我在哪儿"), pnlUserList);
  btnLookMe->setObjectName("btnLookMe");
  QFont small = btnLookMe->font();
  small.setPixelSize(10);
  btnLookMe->setFont(small);
  btnLookMe->setFixedSize(kLookMeWidth, 20);
  // The left edge is 250 - 40 = 210, exactly where the three tabs of 70 end.
  btnLookMe->move(kRightWidth - kLookMeWidth, 1);
  btnLookMe->raise();
  BuildUserMenu();
}

// The copies own nothing: the widgets belong to the window's child tree. A control added to the
// form needs a line here before other code can use its member.
void TfrmRoom::TakeControls() {
  pnlTop = ui->pnlTop;
  lblRoomName = ui->lblRoomName;
  lblID = ui->lblID;
  lbID = ui->lbID;
  lblNick = ui->lblNick;
  lbName = ui->lbName;
  btnRoomOwnerSetting = ui->btnRoomOwnerSetting;
  HTMLRoomNote = ui->HTMLRoomNote;
  pnlLeft = ui->pnlLeft;
  frameAV1 = ui->frameAV1;
  frameAV2 = ui->frameAV2;
  frameAV3 = ui->frameAV3;
  frameUserCtr = ui->frameUserCtr;
  frameChatView = ui->frameChatView;
  pnlRight = ui->pnlRight;
  pnlUserInfo = ui->pnlUserInfo;
  imgHead = ui->imgHead;
  lblName = ui->lblName;
  pnlUserList = ui->pnlUserList;
  pnlGift = ui->pnlGift;
  pnlHorn = ui->pnlHorn;
  ChatHorn = ui->ChatHorn;
  pnlHornBar = ui->pnlHornBar;
  btnModifyInfo = ui->btnModifyInfo;
  btnAddCards = ui->btnAddCards;
}

void TfrmRoom::WirePanels() {
  WireGifts();
  WireVideoPanels();
  WireUserList();
  WireChatFrame();
  WireSealsAndGifts();
  WireManagement();
  WireDecorations();
  const QString noteBack = AppPath() + "Dat/NoteBK.bmp";
  // A missing picture is passed as an empty path, so the note is set up with the colour alone.
  HTMLRoomNote->InitNote(QFileInfo::exists(noteBack) ? noteBack : QString(),
                         QStringLiteral("#FEE9BC"));
  ChatHorn->InitView();
}

void TfrmRoom::WireUserList() {
  // Without the shared data object the list simply gets no pictures; the signals and the menu are
  // still connected.
  if (gDorvane) {
    pnlUserList->SetImageLists(&gDorvane->imgLstUserOrder, &gDorvane->PngSeal,
                               &gDorvane->pngUserList);
  }
  connect(pnlUserList, &TUserListPanel::OnSelectUser, this,
          [this](QTreeWidgetItem*, int id, const QString& nick) {
            frameChatView->SelectChatTarget(id, nick);
          });
  connect(pnlUserList, &TUserListPanel::OnSelectUserToGift, this,
          [this](QTreeWidgetItem*, int id, const QString& nick) { SelectGiftRecipient(id, nick); });
  pnlUserList->SetPopupMenu(popUserList);
  pnlUserList->SetSkinData();
  connect(btnLookMe, &QPushButton::clicked, this, &TfrmRoom::btnLookMeClick);
  connect(btnAddCards, &QPushButton::clicked, this, &TfrmRoom::btnAddCardsClick);
}

void TfrmRoom::WireChatFrame() {
  TframeChatView* frame = frameChatView;
  connect(frame, &TframeChatView::OnChangeFont, this, &TfrmRoom::ChatFontChanged);
  connect(frame, &TframeChatView::OnSendChat, this, &TfrmRoom::frameChatViewSendChat);
  connect(frame->hceChat, &THtmlChatEdit::OnEnterChat, this,
          &TfrmRoom::frameChatViewbtnSendMsgClick);
  // Both chat views get the same link handlers, so a name behaves alike in the public and the
  // private view.
  for (THtmlChatView* view : {frame->hcvPublic, frame->hcvPrivate}) {
    connect(view, &THtmlChatView::OnSelect, this, &TfrmRoom::LinkSelected);
    connect(view, &THtmlChatView::OnSelectToGift, this, &TfrmRoom::SelectGiftRecipient);
    connect(view, &THtmlChatView::OnSelectToChat, this, [this](int id, const QString& nick) {
      // The user's own name is ignored, since it can't be a chat target.
      if (!IsOwn(id)) frameChatView->SelectChatTarget(id, nick);
    });
    connect(view, &THtmlChatView::OnFindinUserList, this,
            [this](int id, const QString&) { pnlUserList->ShowUser(id); });
  }
  // The room's handlers come before the frame's own: they check the own
  // rights first and use the frame's handler only where it does the rest.
  // The quick phrases are bound by the room each time their menu opens.
  frame->SetOwnerHandlers({[this] { frameChatViewbtnSendMsgClick(); },
                           [this] { btnVIPEmotionClick(); }, [this] { btnAutoReplyClick(); },
                           [](QAction*) {}, [this] { btnLabaClick(); }});
  connect(frame->popShortCutReply, &QMenu::aboutToShow, this, &TfrmRoom::popShortCutReplyPopup);
  // Buttons the frame leaves to its room.
  connect(frame->btnBet, &QToolButton::clicked, this, &TfrmRoom::btnBetClick);
  connect(frame->btnFavorites, &QToolButton::clicked, this, &TfrmRoom::btnFavoritesClick);
  connect(frame->btnShakeSomeBody, &QToolButton::clicked, this, &TfrmRoom::btnShakeSomeBodyClick);
}

// Turns the top panel into the title bar of a window that has no ordinary one: double click, drag
// and menu. Handled events return true and don't reach the panel.
bool TfrmRoom::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pnlTop) {
    if (event->type() == QEvent::MouseButtonDblClick) {
      // The exclusive or flips just the maximized bit, so a normal window is maximized, a
      // maximized one restored, and the other state bits stay as they were.
      setWindowState(windowState() ^ Qt::WindowMaximized);
      return true;
    }
    // A maximized or full-screen window must not be dragged, so its presses go on to the base
    // class. The menu is not offered in those states either.
    if (event->type() == QEvent::MouseButtonPress &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        FSystemMenu->popup(mouse->globalPosition().toPoint());
      } else if (windowHandle()) {
        // The window system takes over the drag from here. It needs the native window, hence the
        // check of windowHandle().
        windowHandle()->startSystemMove();
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmRoom::ShowRoom() {
  // When the engine has no record of the user yet, the picture and the name keep what they showed
  // before.
  if (const TRoomSelfInfo* me = MyInfo()) {
    if (gDorvane) {
      const QPixmap face = gDorvane->FaceList.Pixmap(me->Face());
      if (!face.isNull()) imgHead->setPixmap(face);
    }
    lblName->setText(me->NickName());
  }
  frameChatView->hcvPublic->InitView();
  frameChatView->SetChatFont(UserFont().Chat);
  MakeRoomNoticeForm();
  // Hiding the hint also stops its time-out and enables the lobby again, as its hideEvent does
  // both.
  if (FHint) FHint->hide();
  show();
  // Only the first showing places the window; later ones leave it where the user has moved it.
  if (!FShown) PlaceOnScreen();
  FShown = true;
}

void TfrmRoom::PlaceOnScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Placed by the outer frame, so the frame is known: called once shown.
  const QRect area = screen->availableGeometry();
  // This difference is the thickness of the border and title, needed because resize() sets the
  // inner size. With a free area of 1024 x 728 and a frame of 16 x 39, the inner size becomes 1008
  // x 689.
  const QSize frame = frameGeometry().size() - size();
  if (screen->geometry().width() > 1024) {
    move(area.left() + (area.width() - frameGeometry().width()) / 2,
         area.top() + (area.height() - frameGeometry().height()) / 2);
  } else {
    move(area.topLeft());
    resize(area.size() - frame);
  }
}

// Gives nullptr without an engine or while the engine has no record, so callers check the result
// before using it.
const TRoomSelfInfo* TfrmRoom::MyInfo() const { return Engine() ? Engine()->GetMyInfo() : nullptr; }

const TRoomInfo* TfrmRoom::RoomInfo() const { return Engine() ? Engine()->GetRoomInfo() : nullptr; }

// Ids are unsigned in the engine but int in the panels. The cast maps large ones back: -1 is
// compared as 4294967295.
bool TfrmRoom::IsOwn(int userId) const { return static_cast<quint32>(userId) == FLoginInfo.UserID; }

void TfrmRoom::FrameNotice(const QString& text) { frameChatView->ShowSystemMessage(text); }
