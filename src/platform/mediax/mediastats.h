#pragma once
// Figures of one open stream of the AV control, for the owner's
// diagnostics, tests and measurements.

#include <cstdint>
#include <vector>

struct MediaStats {
  // Pictures decoded (or, for the own stream, captured) and handed out.
  int64_t picturesOut = 0;
  // Buffers of sound that reached the speaker, and the longest time between
  // two of them.
  int64_t soundBuffersPlayed = 0;
  int longestSoundGapMs = 0;
  // RTP and RTCP packets sent and received on the video and the audio
  // socket.
  uint64_t videoPacketsSent = 0;
  uint64_t videoPacketsReceived = 0;
  uint64_t audioPacketsSent = 0;
  uint64_t audioPacketsReceived = 0;
  // Received streams of test sources: the delay from capture to playing of
  // each tone burst heard (see testsignal.h).
  std::vector<int> burstDelaysMs;
};
