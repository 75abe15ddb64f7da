// The room hall: the details of a user for those allowed to see them, and
// the own personal settings - nickname, head picture and password - proved
// with the current password and told to every room the user is in.

#include <algorithm>
#include <limits>

#include "common/gbk.h"
#include "service/log.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"
#include "service/store/passwordhash.h"
#include "service/web/registrationform.h"

namespace rooms {

namespace vr = velora::room;
using namespace hall;

// Answers with another user's balances and address. Asking about oneself is refused like a missing
// right.
void RoomHall::QueryDetail(Member& member, uint32_t targetId) {
  LiveRoom& room = *RoomOf(member);
  Member* target = MemberIn(room, targetId);
  if (!target) return Notify(member, texts::kTargetAway);
  if (target == &member ||
      !rights::MayQueryUserDetail(member.role, static_cast<uint16_t>(member.account.vipKind))) {
    return Notify(member, texts::kNoRight);
  }
  // The balances as they are now, not as they were at entry.
  std::optional<Account> fresh;
  try {
    // The target's number comes from the live member, not from the request. A store failure ends
    // the query with a busy notice instead of showing old balances.
    fresh = FStore.FindAccount(target->account.number);
  } catch (const StoreError& error) {
    servicelog::Error(kModule, std::string("user details not read: ") + error.what());
    return Notify(member, texts::kServerBusy);
  }
  // An account the store no longer finds falls back to the copy kept with the live member. The
  // reference stays valid because both outlive it here.
  const Account& account = fresh ? *fresh : target->account;
  vr::ServerMessage message;
  vr::UserDetail* detail = message.mutable_detail();
  detail->set_user_id(targetId);
  // The message carries 32-bit numbers, so balances are clamped before the cast: -5 is shown as 0.
  // kMaxCoins must therefore fit into 32 bits.
  detail->set_points(static_cast<int32_t>(std::clamp<int64_t>(account.points, 0, kMaxCoins)));
  detail->set_coins(static_cast<int32_t>(std::clamp<int64_t>(account.coins, 0, kMaxCoins)));
  detail->set_ip(target->ip);
  FOutbox.Send(member.session, message);
}

// Checks the form first, then the current password, then saves; the live copies and the rooms
// change only after the store has accepted everything.
void RoomHall::ChangeMyInfo(Member& member, const vr::MyInfoChange& change) {
  const int64_t number = member.account.number;
  const std::string nickname = Trimmed(FromWire(change.nick()));
  if (nickname.empty()) return Notify(member, texts::kNoNickName);
  // The limit counts GBK bytes, not characters: a Chinese character takes two, so two of them and
  // "ab" make 6.
  if (gbk::byteLength(QString::fromStdString(nickname)) > web::kMaxNicknameBytes) {
    return Notify(member, texts::kTooLong);
  }
  // The head picture must lie between 0 and 32767; anything else is dropped without a notice.
  if (change.face() < 0 || change.face() > std::numeric_limits<int16_t>::max()) return;
  // An empty digest means the password stays as it is, so only a digest that was given has its
  // form checked.
  if (!change.new_digest().empty() && !passwordhash::IsDigest(change.new_digest())) {
    return Notify(member, texts::kBadNewPassword);
  }
  try {
    // Even a mere change of nickname needs the current password. This must stay ahead of
    // ChangeProfile, which is not given the current digest and so cannot check it.
    if (!FStore.CheckPassword(number, change.current_digest())) {
      return Notify(member, texts::kWrongOldPassword);
    }
    if (!FStore.ChangeProfile(number, nickname, change.face(), change.new_digest())) return;
  } catch (const StoreError& error) {
    servicelog::Error(kModule, std::string("personal settings not saved: ") + error.what());
    return Notify(member, texts::kServerBusy);
  }
  servicelog::Info(kModule, "user " + std::to_string(number) + " changed the personal settings" +
                                (change.new_digest().empty() ? "" : " and the password"));
  Notify(member, texts::kMyInfoSaved);

  // Every room the user is in shows the new name.
  vr::ServerMessage renamed;
  renamed.mutable_user_renamed()->set_user_id(static_cast<uint32_t>(number));
  renamed.mutable_user_renamed()->set_nick(ToWire(nickname));
  renamed.mutable_user_renamed()->set_face(change.face());
  // One account can have several sessions, each with its own copy of the account, so all of them
  // are updated. A session in no room gets the new values but causes no broadcast.
  for (auto& [session, other] : FSessions) {
    if (other.account.number != number) continue;
    other.account.nickname = nickname;
    other.account.face = change.face();
    LiveRoom* room = RoomOf(other);
    if (room) FOutbox.Broadcast(Audience(*room, &other, 0), renamed);
  }
}

}  // namespace rooms
