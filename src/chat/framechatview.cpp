/*
 * Runs the chat area of a room: the public and private views, the choice of the chat partner, the
 * input and a toolbar that adapts to its width. A message goes from the input through SendChat,
 * which shows an echo in the private view and emits OnSendChat for whoever is connected. Several
 * buttons first ask for a handler in FOwner and fall back to the frame's own method. FTargetIDs
 * and the entries of cbbNickNameTo run in parallel, so each insertion or removal has to be made in
 * both at the same position.
 */
#include "chat/framechatview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <iterator>

#include "app/maskoffsetmenu.h"
#include "chat/chatedit.h"
#include "chat/chatlines.h"
#include "chat/framefont.h"
#include "chat/htmlchatview.h"
#include "chat/rollingtippanel.h"
#include "common/chatlimits.h"
#include "common/maskoffset.h"
#include "ui_framechatview.h"

namespace {

const QString kEveryone = QStringLiteral("大家");
const QString kEveryoneID = QStringLiteral("0");
const QColor kCream(0xFF, 0xFB, 0xF0);
const char* const kTag = "Tag";
constexpr int kPrivateHeight = 80;

void PopUp(QMenu* menu) { menu->popup(QCursor::pos()); }

// The width a layout gives a control when there is room enough.
int PreferredWidth(const QWidget* control) {
  // The size hint held within the control's minimum and maximum width.
  return qBound(control->minimumWidth(), control->sizeHint().width(), control->maximumWidth());
}

}  // namespace

TframeChatView::TframeChatView(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TframeChatView>()) {
  ui->setupUi(this);
  // Has to follow setupUi, which creates the controls, and precede everything below that uses the
  // member pointers.
  TakeControls();
  QFont frameFont(QStringLiteral("宋体"));
  frameFont.setPixelSize(12);
  setFont(frameFont);
  QPalette cream = palette();
  cream.setColor(QPalette::Window, kCream);
  setPalette(cream);

  // Extra height goes to the first pane; the second keeps its height when the frame grows.
  bsSkinSplitter1->setStretchFactor(0, 1);
  bsSkinSplitter1->setStretchFactor(1, 0);
  bsSkinSplitter1->setSizes({height(), kPrivateHeight});
  hceChat->SetMaxLength(kChatMaxLength);
  // Must be set at the start: a missing property reads as 0, which AutoReplyActive takes as "on".
  btnAutoReply->setProperty(kTag, 1);
  // The menus and their actions must exist before ConnectHandlers connects them.
  BuildMenus();
  BuildToolMore();
  ConnectHandlers();

  FTargetID = 0;
  FTargetNick = kEveryone;
  // Position 0 is everyone in this list and in the combo box; RemoveChatTarget relies on it when
  // it falls back to index 0.
  FTargetIDs = QStringList{kEveryoneID};
  hcvPrivate->InitView();
  cbbNickNameTo->clear();
  cbbNickNameTo->addItem(kEveryone);
  cbbNickNameTo->setCurrentIndex(0);
  FAutoReplyOn = false;
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
TframeChatView::~TframeChatView() = default;

void TframeChatView::TakeControls() {
  pnlTop = ui->pnlTop;
  pnlCTop = ui->pnlCTop;
  hcvPublic = ui->hcvPublic;
  RollingTipPanel = ui->RollingTipPanel;
  bsSkinSplitter1 = ui->bsSkinSplitter1;
  pnlCBottom = ui->pnlCBottom;
  hcvPrivate = ui->hcvPrivate;
  pnlFont = ui->pnlFont;
  frmFont = ui->frmFont;
  pnlBottom = ui->pnlBottom;
  bsknpnlToolBar = ui->bsknpnlToolBar;
  cbbNickNameTo = ui->cbbNickNameTo;
  ckStealthily = ui->ckStealthily;
  btnSelectFont = ui->btnSelectFont;
  btnSelectEmotion = ui->btnSelectEmotion;
  btnVIPEmotion = ui->btnVIPEmotion;
  btnLaba = ui->btnLaba;
  btnRoomNotice = ui->btnRoomNotice;
  btnMaskOffSet = ui->btnMaskOffSet;
  btnClearScreen = ui->btnClearScreen;
  btnShakeSomeBody = ui->btnShakeSomeBody;
  btnBet = ui->btnBet;
  btnFavorites = ui->btnFavorites;
  ckScroll = ui->ckScroll;
  btnAutoReply = ui->btnAutoReply;
  hceChat = ui->hceChat;
  pnlSend = ui->pnlSend;
  btnSendMsg = ui->btnSendMsg;
}

void TframeChatView::BuildToolMore() {
  // Remembered because FitToolBar may set the spacing to 0 and needs the designed value to return
  // to.
  FToolBarSpacing = ui->layToolBar->spacing();
  btnToolMore = new QToolButton(bsknpnlToolBar);
  btnToolMore->setObjectName(QStringLiteral("btnToolMore"));
  btnToolMore->setText(QStringLiteral("»"));
  btnToolMore->setToolTip(QStringLiteral("更多"));
  btnToolMore->setAutoRaise(true);
  btnToolMore->hide();
  ui->layToolBar->insertWidget(ui->layToolBar->indexOf(btnFavorites) + 1, btnToolMore);
  // The skin pads every tool button for a roomy toolbar; one glyph needs
  // less, and a room's centre column is narrower than this frame's design.
  const QString compact = QStringLiteral("QToolButton { padding: 2px 0px; }");
  for (QToolButton* tool : ToolButtons()) tool->setStyleSheet(compact);
  btnToolMore->setStyleSheet(compact);
  popToolMore = NewMenu("popToolMore");
  // Filled at each opening, since the set of hidden tools changes with the width.
  connect(popToolMore, &QMenu::aboutToShow, this, &TframeChatView::FillToolMore);
  connect(btnToolMore, &QToolButton::clicked, this, [this] {
    popToolMore->popup(btnToolMore->mapToGlobal(QPoint(0, btnToolMore->height())));
  });
  // Installed after btnToolMore exists, because the filter leads to FitToolBar, which uses that
  // button.
  bsknpnlToolBar->installEventFilter(this);
}

// The order is also the priority: FitToolBar hides from the end, so the first tools stay visible
// longest.
QList<QToolButton*> TframeChatView::ToolButtons() const {
  return {btnSelectFont, btnSelectEmotion, btnVIPEmotion,    btnLaba, btnRoomNotice,
          btnMaskOffSet, btnClearScreen,   btnShakeSomeBody, btnBet,  btnFavorites};
}

void TframeChatView::FillToolMore() {
  popToolMore->clear();
  for (QToolButton* tool : ToolButtons()) {
    // isHidden tells whether the tool itself was hidden; isVisible would also be false while the
    // whole frame is not shown.
    if (!tool->isHidden()) continue;
    QAction* item = popToolMore->addAction(tool->icon(), tool->toolTip());
    item->setEnabled(tool->isEnabled());
    // The entry clicks the hidden tool, so the handler connected to that tool runs without a
    // second connection.
    connect(item, &QAction::triggered, tool, &QToolButton::click);
  }
}

// Fits the toolbar in two steps: first the gaps go, then tools are hidden from the end and offered
// under btnToolMore. Say the five kept controls take 300 pixels, each of the ten tools 24,
// btnToolMore 16 and the gap 4. All need 300 + 240 + 15 * 4 = 600. With room for 580 the gaps are
// dropped and 540 fits. With room for 500, seven tools remain: 300 + 168 + 16 = 484, while eight
// would need 508.
void TframeChatView::FitToolBar() {
  // Changing the layout below can bring events back here through eventFilter; the flag stops such
  // a nested call.
  if (FFittingToolBar) return;
  FFittingToolBar = true;
  QHBoxLayout* bar = ui->layToolBar;
  const QMargins margins = bar->contentsMargins();
  const int room = bsknpnlToolBar->width() - margins.left() - margins.right();
  const QList<QToolButton*> tools = ToolButtons();
  const QWidget* const kept[] = {ui->lblTo, cbbNickNameTo, ckStealthily, ckScroll, btnAutoReply};
  int keptWidth = 0;
  for (const QWidget* control : kept) keptWidth += PreferredWidth(control);
  const auto needed = [&](qsizetype shown, int spacing) {
    int width = keptWidth;
    qsizetype items = std::size(kept) + shown;
    for (qsizetype i = 0; i < shown; ++i) width += PreferredWidth(tools[i]);
    // As soon as one tool is hidden, btnToolMore needs its own width and gap.
    if (shown < tools.size()) {
      width += PreferredWidth(btnToolMore);
      ++items;
    }
    // One gap between neighbours and one beside the stretch.
    return width + spacing * static_cast<int>(items);
  };
  int spacing = FToolBarSpacing;
  qsizetype shown = tools.size();
  if (needed(shown, spacing) > room) {
    spacing = 0;
    while (shown > 0 && needed(shown, spacing) > room) --shown;
  }
  // Spacing and visibility are touched just when they differ. Setting them each time could request
  // a new layout, and with it another call, without end.
  if (bar->spacing() != spacing) bar->setSpacing(spacing);
  for (qsizetype i = 0; i < tools.size(); ++i) {
    const bool hide = i >= shown;
    if (tools[i]->isHidden() != hide) tools[i]->setHidden(hide);
  }
  const bool hideMore = shown == tools.size();
  if (btnToolMore->isHidden() != hideMore) btnToolMore->setHidden(hideMore);
  FFittingToolBar = false;
}

// LayoutRequest is included because the contents can change their size while the toolbar keeps its
// own. The event is passed on, so the toolbar still handles it.
bool TframeChatView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == bsknpnlToolBar) {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::LayoutRequest:
      case QEvent::Show:
        FitToolBar();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The frame is the menu's parent and deletes it.
QMenu* TframeChatView::NewMenu(const char* name) {
  auto* menu = new QMenu(this);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

void TframeChatView::BuildMenus() {
  const auto item = [](QMenu* menu, const QString& caption, const char* name) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  popClear = NewMenu("popClear");
  N1 = item(popClear, QStringLiteral("清除公聊信息"), "N1");
  N2 = item(popClear, QStringLiteral("清除私聊信息"), "N2");
  N3 = item(popClear, QStringLiteral("禁止公屏滚动"), "N3");
  N5 = item(popClear, QStringLiteral("禁止私屏滚动"), "N5");
  N3->setCheckable(true);
  N5->setCheckable(true);

  popShortCutReply = NewMenu("popShortCutReply");
  popAutoReply = NewMenu("popAutoReply");
  popColorWord = NewMenu("popColorWord");
  // Stays empty here; btnMaskOffSetClick fills it before each opening.
  popMaskOffType = NewMenu("popMaskOffType");

  popNotify = NewMenu("popNotify");
  miLaba = item(popNotify, QStringLiteral("小喇叭"), "miLaba");
  miSendSystem = item(popNotify, QStringLiteral("系统公告"), "miSendSystem");

  popIcoInfo = NewMenu("popIcoInfo");
  popIcoInfo->addAction(QStringLiteral("图标说明"));
  popIcoInfo->addAction(QStringLiteral("我的权限"));
  popIcoInfo->addAction(QStringLiteral("积分详情"));
  popIcoInfo->addAction(QStringLiteral("赠送详情"));
}

void TframeChatView::ConnectHandlers() {
  connect(btnSendMsg, &QPushButton::clicked, this, [this] {
    // The handler is looked up at the click, not when connecting, so SetOwnerHandlers may be
    // called after construction.
    if (FOwner.sendMsg)
      FOwner.sendMsg();
    else
      btnSendMsgClick();
  });
  // Qt emits this signal just for a widget whose context menu policy is Qt::CustomContextMenu.
  connect(btnSendMsg, &QWidget::customContextMenuRequested, this,
          &TframeChatView::btnSendMsgContextMenu);
  // activated reports a choice by the user and not setCurrentIndex, which is why the methods that
  // change the index call cbbNickNameToChange themselves.
  connect(cbbNickNameTo, &QComboBox::activated, this, &TframeChatView::cbbNickNameToChange);
  connect(ckScroll, &QCheckBox::clicked, this, &TframeChatView::ckScrollClick);
  connect(btnSelectFont, &QToolButton::clicked, this, &TframeChatView::btnSelectFontClick);
  connect(btnClearScreen, &QToolButton::clicked, this, &TframeChatView::btnClearScreenClick);
  connect(btnMaskOffSet, &QToolButton::clicked, this, &TframeChatView::btnMaskOffSetClick);
  connect(btnAutoReply, &QToolButton::clicked, this, [this] {
    if (FOwner.autoReply)
      FOwner.autoReply();
    else
      btnAutoReplyClick();
  });
  connect(btnLaba, &QToolButton::clicked, this, [this] {
    if (FOwner.laba)
      FOwner.laba();
    else
      btnLabaClick();
  });
  connect(btnVIPEmotion, &QToolButton::clicked, this, [this] {
    if (FOwner.vipEmotion)
      FOwner.vipEmotion();
    else
      btnVIPEmotionClick();
  });
  connect(N1, &QAction::triggered, this, &TframeChatView::N1Click);
  connect(N2, &QAction::triggered, this, &TframeChatView::N2Click);
  connect(N3, &QAction::triggered, this, &TframeChatView::N3Click);
  connect(N5, &QAction::triggered, this, &TframeChatView::N5Click);
  // Connected to the menu, not to its items, so phrases added later are covered too.
  connect(popShortCutReply, &QMenu::triggered, this, [this](QAction* item) {
    if (FOwner.quickPhrase)
      FOwner.quickPhrase(item);
    else
      N4Click(item);
  });
}

void TframeChatView::SetOwnerHandlers(TOwnerHandlers handlers) { FOwner = std::move(handlers); }

// The Tag runs opposite to the state: 0 while replying, 1 while off. The caption names what the
// next click is for. Switching off keeps the last reply text.
void TframeChatView::SetAutoReply(bool on, const QString& text) {
  FAutoReplyOn = on;
  if (on) FAutoReplyText = text;
  btnAutoReply->setText(on ? QStringLiteral("取消回复") : QStringLiteral("自动回复"));
  btnAutoReply->setProperty(kTag, on ? 0 : 1);
}

bool TframeChatView::AutoReplyActive() const { return btnAutoReply->property(kTag).toInt() == 0; }

void TframeChatView::SelectChatTarget(int aid, const QString& nick) {
  if (aid == 0) return;
  const QString id = QString::number(aid);
  // An ID already listed is not added again, and one with a blank nickname is not added at all.
  if (!FTargetIDs.contains(id) && !nick.trimmed().isEmpty()) {
    FTargetIDs.append(id);
    cbbNickNameTo->addItem(nick);
  }
  // With only everyone listed, a new ID 42 is appended and found at index 1. An ID that was not
  // added gives -1, which clears the selection.
  cbbNickNameTo->setCurrentIndex(FTargetIDs.indexOf(id));
  cbbNickNameToChange();
  // Must come after cbbNickNameToChange, which takes the target from the list: that may hold
  // another nickname for this ID, or give -1 when the ID was not added.
  FTargetID = aid;
  FTargetNick = nick;
}

// Derives the target from the selected entry. No selection gives the ID -1, which SendChat answers
// with a notice instead of sending.
void TframeChatView::cbbNickNameToChange() {
  const int selected = cbbNickNameTo->currentIndex();
  if (selected < 0) {
    FTargetID = -1;
    FTargetNick.clear();
  } else {
    bool ok = false;
    FTargetID = FTargetIDs.value(selected).toInt(&ok);
    if (!ok) FTargetID = 0;
    FTargetNick = cbbNickNameTo->itemText(selected);
  }
  if (FTargetID != 0) {
    ckStealthily->setEnabled(true);
  } else {
    // Disabling alone would leave the check mark in place, so it is cleared too: a message to
    // everyone cannot be a whisper.
    ckStealthily->setChecked(false);
    ckStealthily->setEnabled(false);
  }
}

void TframeChatView::RenameChatTarget(int aid, const QString& nick) {
  if (aid == 0) return;
  const int position = FTargetIDs.indexOf(QString::number(aid));
  if (position < 0) return;
  cbbNickNameTo->setItemText(position, nick);
  // The stored nickname follows just when the renamed entry is the selected one; the ID stays the
  // key in any case.
  if (position == cbbNickNameTo->currentIndex()) FTargetNick = nick;
  cbbNickNameTo->update();
}

void TframeChatView::RemoveChatTarget(int aid) {
  // Everyone is no partner and never leaves the list.
  if (aid == 0) return;
  const int position = FTargetIDs.indexOf(QString::number(aid));
  // The selection moves to everyone before the entry goes, so the combo box does not pick a
  // neighbour by itself. An unlisted ID gives -1, which equals the index of an empty selection:
  // the target then returns to everyone and nothing is removed.
  if (position == cbbNickNameTo->currentIndex()) {
    cbbNickNameTo->setCurrentIndex(0);
    cbbNickNameToChange();
    FTargetID = 0;
    FTargetNick = kEveryone;
  }
  if (position >= 0) {
    FTargetIDs.removeAt(position);
    cbbNickNameTo->removeItem(position);
  }
}

void TframeChatView::GetChatTarget(int& id, QString& nick) const {
  id = FTargetID;
  nick = FTargetNick;
}

void TframeChatView::btnSendMsgClick() {
  const QString html = hceChat->ReadChatInfo();
  // With nothing to send, the button offers the quick phrases instead.
  if (html.isEmpty()) {
    PopUp(popShortCutReply);
    return;
  }
  SendChat(html);
}

void TframeChatView::btnSendMsgContextMenu() { PopUp(popShortCutReply); }

void TframeChatView::SendChat(const QString& html) {
  if (html.isEmpty()) return;
  if (FTargetID < 0) {
    ShowSystemMessage(QStringLiteral("请选择聊天对象！"));
    return;
  }
  const bool whisper = ckStealthily->isChecked() && FTargetID > 0;
  // Words are filtered while emotions are still codes, so the filter cannot damage picture markup.
  const QString echo = ChatEchoPrefix(FTargetID, FTargetNick, whisper) +
                       ExpandEmotionCodes(FilterWords(html)) + QStringLiteral("<BR>");
  hcvPrivate->AddMessage(echo);
  hceChat->FocusInput();
  // The message leaves as it was read, neither filtered nor expanded: "\e107" is a picture in the
  // echo but still a code here.
  emit OnSendChat(FTargetID, FTargetNick, whisper, false, html);
}

// Unlike SendChat this shows no echo, and the whisper argument is false even when ckStealthily is
// checked.
void TframeChatView::SendColorWord(const QString& code) {
  if (code.isEmpty()) return;
  emit OnSendChat(FTargetID, FTargetNick, false, false, code);
}

void TframeChatView::ShowSystemMessage(const QString& text) {
  hcvPrivate->AddMessage(SystemMessageHtml(text) + QStringLiteral("<BR>"));
}

void TframeChatView::SetChatFont(const QString& fontText) {
  frmFont->LoadFontText(fontText);
  // The unique connection lets this method run repeatedly without FontChanged being called several
  // times for one change.
  connect(frmFont, &TframeFont::OnFontChange, this, &TframeChatView::FontChanged,
          Qt::UniqueConnection);
  // A font text that was no font text leaves the input as it was.
  if (!frmFont->FontText().isEmpty() && frmFont->GetFont()) {
    const TChatFont& font = *frmFont->GetFont();
    hceChat->SetInputFont(font.Styles(), font.Name, font.Color, font.Size);
  }
  pnlFont->hide();
}

// A change in the font panel takes effect in the input at once; the signal carries the text form
// on.
void TframeChatView::FontChanged(const TChatFont& font, const QString& fontText) {
  hceChat->SetInputFont(font.Styles(), font.Name, font.Color, font.Size);
  emit OnChangeFont(fontText);
}

void TframeChatView::ckScrollClick() {
  // One box governs both views, whereas N3 and N5 switch them one by one.
  hcvPublic->SetEnableScroll(ckScroll->isChecked());
  hcvPrivate->SetEnableScroll(ckScroll->isChecked());
}

void TframeChatView::btnSelectFontClick() { pnlFont->setVisible(pnlFont->isHidden()); }

void TframeChatView::btnClearScreenClick() { PopUp(popClear); }

void TframeChatView::btnMaskOffSetClick() {
  FillMaskOffSetMenu(MaskOffSet(), popMaskOffType);
  PopUp(popMaskOffType);
}

void TframeChatView::btnAutoReplyClick() {
  // While auto reply is on the Tag is 0 and the click opens nothing here; the state itself changes
  // in SetAutoReply.
  if (btnAutoReply->property(kTag).toInt() == 1) PopUp(popAutoReply);
}

void TframeChatView::btnLabaClick() { PopUp(popNotify); }

void TframeChatView::btnVIPEmotionClick() { PopUp(popColorWord); }

void TframeChatView::N1Click() { hcvPublic->ClearMessages(); }

void TframeChatView::N2Click() { hcvPrivate->ClearMessages(); }

// The entry's caption forbids scrolling, so a check mark means off. Qt toggles the entry before it
// emits triggered, so isChecked is already the new state.
void TframeChatView::N3Click() { hcvPublic->SetEnableScroll(!N3->isChecked()); }

void TframeChatView::N5Click() { hcvPrivate->SetEnableScroll(!N5->isChecked()); }

// Hands the phrase to the input and sends nothing itself.
void TframeChatView::N4Click(QAction* item) {
  if (item) hceChat->SetInputText(item->text());
}
