#pragma once
// Refusals that the client and the service both give, in UTF-8 (GBK on the
// wire). The client refuses first, for the user's convenience; the service
// refuses again, for the protection; both say the same words.

namespace refusal {

// Sending a chat line.
inline constexpr char kMuted[] = "您在本房间被禁止发言，请联系房主或巡管申请解禁。";
inline constexpr char kGuestWaiting[] = "游客进房间十秒后才能发言!";
inline constexpr char kTooFast[] = "对不起，您说话太快了，请坐下来休息会！";
inline constexpr char kTooLong[] = "您输入的字数超过最大字符限制！";
inline constexpr char kNoPrivateChat[] = "本房间不允许私聊！";
inline constexpr char kNoPublicChat[] = "本房间不允许公聊！";

// Shaking a user's window.
inline constexpr char kNoShakeRight[] = "您没有发送窗口抖动的权限。";
inline constexpr char kNoShakeTarget[] = "请选择一个有效用户。";
inline constexpr char kShakeTooOften[] = "您发送窗口抖动过于频繁，请稍候再发。";

// Anything aimed at a user who has gone.
inline constexpr char kTargetAway[] = "对方不在房间里。";

// Temporary notices.
inline constexpr char kNoNoticeRight[] = "您没有发送临时公告的权限。";
inline constexpr char kNoticeNotAllowed[] = "本房间目前不允许发送临时公告。";

// Personal settings.
inline constexpr char kWrongOldPassword[] = "您输入的旧密码不正确，请重新输入";
inline constexpr char kNoNickName[] = "昵称不能为空";

// Cheques and the points exchange.
inline constexpr char kChequeAmount[] = "提示：支票金额只能是50到5000万";
inline constexpr char kExchangeNegative[] = "兑换的礼品价值不能小于0！";
inline constexpr char kExchangeAbovePoints[] = "兑换的积分不能超过现有礼品积分！";
inline constexpr char kExchangeBelowMinimum[] = "积分大于1000才能兑换！";

// The room's switches and VIP commands.
inline constexpr char kNoColorWord[] = "本房间屏蔽了彩字功能。";
inline constexpr char kVipOnly[] = "注册用户暂时无法使用此功能，请升级成VIP用户！";

}  // namespace refusal
