#pragma once
// The service's own texts for refusals and notices, as UTF-8; they go on
// the wire as GBK. The refusals the room window gives as well are shared
// with it (common/refusaltexts.h).

#include "common/refusaltexts.h"

namespace rooms::texts {

inline constexpr char kBadLogin[] = "帐号或密码错误，无法进入房间！";
inline constexpr char kLocked[] = "您的帐号已被锁定，无法进入房间！";
inline constexpr char kNoRoom[] = "房间不存在！";
inline constexpr char kBlacklisted[] = "您已被列入本房间黑名单，无法进入！";
inline constexpr char kClosed[] = "本房间已关闭！";
inline constexpr char kWrongPassword[] = "房间密码错误！";
inline constexpr char kNoHiddenEntry[] = "您没有隐身进入房间的权限！";
inline constexpr char kIpBlocked[] = "您的IP已被本房间封禁，无法进入！";
inline constexpr char kEnteredElsewhere[] = "您的帐号已在别处进入本房间。";
inline constexpr char kKicked[] = "您被管理员请出了房间。";
inline constexpr char kKickedAndBlacklisted[] = "您被管理员请出了房间，并被列入黑名单。";

using refusal::kGuestWaiting;
using refusal::kMuted;
using refusal::kNoPrivateChat;
using refusal::kNoPublicChat;
using refusal::kNoShakeRight;
using refusal::kNoShakeTarget;
using refusal::kShakeTooOften;
using refusal::kTargetAway;
using refusal::kTooFast;
using refusal::kTooLong;
using refusal::kVipOnly;
inline constexpr char kNoDice[] = "本房间不允许掷骰子。";
inline constexpr char kFavoriteAdded[] = "已将本房间加入收藏。";
inline constexpr char kNoFreePublicMic[] = "本房间不允许自由排麦。";
inline constexpr char kNoFreePrivateMic[] = "本房间不允许自由上私麦。";
inline constexpr char kMicQueued[] = "您已排在麦序第%d位，请等候上麦。";
// A store fault: nothing was done, the user may try again.
inline constexpr char kServerBusy[] = "服务器忙，请稍后再试！";
inline constexpr char kNoRight[] = "您没有执行此操作的权限。";
inline constexpr char kTargetOutranks[] = "对方的级别不低于您，您不能对其执行此操作。";
inline constexpr char kNotOnPrivateMic[] = "对方没有上私麦。";
// The owner's nickname and ID.
inline constexpr char kPrivateVideoAsked[] = "已向%1(%2)发出私麦连接请求，请等候对方同意。";
inline constexpr char kPrivateVideoRefused[] = "%1(%2) 拒绝了您的私麦连接请求。";

// Gifts, cheques and the points exchange.
inline constexpr char kNoSuchGift[] = "礼物不存在！";
inline constexpr char kGiftNotGivenThisWay[] = "这个礼物不能这样赠送。";
inline constexpr char kBadGiftCount[] = "赠送的数量无效！";
inline constexpr char kNotEnoughCoins[] = "您的金币不足，赠送失败！";
inline constexpr char kReceiverFull[] = "对方的金币或积分已达上限，赠送失败！";
inline constexpr char kNoSuchReceiver[] = "接收礼物的用户不存在或已离开房间！";
inline constexpr char kNoGiftToSelf[] = "不能给自己赠送礼物！";
inline constexpr char kNoGroupMembers[] = "房间里没有符合条件的用户。";
using refusal::kChequeAmount;
using refusal::kExchangeAbovePoints;
using refusal::kExchangeBelowMinimum;
using refusal::kExchangeNegative;
inline constexpr char kExchangeTooMany[] = "您的金币已达上限，无法兑换！";
// The points given and the coins gained.
inline constexpr char kExchanged[] = "兑换成功：%1积分兑换为%2金币。";

// Room management.
inline constexpr char kNoRoomName[] = "房间名称不能为空！";
inline constexpr char kNoSuchAccount[] = "您设置的帐号不存在！";
inline constexpr char kRoomSettingsSaved[] = "房间设置已保存。";
using refusal::kNoNickName;
using refusal::kNoNoticeRight;
using refusal::kNoticeNotAllowed;
using refusal::kWrongOldPassword;
inline constexpr char kBadNewPassword[] = "新密码无效，请重新设置！";
inline constexpr char kMyInfoSaved[] = "个人资料已修改。";

// Colour words and loudspeakers.
using refusal::kNoColorWord;
// The price of the line.
inline constexpr char kLoudspeakerNoCoins[] = "您的金币不足，发送小喇叭需要%1金币！";

}  // namespace rooms::texts
