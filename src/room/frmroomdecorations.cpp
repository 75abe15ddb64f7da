// The decorations of the chat: the emotion picker and its member emotions,
// the colour words sent and received, the loudspeaker form and its menu,
// the quick phrases' and automatic replies' stores and their editor.

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "chat/chatedit.h"
#include "chat/chatlines.h"
#include "chat/colorwordmanager.h"
#include "chat/framechatview.h"
#include "chat/frmemotion.h"
#include "chat/frmlaba.h"
#include "chat/frmreplyedit.h"
#include "chat/presspoint.h"
#include "chat/reply.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "room/catalogues.h"
#include "room/frmroom.h"
#include "room/rights.h"

namespace {

QString FromEngine(const char* text) { return text ? gbk::decode(QByteArray(text)) : QString(); }
QString EmotionsFolder() { return AppPath() + QStringLiteral("emotions/"); }

// A colour word's content is shown up to this many bytes.
constexpr int kColorWordContentBytes = 3000;

QString VipOnlyNotice() {
  return QStringLiteral(
      "<a href=\"\" target=\"_blank\">注册用户暂时无法使用此功能，请升级成VIP用户！</a>");
}

// The manager belongs to the catalogues and is null without them, so callers must either check it
// or pass the null on.
TEmotionManager* ProgramEmotions() {
  TCatalogues* catalogues = ProgramCatalogues();
  return catalogues ? &catalogues->Emotions : nullptr;
}

}  // namespace

// Meant to run once per window: the connections are not guarded, and a second run would make each
// click act twice. Both reply stores use the same Reply.dat and are told apart by their kind.
void TfrmRoom::WireDecorations() {
  TframeChatView* frame = frameChatView;
  if (TCatalogues* catalogues = ProgramCatalogues()) {
    // Loaded before the menu is filled from them. Without catalogues the menu is left as it is,
    // and the rest is still wired.
    catalogues->ColorWords.LoadColorWords(AppPath() + QStringLiteral("ColorWord/"));
    catalogues->ColorWords.FillColorWordMenu(frame->popColorWord);
  }
  const QString replyFile = AppPath() + QStringLiteral("Reply.dat");
  FAutoReplies = std::make_shared<TReply>(TReply::Kind::Auto, replyFile);
  FAutoReplies->FillReplyMenu(frame->popAutoReply);
  FShortCutReplies = std::make_shared<TReply>(TReply::Kind::ShortCut, replyFile);
  FShortCutReplies->FillReplyMenu(frame->popShortCutReply);

  // Made before the click is connected, because btnSelectEmotionClick uses it without a check.
  FEmotionPoint = new TPressPoint(frame->btnSelectEmotion);
  connect(frame->btnSelectEmotion, &QToolButton::clicked, this, &TfrmRoom::btnSelectEmotionClick);
  connect(frame->popNotify, &QMenu::aboutToShow, this, &TfrmRoom::popNotifyPopup);
  connect(frame->miLaba, &QAction::triggered, this, &TfrmRoom::miLabaClick);
}

// The picker is shared, so the receiver of the pick is set at each opening and not just when the
// picker is made. Catalogues are needed only for making it; without them and without a picker
// nothing opens.
void TfrmRoom::OpenEmotionPicker(const QPoint& at, TOnEmotionPick onPick) {
  TfrmEmotion* picker = TfrmEmotion::Existing();
  if (!picker) {
    TEmotionManager* emotions = ProgramEmotions();
    if (!emotions) return;
    picker = TfrmEmotion::Shared(*emotions, EmotionsFolder());
  }
  picker->SetOnPick(std::move(onPick));
  picker->ShowAt(at);
}

void TfrmRoom::btnSelectEmotionClick() {
  OpenEmotionPicker(FEmotionPoint->Point(),
                    [self = QPointer<TfrmRoom>(this)](const QString& fp, const QString& nType) {
                      if (self) self->EmotionPicked(fp, nType);
                    });
}

void TfrmRoom::EmotionPicked(const QString& fp, const QString& nType) {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  // Spaces around the type are ignored, so " 1 " counts as free, but "01" does not. Rights are
  // checked at the pick, so the picker itself opens for everybody.
  const bool free = nType.trimmed() == QStringLiteral("1");
  if (!rights::MayInsertEmotion(me->Role(), me->VipKind(), free)) {
    FrameNotice(QStringLiteral("您还不能发送会员表情，升级成VIP后才可以使用！"));
    return;
  }
  frameChatView->hceChat->InsertPicture(EmotionsFolder(), fp);
}

// The message carries only a reference to the word; the content shown comes from the local
// catalogue. A text without a valid number, or a number the catalogue lacks, is dropped silently.
void TfrmRoom::OnColorWord(const char* senderNickName, const char* receiverNickName,
                           const char* text, uint32_t senderId, uint32_t receiverId,
                           uint16_t senderRole, uint16_t senderVipKind, uint16_t receiverRole,
                           uint16_t receiverVipKind, int32_t senderSeal, int32_t receiverSeal) {
  TCatalogues* catalogues = ProgramCatalogues();
  if (!catalogues) return;
  const int number = ColorWordIndex(FromEngine(text));
  const TColorWordItem* word = catalogues->ColorWords.Find(QString::number(number));
  if (number < 0 || !word) return;
  // The limit is in bytes, not characters: a Chinese character takes two in GBK, so 3000 bytes
  // hold 1500 of them.
  const QString line =
      ColorWordLineHtml(FromEngine(senderNickName), FromEngine(receiverNickName),
                        gbk::cut(word->html, kColorWordContentBytes), static_cast<int>(senderId),
                        static_cast<int>(receiverId), senderRole, senderVipKind, receiverRole,
                        receiverVipKind, senderSeal, receiverSeal);
  // Kind 1 has a low byte other than 0, so ShowRoomMessage also runs the line through the word
  // filter.
  ShowRoomMessage(line, true, 1);
}

// The role decides just between the menu and the form; the right to send is checked in miLabaClick
// on both ways.
void TfrmRoom::btnLabaClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  if (rights::LoudspeakerOffersNoticeMenu(me->Role())) {
    frameChatView->btnLabaClick();
  } else {
    miLabaClick();
  }
}

// Runs each time the menu is about to open, so the item follows the current role. Without own user
// info it is hidden.
void TfrmRoom::popNotifyPopup() {
  const TRoomSelfInfo* me = MyInfo();
  frameChatView->miSendSystem->setVisible(me && rights::MaySendSystemNotice(me->Role()));
}

TfrmLaba* TfrmRoom::LabaForm() const { return FLabaForm; }

void TfrmRoom::miLabaClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  if (!rights::MaySendLoudspeaker(me->VipKind())) {
    ShowRoomNotice(VipOnlyNotice());
    return;
  }
  // The form is made at first use and kept. The connection belongs inside this branch, since
  // repeating it at each opening would send one loudspeaker several times.
  if (!FLabaForm) {
    FLabaForm = new TfrmLaba(this, ProgramEmotions());
    connect(FLabaForm, &TfrmLaba::OnSendLaba, this, [this](const QString& html, bool isWorld) {
      // The engine is looked up when sending, not captured, because a reconnection replaces it
      // while the form may stay open.
      if (Engine()) Engine()->SendLoudspeaker(gbk::encode(html).constData(), isWorld ? 1 : 0);
    });
  }
  FLabaForm->show();
  FLabaForm->raise();
  FLabaForm->activateWindow();
}

// Waits for the editor to finish. FReplyEditRunner, when set, takes the place of exec and its
// result counts as the confirmation; without confirmation the menu keeps its items.
void TfrmRoom::EditReplies(TReply& store, QMenu* menu) {
  TfrmReplyEdit editor(this, ProgramEmotions());
  editor.SetReplyStore(&store);
  const bool confirmed =
      FReplyEditRunner ? FReplyEditRunner(editor) : editor.exec() == QDialog::Accepted;
  if (confirmed) store.FillReplyMenu(menu);
}
