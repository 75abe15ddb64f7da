#pragma once
// What a loudspeaker line costs and how long it may be: the form says it,
// the service charges and checks it.

inline constexpr int kSmallLoudspeakerCoins = 2000;
inline constexpr int kWorldLoudspeakerCoins = 30000;
// The message as typed, in GBK bytes.
inline constexpr int kLoudspeakerMaxLength = 200;

// The coins a line of the kind costs.
constexpr int LoudspeakerCost(bool world) {
  return world ? kWorldLoudspeakerCoins : kSmallLoudspeakerCoins;
}
