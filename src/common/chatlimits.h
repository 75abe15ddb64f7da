#pragma once
// How long a chat line may be: the chat frame's input takes no more, and
// the room refuses a longer line before sending it.

inline constexpr int kChatMaxLength = 700;  // as the input counts its length
