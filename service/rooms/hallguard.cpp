// The room hall: entries refused while a guesser has to wait, and failed
// proofs counted.

#include "service/log.h"
#include "service/rooms/hallhelpers.h"
#include "service/rooms/roomhall.h"
#include "service/rooms/roomtexts.h"
#include "service/security/addresstext.h"

namespace rooms {

namespace vr = velora::room;
using hall::kModule;

namespace {
// A room's password is counted apart from the account's own, so a wrong
// room password never locks the account's logins.
std::string RoomPasswordKey(int64_t room, int64_t account) {
  // The ID pair makes one count per account and room: room 12 and user 345 give "room 12 user
  // 345", while the account's login failures are counted under plain "345".
  return "room " + std::to_string(room) + " user " + std::to_string(account);
}
}  // namespace

// Wraps EntryRefusal with the failure counts and returns its text unchanged, empty when the entry
// is accepted. Without a guess guard nobody waits and nothing is counted, but failed proofs are
// still logged.
std::string RoomHall::GuardedEntryRefusal(const Member& member, const vr::EnterRequest& request,
                                          const Account* account, const RoomRecord* room,
                                          uint16_t role) const {
  GuessGuard* guard = FOptions.guessGuard;
  const std::string user = std::to_string(request.user_id());
  const std::string roomKey = RoomPasswordKey(request.room_id(), request.user_id());
  if (guard) {
    // The longer of the two waits holds, so failures under either key are enough to refuse. This
    // comes before EntryRefusal, so a waiting guesser's proof is not even looked at and adds no
    // failure.
    const uint32_t wait =
        std::max(guard->WaitMs(user, member.ip), guard->WaitMs(roomKey, member.ip));
    if (wait > 0) {
      servicelog::Info(kModule, "entry of " + user + " from " + AddressText(member.ip) +
                                    " refused: too many failures");
      return WaitRefusalText(wait);
    }
  }
  const std::string refusal = EntryRefusal(member, request, account, room, role);
  // The kind of failure is recognised by its text, so these two constants must stay the very texts
  // EntryRefusal returns.
  const bool badLogin = refusal == texts::kBadLogin;
  const bool badRoomPassword = refusal == texts::kWrongPassword;
  if (badLogin || badRoomPassword) {
    // One failure goes to one key only. Refusals for other reasons neither add a failure nor
    // report a success.
    if (guard) guard->Failed(badLogin ? user : roomKey, member.ip);
    servicelog::Info(kModule, "entry of " + user + " into room " +
                                  std::to_string(request.room_id()) + " from " +
                                  AddressText(member.ip) +
                                  " refused: " + (badLogin ? "bad login" : "wrong room password"));
  } else if (refusal.empty() && guard) {
    guard->Succeeded(user);
    guard->Succeeded(roomKey);
  }
  return refusal;
}

}  // namespace rooms
