// The room's gifts: the gift panel and its catalogue, the recipients, the
// balances, the gift forms, the video panels' gift buttons, and the
// engine's two questions about gifts.

#include <QVBoxLayout>

#include "common/apppath.h"
#include "common/gbk.h"
#include "common/refusaltexts.h"
#include "gifts/frmexchangemoney.h"
#include "gifts/frmgiftattachmessage.h"
#include "gifts/frmgiftxiannv.h"
#include "gifts/frmgivecheque.h"
#include "gifts/frmsimplegift.h"
#include "gifts/frmworldgiftprop.h"
#include "gifts/giftinfomanager.h"
#include "gifts/giftloader.h"
#include "gifts/giftpanel.h"
#include "room/catalogues.h"
#include "room/frmroom.h"
#include "room/rights.h"

namespace {

// The gift area's height while the panel is open.
constexpr int kGiftAreaHeight = 192;

// A group code travels in the engine's 32-bit user ID as its two's
// complement.
uint32_t ReceiverId(int receiver) { return static_cast<uint32_t>(receiver); }

// The second and third calls bring a form that is already open, but covered or inactive, back to
// the front; show() alone changes nothing for a visible window.
template <typename Form>
void ShowForm(Form* form) {
  form->show();
  form->raise();
  form->activateWindow();
}

}  // namespace

void TfrmRoom::WireGifts() {
  // SelectGiftRecipient and OnBalance use GiftPanel without testing it, so this method must have
  // run before either is called.
  GiftPanel = new TGiftPanel(pnlGift);
  GiftPanel->setObjectName(QStringLiteral("GiftPanel"));
  auto* layout = new QVBoxLayout(pnlGift);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GiftPanel);
  connect(GiftPanel, &TGiftPanel::RolledUpChanged, this, [this](bool rolledUp) {
    pnlGift->setFixedHeight(rolledUp ? GiftPanel->sizeHint().height() : kGiftAreaHeight);
  });
  connect(GiftPanel, &TGiftPanel::OnGiveGift, this, &TfrmRoom::GiveGiftClick);
  connect(GiftPanel, &TGiftPanel::OnGiveEventSpecial, this, &TfrmRoom::GiveChequeClick);
  connect(GiftPanel, &TGiftPanel::OnGiveGiftXianNv, this, &TfrmRoom::GiveFairyGiftClick);
  connect(GiftPanel, &TGiftPanel::OnExchange, this, &TfrmRoom::ExchangeClick);
  connect(GiftPanel, &TGiftPanel::OnGiveGroupGift, this, [this] {
    // The openers are tested at the click, not while wiring, so they may be set after this method
    // has run. With none set the click does nothing.
    if (FGroupGiftOpener) FGroupGiftOpener();
  });
  connect(GiftPanel, &TGiftPanel::OnMyGift, this, [this] {
    if (FMyGiftOpener) FMyGiftOpener();
  });
  // A room opened while the lobby still loads the catalogue fills its panel
  // when the load has ended.
  if (TCatalogues* catalogues = ProgramCatalogues()) {
    TGiftInfoManager& gifts = catalogues->RoomGifts;
    // The lambda holds a reference to the catalogue, not a copy, so the catalogue must still exist
    // when the lambda is called.
    gifts.WhenReady(this, [this, &gifts] { GiftPanel->LoadGifts(gifts); });
  }
}

void TfrmRoom::SelectGiftRecipient(int userId, const QString& nickName) {
  // Zero, negative numbers and the own user are dropped silently, so a group code cannot become a
  // recipient this way.
  if (userId > 0 && !IsOwn(userId)) GiftPanel->AddRecipient(userId, nickName);
}

void TfrmRoom::GiveGiftClick(int userIdTo, int giftId, int giftCount) {
  if (IClientEngine* engine = Engine()) {
    // The conversion in ReceiverId is modulo 2^32: a receiver of -5 goes out as 4294967291, and a
    // positive ID is unchanged. The empty message and the final 0 mark a plain room gift, as
    // GiftSender(false) does.
    engine->GiveGift(ReceiverId(userIdTo), giftId, giftCount, "", 0);
  }
}

void TfrmRoom::GiveChequeClick(int userIdTo, const QString& nickName, const TGiftInfo* gift) {
  if (!gift || gift->GiftType != giftkind::Cheque) return;
  // The form is made at the first cheque and kept. Later clicks skip this block, so the callback
  // is set once and only PrepareCheque renews recipient and gift.
  if (!FGiveCheque) {
    FGiveCheque = new TfrmGiveCheque(this);
    FGiveCheque->setWindowFlag(Qt::Window);
    FGiveCheque->SetOnSendCheque([this](int user, int giftId, int amount, const QString& nick) {
      // The engine is asked for when the cheque is sent, not when the form is made, because the
      // form stays open in between. Without an engine the cheque is dropped.
      if (IClientEngine* engine = Engine()) {
        engine->GiveCheque(static_cast<uint32_t>(user), giftId, amount, gbk::encode(nick));
      }
    });
  }
  FGiveCheque->PrepareCheque(userIdTo, gift->GiftID, nickName);
  // ShowForm deduces its type from a raw pointer, which the member itself is not; hence data().
  ShowForm(FGiveCheque.data());
}

void TfrmRoom::GiveFairyGiftClick() {
  TCatalogues* catalogues = ProgramCatalogues();
  if (!catalogues) return;
  if (!FGiftXianNv) {
    FGiftXianNv = new TfrmGiftXianNv(catalogues->RoomGifts, this);
    FGiftXianNv->setWindowFlag(Qt::Window);
    FGiftXianNv->SetOnSendGift(GiftSender(false));
  }
  ShowForm(FGiftXianNv.data());
}

void TfrmRoom::ExchangeClick() {
  const TRoomSelfInfo* me = MyInfo();
  if (!me) return;
  // The right is tested before a form is made, so a refused user sees only the notice in the room.
  if (!rights::MayExchangePoints(me->VipKind())) {
    ShowRoomNotice(QStringLiteral("<a href=\"\" target=\"_blank\">%1</a>")
                       .arg(QString::fromUtf8(refusal::kVipOnly)));
    return;
  }
  auto* exchange = new TfrmExchangeMoney(this);
  exchange->setWindowFlag(Qt::Window);
  exchange->SetOnExchangePoints([this](int points) {
    if (IClientEngine* engine = Engine()) engine->ExchangePoints(points);
  });
  FExchangeForm = exchange;
  // The form gets the points as they stand at this moment.
  exchange->ShowExchange(me->Points());
}

void TfrmRoom::ShowMessageGiftForm(int userId, const QString& nickName) {
  TCatalogues* catalogues = ProgramCatalogues();
  if (!catalogues) return;
  if (!FGiftAttachMessage) {
    FGiftAttachMessage = new TfrmGiftAttachMessage(catalogues->RoomGifts, this);
    FGiftAttachMessage->setWindowFlag(Qt::Window);
    FGiftAttachMessage->SetOnSendGift(GiftSender(false));
  }
  FGiftAttachMessage->PrepareRecipient(userId, nickName);
  ShowForm(FGiftAttachMessage.data());
}

void TfrmRoom::ShowWorldGiftForm(int userId, const QString& nickName) {
  TCatalogues* catalogues = ProgramCatalogues();
  if (!catalogues) return;
  if (!FWorldGiftProp) {
    FWorldGiftProp = new TfrmWorldGiftProp(catalogues->WorldGifts, this);
    FWorldGiftProp->setWindowFlag(Qt::Window);
    FWorldGiftProp->SetOnSendGift(GiftSender(true));
  }
  FWorldGiftProp->PrepareRecipient(userId, nickName);
  ShowForm(FWorldGiftProp.data());
}

// Builds the callback shared by the fairy, message and world gift forms. The flag is captured by
// value and becomes the engine's last argument: a sender made with true and called with receiver
// 5, gift 12 and quantity 3 ends in GiveGift(5, 12, 3, message, 1). It also captures the room, so
// it must not be called after the room is gone.
std::function<void(int, int, int, const QString&)> TfrmRoom::GiftSender(bool world) {
  return [this, world](int receiver, int giftId, int quantity, const QString& message) {
    if (IClientEngine* engine = Engine()) {
      engine->GiveGift(ReceiverId(receiver), giftId, quantity, gbk::encode(message), world ? 1 : 0);
    }
  };
}

void TfrmRoom::VideoGiveGift(int userId) {
  TCatalogues* catalogues = ProgramCatalogues();
  IClientEngine* engine = Engine();
  if (!catalogues || !engine || userId <= 0) return;
  const TGiftInfoManager& gifts = catalogues->RoomGifts;
  if (!gifts.IsReady()) return;
  // Gift and count are read from the catalogue at the click, so a choice made there since the last
  // click takes effect at once.
  engine->GiveGift(static_cast<uint32_t>(userId), gifts.QuickGiftID(), gifts.CurrentCount(), "", 0);
}

void TfrmRoom::VideoSelectGift(const QPoint& screenPoint) {
  TfrmSimpleGift* quick = TfrmSimpleGift::Program();
  if (!quick) {
    TCatalogues* catalogues = ProgramCatalogues();
    if (!catalogues) return;
    // No quick gift window was made at start-up: the room makes its own.
    if (!FQuickGift) {
      FQuickGift = new TfrmSimpleGift(catalogues->RoomGifts, AppPath() + kGiftFolder, this);
    }
    quick = FQuickGift;
  }
  quick->ShowAt(screenPoint);
}

TfrmGiveCheque* TfrmRoom::GiveChequeForm() const { return FGiveCheque; }
TfrmGiftXianNv* TfrmRoom::GiftXianNvForm() const { return FGiftXianNv; }
TfrmGiftAttachMessage* TfrmRoom::GiftAttachMessageForm() const { return FGiftAttachMessage; }
TfrmWorldGiftProp* TfrmRoom::WorldGiftPropForm() const { return FWorldGiftProp; }
TfrmSimpleGift* TfrmRoom::QuickGiftForm() const {
  // The order matches VideoSelectGift: the program's window comes before the room's own. The
  // result is null while neither exists.
  return TfrmSimpleGift::Program() ? TfrmSimpleGift::Program() : FQuickGift.data();
}

void TfrmRoom::OnBalance(int32_t coins, int32_t points) {
  GiftPanel->SetBalance(coins, points);
  // The panel takes both balances; the callback is told the coins alone.
  if (FOnCoinsChanged) FOnCoinsChanged(coins);
}

bool TfrmRoom::QueryTopGift(int32_t giftId) {
  TCatalogues* catalogues = ProgramCatalogues();
  // The answer draws on both catalogues, so until both are loaded no gift counts as a top gift.
  if (!catalogues || !catalogues->RoomGifts.IsReady() || !catalogues->WorldGifts.IsReady()) {
    return false;
  }
  return IsTopGiftOfEither(catalogues->RoomGifts, catalogues->WorldGifts, giftId);
}

const char* TfrmRoom::QueryGiftUnit(int32_t giftId) {
  TCatalogues* catalogues = ProgramCatalogues();
  // The null test comes first and guards the calls after it. The conditional below evaluates only
  // the chosen branch, so the catalogues are not touched unless ready is true.
  const bool ready =
      catalogues && catalogues->RoomGifts.IsReady() && catalogues->WorldGifts.IsReady();
  FGiftUnit = gbk::encode(ready ? GiftUnitOf(catalogues->RoomGifts, catalogues->WorldGifts, giftId)
                                : kDefaultGiftUnit);
  // The pointer leads into FGiftUnit, a member, because the bytes of a local would be gone on
  // return. It holds until the next call replaces them, so a caller that needs the unit longer
  // must copy it.
  return FGiftUnit.constData();
}
