/*
 * Feeds the room's right rules with roles, VIP kinds, times and switches on both sides of their
 * limits and checks each answer. The rules get what they need as arguments, so no window or engine
 * is made and the tests don't depend on their order. The menu tests build the two parties with
 * Own() and Target() and pass them with the room's record to UserMenuState(), whose result holds a
 * visible and an enabled flag for an item and the choice of captions. Many limits are pinned by
 * neighbouring values, such as 9999 and 10000 ms, so moving one means changing both cases.
 */
#include "room/rights.h"

#include <gtest/gtest.h>

#include "media/userlistrules.h"

using namespace rights;

namespace {

// The braces zero the record first, so whatever is not set here reads as 0 or false.
TRoomSelfInfo Own(uint32_t id, uint16_t role, uint16_t vip) {
  TRoomSelfInfo own{};
  own.SetUserID(id);
  own.SetRole(role);
  own.SetVipKind(vip);
  return own;
}

// The defaults describe an ordinary user: role 1, no microphone, not muted and no seal (-1). A
// test names only what differs from that.
TMenuTarget Target(uint32_t id, uint16_t role = 1, int16_t mic = 0, bool muted = false,
                   int32_t seal = -1) {
  TMenuTarget t;
  t.UserID = id;
  t.Role = role;
  t.MicState = mic;
  t.IsMuted = muted;
  t.SealImage = seal;
  return t;
}

}  // namespace

TEST(RightsTerms, VipManagerAndThousandSeries) {
  EXPECT_FALSE(IsVip(1009));
  EXPECT_TRUE(IsVip(1010));
  EXPECT_FALSE(IsManagerRank(25));
  EXPECT_TRUE(IsManagerRank(29));
  // This series is a band from 1000 to 1099 and not another word for VIP: 1000 belongs to it but
  // lies below the first VIP kind, 1010, while 2010 lies outside it.
  EXPECT_TRUE(IsThousandSeriesVip(1000));
  EXPECT_TRUE(IsThousandSeriesVip(1099));
  EXPECT_FALSE(IsThousandSeriesVip(2010));
}

// The user list's managers' tab takes roles from 25, rights from 29 on.
TEST(RightsTerms, TheListsManagersAreAWiderBandThanTheManagerRank) {
  struct Case {
    const char* what;
    uint16_t role;
    bool listed;
    bool rank;
  };
  const Case cases[] = {
      {"below both", 24, false, false},
      {"listed, without a manager's rights", 25, true, false},
      {"the last role below manager rank", 28, true, false},
      {"a temporary manager", 29, true, true},
      {"the site master", 255, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The two answers differ for roles 25 and 28. Using the list's rule for rights would give
    // those users a manager's powers, and the reverse would drop them from the tab.
    EXPECT_EQ(ListedAsManager(c.role), c.listed);
    EXPECT_EQ(IsManagerRank(c.role), c.rank);
  }
}

// The first row proves the order: a guest at 0 ms, 0 ms after the last line and with 800
// characters would be refused by the later checks too, yet the answer is Muted. The entry wait
// holds for roles 0 and 1 only; role 2 may write at once.
TEST(RightsSendChat, ChecksInOrderAtTheirBoundaries) {
  struct Case {
    const char* what;
    bool muted;
    uint16_t role;
    uint32_t sinceEnter, sinceSend;
    int length;
    SendRefusal expected;
  } cases[] = {
      {"muted first, even for a guest in its first seconds", true, 1, 0, 0, 800,
       SendRefusal::Muted},
      {"a guest 1 ms before its ten seconds", false, 1, 9999, 100000, 10,
       SendRefusal::GuestWaiting},
      {"a guest at its ten seconds", false, 1, 10000, 100000, 10, SendRefusal::None},
      {"role 0 waits as a guest", false, 0, 5000, 100000, 10, SendRefusal::GuestWaiting},
      {"a registered user right after entry", false, 2, 0, 100000, 10, SendRefusal::None},
      {"299 ms after the last line", false, 30, 100000, 299, 10, SendRefusal::TooFast},
      {"300 ms after the last line", false, 30, 100000, 300, 10, SendRefusal::None},
      {"one above the limit", false, 30, 100000, 300, 701, SendRefusal::TooLong},
      {"at the limit", false, 30, 100000, 300, 700, SendRefusal::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table counts on ChatMaxLength being 700, since its last two rows sit at 701 and 700. A
    // changed limit needs changed rows.
    EXPECT_EQ(CheckSendChat(c.muted, c.role, c.sinceEnter, c.sinceSend, c.length, ChatMaxLength),
              c.expected);
  }
}

// The first argument picks the switch: true asks the private one, false the public one. Role 255
// passes whatever the switches say, while 254 is still bound by them.
TEST(RightsSendChat, RoomSwitchesAndTheSiteMaster) {
  TRoomInfo room{};
  room.SetAllowPublicChat(false);
  room.SetAllowPrivateChat(true);
  EXPECT_FALSE(ChatAllowed(false, room, 254));
  // Public chat is off at this point, so a pass for role 1 shows that the private question looks
  // at its own switch alone.
  EXPECT_TRUE(ChatAllowed(true, room, 1));
  room.SetAllowPrivateChat(false);
  EXPECT_FALSE(ChatAllowed(true, room, 235));
  EXPECT_TRUE(ChatAllowed(true, room, 255));
  EXPECT_TRUE(ChatAllowed(false, room, 255));
}

// The right is checked before the target and the target before the spacing. Role 10 is the first
// with the right, a target id must be above 0, and 10000 ms must have passed, with 9999 still too
// soon.
TEST(RightsShake, RightTargetAndSpacing) {
  EXPECT_EQ(CheckShake(9, 5, 100000), ShakeRefusal::NoRight);
  EXPECT_EQ(CheckShake(10, 0, 100000), ShakeRefusal::NoTarget);
  EXPECT_EQ(CheckShake(10, -3, 100000), ShakeRefusal::NoTarget);
  EXPECT_EQ(CheckShake(10, 5, 9999), ShakeRefusal::TooOften);
  EXPECT_EQ(CheckShake(10, 5, 10000), ShakeRefusal::None);
}

TEST(RightsCommands, EmotionNoticeAndRoleThresholds) {
  EXPECT_TRUE(MayInsertEmotion(1, 100, true));
  // Without the flag, a high value in one number does not make up for the other: 1 with 1090 fails
  // and so does 30 with 100, while 2 with 101 passes.
  EXPECT_FALSE(MayInsertEmotion(1, 1090, false));
  EXPECT_FALSE(MayInsertEmotion(30, 100, false));
  EXPECT_TRUE(MayInsertEmotion(2, 101, false));

  TRoomInfo room{};
  room.SetAllowRoomNotice(false);
  // The refusals are told apart so that the user can get the right message: role 29 lacks the
  // right itself, role 234 has it but the room's switch is off. From 235 on the switch no longer
  // matters.
  EXPECT_EQ(CheckRoomNotice(29, room), NoticeRefusal::NoRight);
  EXPECT_EQ(CheckRoomNotice(234, room), NoticeRefusal::NotAllowed);
  EXPECT_EQ(CheckRoomNotice(235, room), NoticeRefusal::None);
  room.SetAllowRoomNotice(true);
  EXPECT_EQ(CheckRoomNotice(30, room), NoticeRefusal::None);

  EXPECT_FALSE(ShowsOwnerSettingButton(60));
  EXPECT_TRUE(ShowsOwnerSettingButton(235));
  EXPECT_FALSE(MayDropFromMic(29));
  EXPECT_TRUE(MayDropFromMic(30));
  // This is not a simple threshold: 70 may see hidden users and 80 may not. Turning the rule into
  // "70 or more" would open it to roles that are refused now.
  EXPECT_TRUE(MaySeeHiddenUsers(70));
  EXPECT_FALSE(MaySeeHiddenUsers(80));
  // The limit here lies one above the 235 that opens the owner's settings, so the two checks can't
  // share a constant.
  EXPECT_FALSE(LoudspeakerOffersNoticeMenu(235));
  EXPECT_TRUE(LoudspeakerOffersNoticeMenu(236));
  EXPECT_FALSE(MayManagePrivateMic(1));
  EXPECT_TRUE(MayManagePrivateMic(2));
  // Role 1 gets in by VIP kind, with 1060 as well as 2025. Kind 2030 doesn't help even role 234,
  // so a higher kind is not always enough.
  EXPECT_TRUE(MayQueryUserDetail(1, 2025));
  EXPECT_TRUE(MayQueryUserDetail(1, 1060));
  EXPECT_FALSE(MayQueryUserDetail(234, 2030));
}

TEST(RightsUserMenu, OrdinaryUserSeesNoManagerItems) {
  const TUserMenuState s = UserMenuState(Own(7, 1, 100), TRoomInfo{}, Target(8));
  EXPECT_FALSE(s[MenuItem::DropUser].Visible);
  EXPECT_FALSE(s[MenuItem::AddMic].Visible);
  EXPECT_TRUE(s[MenuItem::SelectToChat].Visible);
  EXPECT_TRUE(s[MenuItem::SelectToChat].Enabled);
  EXPECT_FALSE(s[MenuItem::ReqMic].Enabled);  // the target holds no private microphone
  // The seal items exclude each other: a target with seal image -1 can be stamped and not cleared,
  // and one with an image can only be cleared.
  EXPECT_TRUE(s[MenuItem::Seal].Enabled);
  EXPECT_FALSE(s[MenuItem::ClearSeal].Enabled);
  EXPECT_FALSE(s[MenuItem::DropAndBlackIP].Visible);
}

TEST(RightsUserMenu, OwnRowOfAVipOfKind1080) {
  const TUserMenuState s = UserMenuState(Own(7, 1, 1080), TRoomInfo{}, Target(7, 1, 0, false, 2));
  EXPECT_TRUE(s[MenuItem::InquiryIP].Enabled);
  EXPECT_TRUE(s[MenuItem::UserInfo].Enabled);
  EXPECT_FALSE(s[MenuItem::Seal].Enabled);
  EXPECT_TRUE(s[MenuItem::ClearSeal].Enabled);
  // Later rules enable the black-list and VIP items again, even on the own row.
  EXPECT_TRUE(s[MenuItem::BlackUser].Enabled);
  // The order of the rules inside UserMenuState() decides these. If the own-row rule ran last, it
  // would switch them off, as it does for SelectToChat and DropUser below.
  EXPECT_TRUE(s[MenuItem::DropAndBlackUser].Enabled);
  EXPECT_TRUE(s[MenuItem::AddVIPMic].Enabled);
  EXPECT_TRUE(s[MenuItem::AddRoomManager].Enabled);
  EXPECT_TRUE(s[MenuItem::DropAndBlackIP].Enabled);
  EXPECT_FALSE(s[MenuItem::SelectToChat].Enabled);
  EXPECT_FALSE(s[MenuItem::DropUser].Enabled);
}

TEST(RightsUserMenu, CaptionsFollowTheTarget) {
  const TRoomSelfInfo manager = Own(7, 50, 100);
  // The target is a temporary manager (29), on the public microphone (1) and muted, so the three
  // captions all offer to undo something: cancel the post, stop the microphone, lift the mute.
  TUserMenuState s = UserMenuState(manager, TRoomInfo{}, Target(8, 29, 1, true));
  EXPECT_EQ(s.TmpManager, TmpManagerCaption::Cancel);
  EXPECT_TRUE(s[MenuItem::AddTmpManager].Enabled);
  EXPECT_TRUE(s.BanChatUnmutes);
  EXPECT_TRUE(s.AddMicStops);
  s = UserMenuState(manager, TRoomInfo{}, Target(8, 1));
  EXPECT_EQ(s.TmpManager, TmpManagerCaption::Appoint);
  EXPECT_FALSE(s.BanChatUnmutes);
  EXPECT_FALSE(s.AddMicStops);
  // Role 30 already stands above a temporary manager. There is nothing to appoint or cancel, so
  // the caption stays and the item is disabled.
  s = UserMenuState(manager, TRoomInfo{}, Target(8, 30));
  EXPECT_EQ(s.TmpManager, TmpManagerCaption::Keep);
  EXPECT_FALSE(s[MenuItem::AddTmpManager].Enabled);
}

TEST(RightsUserMenu, ManagerLevelsNarrowTheItems) {
  // A temporary manager may kick and mute but neither host nor black-list.
  TUserMenuState s = UserMenuState(Own(7, 29, 100), TRoomInfo{}, Target(8, 1, 2));
  EXPECT_TRUE(s[MenuItem::DropUser].Visible);
  EXPECT_TRUE(s[MenuItem::DropUser].Enabled);
  EXPECT_TRUE(s[MenuItem::BanChat].Enabled);
  EXPECT_FALSE(s[MenuItem::AddMic].Enabled);
  EXPECT_FALSE(s[MenuItem::BlackUser].Enabled);
  EXPECT_FALSE(s[MenuItem::InquiryIP].Enabled);
  EXPECT_FALSE(s[MenuItem::UserInfo].Visible);
  // A room manager hosts but does not black-list.
  s = UserMenuState(Own(7, 30, 100), TRoomInfo{}, Target(8, 1, 2));
  EXPECT_TRUE(s[MenuItem::AddMic].Enabled);
  EXPECT_FALSE(s[MenuItem::CancelPriMic].Enabled);
  EXPECT_FALSE(s[MenuItem::BlackUser].Enabled);
  EXPECT_FALSE(s[MenuItem::AddRoomManager].Enabled);
  // A deputy owner black-lists and blocks IPs.
  s = UserMenuState(Own(7, 49, 100), TRoomInfo{}, Target(8, 1, 2));
  EXPECT_TRUE(s[MenuItem::CancelPriMic].Enabled);
  EXPECT_TRUE(s[MenuItem::BlackUser].Enabled);
  EXPECT_TRUE(s[MenuItem::DropAndBlackIP].Visible);
  EXPECT_TRUE(s[MenuItem::AddRoomManager].Enabled);
  EXPECT_FALSE(s[MenuItem::InquiryIP].Enabled);
  EXPECT_TRUE(UserMenuState(Own(7, 235, 100), TRoomInfo{}, Target(8))[MenuItem::UserInfo].Visible);
}

TEST(RightsUserMenu, RoomOwnersAppointManagersWhateverTheirRole) {
  TRoomInfo room{};
  room.SetMasterID(40);
  // Deputies have numbered places from 1 to 4. Using place 3 shows that the rule looks beyond the
  // first.
  room.SetDeputyID(3, 41);
  EXPECT_TRUE(UserMenuState(Own(40, 30, 100), room, Target(8))[MenuItem::AddRoomManager].Enabled);
  EXPECT_TRUE(UserMenuState(Own(41, 30, 100), room, Target(8))[MenuItem::AddRoomManager].Enabled);
  // User 42 has the same role 30 as the two above but no post in this room, so the role alone was
  // not what let them appoint. The next line shows the other way in, VIP kind 1070.
  EXPECT_FALSE(UserMenuState(Own(42, 30, 100), room, Target(8))[MenuItem::AddRoomManager].Enabled);
  EXPECT_TRUE(UserMenuState(Own(42, 30, 1070), room, Target(8))[MenuItem::AddRoomManager].Enabled);
}

TEST(RightsUserMenu, TargetDependentCommands) {
  // State 1 is the public microphone, so hosting takes the user off it. A holder of a private one,
  // state 2, is not on the public one and gets an invitation.
  EXPECT_EQ(HostingAction(1), MicAction::Drop);
  EXPECT_EQ(HostingAction(2), MicAction::Invite);
  // These must agree with the captions tested above for roles 1, 29 and 30. Otherwise the item
  // would say one thing and do another.
  EXPECT_EQ(TmpManagerActionFor(1), TmpManagerAction::Add);
  EXPECT_EQ(TmpManagerActionFor(29), TmpManagerAction::Remove);
  EXPECT_EQ(TmpManagerActionFor(30), TmpManagerAction::None);
  EXPECT_FALSE(MayInviteToVipMic(3));
  EXPECT_TRUE(MayInviteToVipMic(2));
}

// Going from item to action to code and back must end at the same item. The codes are shared with
// the engine and the service, so they can't be renumbered on this side alone.
TEST(RightsUserMenu, EachManagingItemHasItsActionAndBack) {
  struct Case {
    const char* name;
    MenuItem item;
    TManageAction action;
    int32_t code;  // as the engine and the service carry it
  };
  const Case cases[] = {
      {"kick", MenuItem::DropUser, TManageAction::Kick, 1},
      {"kick and blacklist", MenuItem::DropAndBlackUser, TManageAction::KickAndBlacklist, 2},
      {"kick and block the address", MenuItem::DropAndBlackIP, TManageAction::KickAndBlockIp, 3},
      {"blacklist", MenuItem::BlackUser, TManageAction::Blacklist, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ManageActionOf(c.item), c.action);
    EXPECT_EQ(CodeOf(c.action), c.code);
    EXPECT_EQ(ManageItemOf(c.code), c.item);
  }
  // Items that don't manage anybody have no action, and the codes just outside 1 to 4 have no
  // item. Callers therefore have to handle an empty result.
  EXPECT_EQ(ManageActionOf(MenuItem::BanChat), std::nullopt);
  EXPECT_EQ(ManageItemOf(0), std::nullopt);
  EXPECT_EQ(ManageItemOf(5), std::nullopt);
}

// No role below 255 overrides the room's switch, not even 235, which does override the one for
// room notices.
TEST(RightsCommands, DiceWhereTheRoomForbidsThemOnlyForRole255) {
  struct Case {
    const char* what;
    bool roomAllows;
    uint16_t role;
    bool allowed;
  };
  const Case cases[] = {
      {"anyone where the room allows dice", true, 1, true},
      {"a registered user where it does not", false, 1, false},
      {"the room's owner where it does not", false, 50, false},
      {"the staff where it does not", false, 235, false},
      {"role 255 where it does not", false, 255, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DiceAllowedInRoom(c.roomAllows, c.role), c.allowed);
  }
}

// Where the room is not free, the manager rank of 29 is the only way in. There is no VIP way here,
// unlike for a private microphone.
TEST(RightsPublicMic, WhoMayQueue) {
  struct Case {
    const char* what;
    bool roomFree;
    uint16_t role;
    bool allowed;
  };
  const Case cases[] = {
      {"anyone where the room lets everyone", true, 1, true},
      {"a registered user where it does not", false, 1, false},
      {"a role just below manager rank", false, 28, false},
      {"a temporary manager", false, 29, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MayQueueForPublicMic(c.roomFree, c.role), c.allowed);
  }
}

// Where the room is not free, either condition is enough by itself: VIP kind 1010 with role 1, or
// role 29 with kind 100. The refused rows stay just under one limit while failing the other.
TEST(RightsPrivateMic, WhoMayTakeOne) {
  struct Case {
    const char* what;
    bool roomFree;
    uint16_t role;
    uint16_t vip;
    bool allowed;
  };
  const Case cases[] = {
      {"anyone where the room lets everyone", true, 1, 100, true},
      {"a registered user where it does not", false, 1, 100, false},
      {"the last kind below VIP", false, 1, 1009, false},
      {"the first VIP kind", false, 1, 1010, true},
      {"a role just below manager rank", false, 28, 100, false},
      {"a temporary manager", false, 29, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MayTakePrivateMic(c.roomFree, c.role, c.vip), c.allowed);
  }
}

// The owner's kind is decisive and the viewer's VIP kind matters for kind 3 alone. The rows for
// kinds 0, 1 and 5 use a VIP viewer to show that rank opens nothing when there is no private
// microphone to watch.
TEST(RightsPrivateMic, WatchingFollowsTheOwnersKind) {
  struct Case {
    const char* what;
    int16_t ownerKind;
    uint16_t viewerVip;
    PrivateViewing expected;
  };
  const Case cases[] = {
      {"open to everybody admits a registered user", 2, 100, PrivateViewing::Admit},
      {"VIP only admits the first VIP kind", 3, 1010, PrivateViewing::Admit},
      {"VIP only admits a star host", 3, 2012, PrivateViewing::Admit},
      {"VIP only refuses the last kind below VIP", 3, 1009, PrivateViewing::VipOnly},
      {"consent asks the owner even for a VIP", 4, 1080, PrivateViewing::AskOwner},
      {"a public microphone is not watched privately", 1, 1080, PrivateViewing::NotPrivate},
      {"nor is no microphone", 0, 1080, PrivateViewing::NotPrivate},
      {"nor an unknown kind", 5, 1080, PrivateViewing::NotPrivate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PrivateViewingFor(c.ownerKind, c.viewerVip), c.expected);
  }
}

// A user who is not hidden is seen by role 1 too. Hidden ones follow the uneven rule tested above:
// 70 may see them, 69 and 234 may not, and 235 may again.
TEST(RightsPrivateMic, HiddenUsersAreSeenByThoseWhoMaySeeThem) {
  EXPECT_TRUE(MaySeeUser(false, 1));
  EXPECT_FALSE(MaySeeUser(true, 1));
  EXPECT_FALSE(MaySeeUser(true, 69));
  EXPECT_TRUE(MaySeeUser(true, 70));
  EXPECT_FALSE(MaySeeUser(true, 234));
  EXPECT_TRUE(MaySeeUser(true, 235));
  EXPECT_TRUE(MaySeeUser(true, 255));
}
