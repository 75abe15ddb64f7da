// Ranks on the service: every managing action against a user of equal or
// higher rank is refused with a clear line, for every pair of ranks; the
// site master and the room owner cannot be removed by those below them.

#include <gtest/gtest.h>

#include "room_hall_fixture.h"
#include "service/rooms/roomtexts.h"

namespace {

namespace vr = velora::room;
using halltest::NoticeText;
using rooms::SessionId;

// The number of ranks enters the expected total of refusals below, so a rank added here changes
// that total.
constexpr uint16_t kRoles[] = {1, 25, 29, 30, 49, 50, 60, 70, 80, 100, 200, 235, 255};

enum class Action {
  Kick,
  KickAndBlacklist,
  KickAndBlockIp,
  Blacklist,
  Mute,
  Unmute,
  DropFromMic,
  AddTempManager,
  RemoveTempManager,
  AddRoomManager
};

struct NamedAction {
  const char* name;
  Action action;
};

// One entry for each value of Action; the names appear only in the trace of a failure.
constexpr NamedAction kActions[] = {
    {"kick", Action::Kick},
    {"kick and black list", Action::KickAndBlacklist},
    {"kick and block the address", Action::KickAndBlockIp},
    {"black list", Action::Blacklist},
    {"mute", Action::Mute},
    {"unmute", Action::Unmute},
    {"drop from the microphone", Action::DropFromMic},
    {"add a temporary manager", Action::AddTempManager},
    {"remove a temporary manager", Action::RemoveTempManager},
    {"add a room manager", Action::AddRoomManager},
};

// Builds the request a client would send for the action. The switch has no default, so an Action
// added without a case here would yield an empty message.
vr::ClientMessage MessageOf(Action action, uint32_t target) {
  vr::ClientMessage message;
  const auto manage = [&](TManageAction kind) {
    message.mutable_manage()->set_action(static_cast<int32_t>(kind));
    message.mutable_manage()->set_user_id(target);
  };
  const auto manager = [&](vr::ManagerOp op) {
    message.mutable_manager()->set_op(op);
    message.mutable_manager()->set_user_id(target);
  };
  switch (action) {
    case Action::Kick:
      manage(TManageAction::Kick);
      break;
    case Action::KickAndBlacklist:
      manage(TManageAction::KickAndBlacklist);
      break;
    case Action::KickAndBlockIp:
      manage(TManageAction::KickAndBlockIp);
      break;
    case Action::Blacklist:
      manage(TManageAction::Blacklist);
      break;
    // Both share one message and differ in the flag: true for Mute, false for Unmute.
    case Action::Mute:
    case Action::Unmute:
      message.mutable_mute()->set_user_id(target);
      message.mutable_mute()->set_mute(action == Action::Mute);
      break;
    case Action::DropFromMic:
      message.mutable_mic_drop()->set_user_id(target);
      break;
    case Action::AddTempManager:
      manager(vr::ADD_TEMP_MANAGER);
      break;
    case Action::RemoveTempManager:
      manager(vr::REMOVE_TEMP_MANAGER);
      break;
    case Action::AddRoomManager:
      manager(vr::ADD_ROOM_MANAGER);
      break;
  }
  return message;
}

class FaultRanks : public halltest::RoomHallTest {
 protected:
  // A hall over a fresh store in memory: one per pair of ranks.
  void Reopen() {
    // The hall goes first because it was built on the store and the outbox, and must not outlive
    // the store replaced below.
    FHall.reset();
    FOutbox.received.clear();
    FOutbox.disconnected.clear();
    // The database lives and dies with its Store, so no mute, black list entry or manager made by
    // one action reaches the next.
    FStore = std::make_unique<Store>(":memory:");
    rooms::HallOptions options;
    options.clock = &FClock;
    options.nowSeconds = [] { return int64_t{1000000}; };
    FHall = std::make_unique<rooms::RoomHall>(*FStore, FOutbox, options);
  }

  // Tells whether an action had an effect on the target: a disconnection, the end of the session,
  // a mute or role message, or the target's own microphone state becoming 0. Another user's
  // microphone state does not count.
  bool TargetTouched(SessionId target) const {
    if (std::count(FOutbox.disconnected.begin(), FOutbox.disconnected.end(), target)) return true;
    const auto found = FOutbox.received.find(target);
    if (found == FOutbox.received.end()) return false;
    for (const vr::ServerMessage& message : found->second) {
      if (message.has_session_end() || message.has_muted() || message.has_role()) return true;
      if (message.has_mic_state() && message.mic_state().user_id() == target &&
          message.mic_state().mic_state() == 0)
        return true;
    }
    return false;
  }

  // Compares the whole notice text, so a notice that merely contains the line is no match.
  bool Told(SessionId own, const char* text) {
    const auto found = FOutbox.received.find(own);
    if (found == FOutbox.received.end()) return false;
    for (const vr::ServerMessage& message : found->second) {
      if (message.has_notice() && NoticeText(message) == QString::fromUtf8(text)) return true;
    }
    return false;
  }
  bool ToldOutranked(SessionId own) { return Told(own, rooms::texts::kTargetOutranks); }
  // Those without the right at all hear that instead.
  bool Refused(SessionId own) { return ToldOutranked(own) || Told(own, rooms::texts::kNoRight); }
};

TEST_F(FaultRanks, EveryManagingActionAgainstAnEqualOrHigherRankIsRefused) {
  int refusals = 0;
  for (const uint16_t ownRole : kRoles) {
    for (const uint16_t targetRole : kRoles) {
      for (const NamedAction& action : kActions) {
        SCOPED_TRACE(std::string(action.name) + " by " + std::to_string(ownRole) + " on " +
                     std::to_string(targetRole));
        // Runs for each action too, not just each pair: 13 * 13 * 10 = 1690 halls in all.
        Reopen();
        const uint32_t own = MakeAccount(ownRole, 100);
        const uint32_t target = MakeAccount(targetRole, 100);
        const SessionId ownSession = Enter(own, "pw");
        const SessionId targetSession = Enter(target, "pw");
        // The target asks for the microphone first, or there would be nothing to drop and an
        // untouched target would prove nothing.
        if (action.action == Action::DropFromMic) {
          vr::ClientMessage request;
          request.mutable_mic_request()->set_kind(1);
          FHall->Received(targetSession, request);
        }
        // Drops the messages caused by entering and by the microphone request, since TargetTouched
        // could take a role or microphone state among them for the action's effect.
        FOutbox.received.clear();
        FHall->Received(ownSession, MessageOf(action.action, target));
        // Equal ranks fall on the refused side: 30 on 30 must be refused, 30 on 29 must not be
        // told that the target outranks it.
        if (ownRole <= targetRole) {
          EXPECT_TRUE(Refused(ownSession));
          EXPECT_FALSE(TargetTouched(targetSession));
          ++refusals;
        } else {
          // Says no more than this, because a higher rank may still lack the right to the action
          // and hear kNoRight.
          EXPECT_FALSE(ToldOutranked(ownSession));
        }
      }
    }
  }
  // Of 13 ranks, 13 * 14 / 2 = 91 ordered pairs have the acting rank equal or lower, each tried
  // with 10 actions. The total shows that no combination was passed over.
  EXPECT_EQ(refusals, 91 * 10);
}

TEST_F(FaultRanks, ADeputyCannotKickTheOwnerOfTheRoom) {
  Reopen();
  // Both accounts have role 1, so the difference in rank can come only from the room's record,
  // which is saved before either of them enters.
  const uint32_t owner = MakeAccount(1, 100);
  const uint32_t deputy = MakeAccount(1, 100);
  RoomRecord room = *FStore->FindRoom(1001);
  room.master = owner;
  room.deputies[0] = deputy;
  FStore->SaveRoom(room);
  const SessionId ownerSession = Enter(owner, "pw");
  const SessionId deputySession = Enter(deputy, "pw");
  for (const Action action : {Action::Kick, Action::KickAndBlacklist, Action::Mute}) {
    FHall->Received(deputySession, MessageOf(action, owner));
    // The notice must be the one about rank: kNoRight would not do, as it would leave open whether
    // the owner's standing was weighed.
    EXPECT_TRUE(ToldOutranked(deputySession));
    EXPECT_FALSE(TargetTouched(ownerSession));
  }
}

}  // namespace
