// The seals (the seal list, the seal and clear-seal windows), the gift
// statistics of the visit with the own gifts window, and the picture
// legend.

#include <QAction>
#include <QMenu>

#include "app/gdorvane.h"
#include "chat/framechatview.h"
#include "common/apppath.h"
#include "common/gbk.h"
#include "gifts/frmclearseal.h"
#include "gifts/frmgivegroupgift.h"
#include "gifts/frmicoinfo.h"
#include "gifts/frmmygift.h"
#include "gifts/frmseal.h"
#include "gifts/seallist.h"
#include "media/userlistpanel.h"
#include "room/catalogues.h"
#include "room/frmroom.h"

namespace {

// A null pointer gives an empty string; otherwise the bytes up to the terminating zero are decoded
// from GBK.
QString FromEngine(const char* text) { return text ? gbk::decode(QByteArray(text)) : QString(); }

}  // namespace

void TfrmRoom::LoadRoomSeals() {
  TCatalogues* catalogues = ProgramCatalogues();
  if (!catalogues || !gDorvane) return;
  catalogues->Seals.LoadSeals(AppPath(), gDorvane->imgSeal);
  // Set only while empty, so a lookup installed earlier stays. The function fetches both globals
  // again at each call and answers -1 when either is gone, instead of holding pointers to them.
  if (!FSealImageOf) {
    FSealImageOf = [](int sealKey) {
      TCatalogues* program = ProgramCatalogues();
      return program && gDorvane ? program->Seals.SealImageOf(sealKey, gDorvane->PngSeal) : -1;
    };
  }
}

void TfrmRoom::WireSealsAndGifts() {
  SetGroupGiftOpener([this] { ShowGroupGift(); });
  SetMyGiftOpener([this] { MyGiftClick(); });
  SetOnCoinsChanged([this](int coins) { GroupGiftCoins(coins); });
  // value(0) yields null on an empty menu, so a menu without actions just leaves the legend
  // unconnected.
  if (QAction* legend = frameChatView->popIcoInfo->actions().value(0)) {
    connect(legend, &QAction::triggered, this, &TfrmRoom::IcoInfoClick);
  }
}

TfrmSeal* TfrmRoom::SealForm() const { return FSealForm; }

TfrmClearSeal* TfrmRoom::ClearSealForm() const { return FClearSealForm; }

TfrmMyGift* TfrmRoom::MyGiftForm() const { return FMyGiftForm; }

TfrmGiveGroupGift* TfrmRoom::GroupGiftForm() const { return FGroupGift; }

void TfrmRoom::ShowGroupGift() {
  TCatalogues* catalogues = ProgramCatalogues();
  const TRoomSelfInfo* me = MyInfo();
  // The window lists the room catalogue, which must have finished loading.
  if (!catalogues || !gDorvane || !me || !catalogues->RoomGifts.IsReady()) return;
  // The window is made on first use and kept. Connecting inside this block matters: a connection
  // made at each opening would send the same gift several times.
  if (!FGroupGift) {
    FGroupGift = new TfrmGiveGroupGift(catalogues->RoomGifts, this);
    connect(FGroupGift, &TfrmGiveGroupGift::OnGiveGroupGift, this,
            [this](int user, int giftId, int count) {
              if (IClientEngine* engine = Engine()) {
                engine->GiveGift(static_cast<uint32_t>(user), giftId, count, "", 0);
              }
            });
  }
  // These are bare pointers to records that the user list panel owns, so they are collected anew
  // at each opening.
  std::vector<TRoomUser*> users;
  for (const auto& record : pnlUserList->Records()) users.push_back(record.get());
  FGroupGift->PrepareGroup(&gDorvane->imgLstUserOrder, users, me->Coins(),
                           [this](int userId) { return pnlUserList->FindUser(userId); });
  FGroupGift->show();
  FGroupGift->raise();
}

void TfrmRoom::GroupGiftCoins(int coins) {
  // Before the first opening there is nothing to update; ShowGroupGift passes the current coins
  // itself.
  if (FGroupGift) FGroupGift->SetUserMoney(coins);
}

void TfrmRoom::ShowSealForm(int userId, const QString& nickName) {
  TCatalogues* catalogues = ProgramCatalogues();
  if (!catalogues || !gDorvane) return;
  if (!FSealForm) {
    FSealForm = new TfrmSeal(catalogues->Seals, gDorvane->imgSeal, this);
    connect(FSealForm, &TfrmSeal::OnStampSeal, this,
            [this](int user, int sealKey, const QString& nick) {
              if (IClientEngine* engine = Engine()) {
                engine->SealUser(static_cast<uint32_t>(user), sealKey, gbk::encode(nick));
              }
            });
  }
  // The window is reused, so the target must be set at every opening or the stamp would go to the
  // previous user.
  FSealForm->SetSealTarget(userId, nickName);
  FSealForm->show();
  FSealForm->raise();
}

void TfrmRoom::ShowClearSeal(int userId, const QString& nickName) {
  if (!FClearSealForm) {
    FClearSealForm = new TfrmClearSeal(this);
    // Connected once, so the handler reads the target from the fields. Capturing userId and
    // nickName here would tie every later confirmation to the first user.
    connect(FClearSealForm, &QDialog::accepted, this, [this] {
      IClientEngine* engine = Engine();
      // Ids of zero or below are dropped before the cast, which would turn a negative one into a
      // huge unsigned id.
      if (!engine || FClearSealTarget <= 0) return;
      engine->ClearSeal(static_cast<uint32_t>(FClearSealTarget), gbk::encode(FClearSealNick));
    });
  }
  FClearSealTarget = userId;
  FClearSealNick = nickName;
  // Modal to the room without stopping its engine's events.
  FClearSealForm->open();
}

// Files each gift under the other party. With own id 7, a record from 7 to 9 is given and tallied
// under 9, while one from 9 to 7 is received, also under 9. When sender and receiver are both the
// own user, it counts as given.
void TfrmRoom::OnGiftRecord(uint32_t senderId, uint32_t receiverId, const char* senderNickName,
                            const char* receiverNickName, int32_t giftId, int32_t giftKind,
                            int32_t count, const char* giftName, int32_t extra, int32_t value) {
  const bool given = IsOwn(static_cast<int>(senderId));
  TGiftTally tally;
  tally.OtherUserID = static_cast<int32_t>(given ? receiverId : senderId);
  tally.OtherNickName = FromEngine(given ? receiverNickName : senderNickName);
  tally.TallyGiftID = giftId;
  tally.TallyGiftKind = giftKind;
  tally.TallyGiftName = FromEngine(giftName);
  tally.Quantity = count;
  tally.CoinsSpent = extra;
  tally.Gained = value;
  // The second argument is true for a received gift.
  FGiftStatistic.AddTally(tally, !given);
  // A hidden window is left alone, because MyGiftClick fills it again before showing it.
  if (FMyGiftForm && FMyGiftForm->isVisible()) FMyGiftForm->ShowStatistic(FGiftStatistic);
}

void TfrmRoom::MyGiftClick() {
  if (FGiftStatistic.IsEmpty()) {
    ShowRoomNotice(QStringLiteral("您没有发送过礼物，也没有收到过礼物。"));
    return;
  }
  if (!FMyGiftForm) FMyGiftForm = new TfrmMyGift(this, TfrmMyGift::TOnClose::Hide);
  FMyGiftForm->ShowStatistic(FGiftStatistic);
  FMyGiftForm->show();
  FMyGiftForm->raise();
}

void TfrmRoom::IcoInfoClick() {
  auto* legend = new TfrmIcoInfo(this);
  // A new legend is made for each click and no pointer to it is kept, so it has to delete itself
  // on closing; otherwise closed ones would pile up until the room goes.
  legend->setAttribute(Qt::WA_DeleteOnClose);
  legend->open();
}
