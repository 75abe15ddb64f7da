#pragma once
// The microphone kinds a user can be on, as the engine, the microphone
// menu and the video panels code them.

namespace mickind {
inline constexpr int kNone = -1;           // not on a microphone (an empty panel)
inline constexpr int kLeave = 0;           // leave the microphone
inline constexpr int kPublic = 1;          // public microphone
inline constexpr int kPrivateAll = 2;      // private, open to everybody
inline constexpr int kPrivateVip = 3;      // private, VIP users only
inline constexpr int kPrivateConsent = 4;  // private, needs the owner's consent

// A private microphone of any of the three kinds.
inline constexpr bool IsPrivate(int kind) { return kind >= kPrivateAll && kind <= kPrivateConsent; }
}  // namespace mickind
