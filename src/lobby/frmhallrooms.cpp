// TfrmHall's room links and room windows: the link's fields, the room
// limit, the hidden-entry and password questions, and opening a room.
#include "lobby/frmhall.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <limits>

#include "app/messageboxes.h"
#include "common/log.h"
#include "common/netutil.h"
#include "gifts/frmmygift.h"
#include "gifts/giftstatistic.h"
#include "lobby/roomlimits.h"
#include "room/frmloginhint.h"
#include "room/frmroom.h"
#include "ui_frmhall.h"

// Answers true for an address that is no room link, and false for a room link whatever
// HandleRoomLink made of it. The password of an earlier link is cleared first, so a room that asks
// for none is not opened with the old one.
bool TfrmHall::wbHallBeforeNavigate2(const QString& address) {
  FRoomPassword.clear();
  const std::optional<TRoomLink> link = ParseRoomLink(address);
  if (!link) return true;
  HandleRoomLink(*link);
  return false;
}

// An open room is brought forward before the limit is tested, so a user at the limit can still
// return to it. True means only that OpenRoom was called, not that the room could be created.
bool TfrmHall::HandleRoomLink(const TRoomLink& link) {
  if (link.RoomID < 0) return false;
  if (TfrmRoom* open = RoomOf(link.RoomID)) {
    if (open->isMinimized()) open->showNormal();
    open->raise();
    open->activateWindow();
    return false;
  }
  if (!RoomLimitAllows()) {
    ComplainAboutRoomLimit();
    return false;
  }
  // The answer goes straight into FHidden, which StartRoom later hands to the room.
  if (!DecideHiddenEntry(link, FHidden)) return false;
  const bool privileged = MayEnterHidden(FLogin->Role(), FLogin->VipKind());
  // A user who may enter hidden is not asked, so FRoomPassword keeps the empty text
  // wbHallBeforeNavigate2 left there.
  if (link.AsksPassword && !privileged) {
    const std::optional<QString> password = FPrompts->AskRoomPassword();
    if (!password) return false;
    FRoomPassword = *password;
  }
  OpenRoom(link.RoomID, link.Port);
  return true;
}

// The link's own field comes first, then the user's right to enter hidden, then a kept choice, and
// only then the question. Every path returns true; the choice itself is in hidden.
bool TfrmHall::DecideHiddenEntry(const TRoomLink& link, bool& hidden) {
  if (link.HasHiddenField) {
    hidden = link.Hidden;
    return true;
  }
  hidden = false;
  if (!MayEnterHidden(FLogin->Role(), FLogin->VipKind())) return true;
  if (FKeepHiddenChoice) {
    hidden = true;
    return true;
  }
  bool keep = false;
  hidden = FPrompts->AskHiddenEntry(keep);
  // Only a yes is kept, because a set FKeepHiddenChoice means entering hidden without a question.
  if (hidden && keep) FKeepHiddenChoice = true;
  return true;
}

bool TfrmHall::RoomLimitAllows() const {
  return MayOpenAnotherRoom(static_cast<int>(Rooms().size()), FLogin->Role(), FLogin->VipKind());
}

void TfrmHall::ComplainAboutRoomLimit() {
  // Only the low byte of the role counts: 0x0201 gives 1 and is a plain user, 0x0102 gives 2 and
  // is not.
  const bool plainUser = (FLogin->Role() & 0xFF) == 1;
  const QString text =
      plainUser ? QStringLiteral("不能进入更多的房间了！\n\r如需进入更多房间，请购买会员.")
                : QStringLiteral("不能进入更多的房间了！请提升您的用户等级.");
  ShowMessageBox(this, text, QStringLiteral("提示"), TMsgIcon::Information);
}

// The entries are QPointers, which turn null when a room is destroyed. Rooms being closed are left
// out too, so they neither count towards the limit nor are found by RoomOf.
QList<TfrmRoom*> TfrmHall::Rooms() const {
  QList<TfrmRoom*> rooms;
  for (const QPointer<TfrmRoom>& room : FRooms) {
    if (room && !room->Closing()) rooms.append(room.data());
  }
  return rooms;
}

TfrmRoom* TfrmHall::RoomOf(int64_t roomID) const {
  for (TfrmRoom* room : Rooms()) {
    if (room->LoginInfo().RoomID == roomID) return room;
  }
  return nullptr;
}

void TfrmHall::OpenRoom(int64_t roomID, uint16_t port) {
  // Repeats the tests of HandleRoomLink, so that a refused room ends here before the lobby is
  // disabled.
  if (roomID < 0 || RoomOf(roomID) || !RoomLimitAllows()) return;
  if (!FLoginHint) FLoginHint = new TfrmLoginHint(this);
  setEnabled(false);
  FLoginHint->show();
  // Lets the hint paint itself before CreateRoom occupies this thread.
  QCoreApplication::processEvents();
  TfrmRoom* room = FSetup.CreateRoom(this, FLoginHint);
  if (!room) {
    ShowMessageBox(this, QStringLiteral("重要组件丢失，创建房间失败，请重新安装软件！"),
                   QStringLiteral("错误"), TMsgIcon::Error);
    FLoginHint->hide();  // gives the lobby back
    return;
  }
  FLoginHint->Watch(room);
  StartRoom(room, roomID, port);
}

void TfrmHall::StartRoom(TfrmRoom* room, int64_t roomID, uint16_t port) {
  // Without a parent the room is a window of its own, which Qt does not delete with the lobby;
  // passing its flags again keeps them.
  room->setParent(nullptr, room->windowFlags());
  FRooms.append(room);
  WatchRoom(room);
  const QList<TRoomServer>& servers = FLogin->RoomServers();
  for (const TRoomServer& server : servers) room->AddServerAddress(server.Address);
  // Without any room server a zero interval would spin; the window's own
  // interval stays then.
  if (!servers.isEmpty()) {
    // The interval grows with the list: three servers give three times ReconnectPerServerMs.
    room->tmrReConnect().setInterval(ReconnectPerServerMs * static_cast<int>(servers.size()));
  }
  room->SetLoginInfo(static_cast<quint32>(roomID), static_cast<quint32>(FLogin->UserNumber()),
                     FRoomPassword, LoginDigest(), port, FHidden);
}

void TfrmHall::btnInRoomClick() {
  bool ok = false;
  const qlonglong roomID = FUi->edtRoomID->text().trimmed().toLongLong(&ok);
  // Empty or non-numeric text leaves ok false. The upper bound 4294967295 keeps the cast to
  // quint32 below from changing the number.
  if (!ok || roomID < 0 || roomID > std::numeric_limits<quint32>::max()) {
    WriteLog(QStringLiteral("'%1' is not a valid room number").arg(FUi->edtRoomID->text()));
    return;
  }
  TfrmRoom* room = FSetup.CreateRoom(this, nullptr);
  if (!room) {
    ShowMessageBox(this, QStringLiteral("重要组件丢失，创建房间失败，请重新安装软件！"),
                   QStringLiteral("错误"), TMsgIcon::Error);
    return;
  }
  room->setParent(nullptr, room->windowFlags());
  FRooms.append(room);
  WatchRoom(room);
  const THostResolver& resolve = FSetup.Login.Resolve;
  // A resolver given in the setup takes precedence over HostToIp.
  room->AddServerAddress(resolve ? resolve(FDeveloper.address) : HostToIp(FDeveloper.address));
  room->SetLoginInfo(static_cast<quint32>(roomID), static_cast<quint32>(FLogin->UserNumber()),
                     FRoomPassword, LoginDigest(), DeveloperRoomPort, FHidden);
}

void TfrmHall::WatchRoom(TfrmRoom* room) {
  room->SetOnClosed([this](TfrmRoom* closed) { RoomClosed(closed); });
  room->SetOnLoginDigestChanged([this](const QString& digest) { LoginDigestChanged(digest); });
}

// The room must still exist here, as its gift statistic is read after it has left the list.
void TfrmHall::RoomClosed(TfrmRoom* room) {
  FRooms.removeAll(QPointer<TfrmRoom>(room));
  ShowRoomGifts(room->GiftStatistic());
}

void TfrmHall::ShowRoomGifts(TGiftStatistic& statistic) {
  if (statistic.TallyCount(true) == 0 && statistic.TallyCount(false) == 0) return;
  auto* gifts = new TfrmMyGift(this, TfrmMyGift::TOnClose::Free);
  // Makes it a separate window although the lobby is its parent.
  gifts->setWindowFlag(Qt::Window);
  gifts->ShowStatistic(statistic);
  gifts->show();
}
