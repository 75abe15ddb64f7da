#pragma once
// One open stream of the AV control: the GStreamer pipeline and the relay
// link behind it. The own stream captures (camera and microphone of
// AVSet.ini, or test sources), shows the own picture and sends VP8 and Opus
// over RTP with RTCP; another user's stream receives, decodes, shows and
// plays. Pictures and sound are handed out on GStreamer's streaming threads
// through the callbacks; the owner moves them to its own thread.
//
// Channels on the relay: video (RTP and its RTCP) on channel 1, audio on
// channel 2, one socket each.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/mediax/mediastats.h"
#include "platform/mediax/relaylink.h"

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

class MediaSession {
 public:
  struct Options {
    QString address;
    uint16_t port = 0;
    bool own = false;
    QByteArray ticket;
    int videoKbps = 500;         // ceiling of the video bitrate
    int resendHistoryMs = 1000;  // how long sent video packets are kept for retransmission
    bool videoOn = true;
    bool audioOn = true;
  };
  struct Callbacks {
    // A decoded (or, for the own stream, captured) picture.
    std::function<void(const QImage& picture)> picture;
    // About every 50 ms of played sound: its spectrum as (real, imaginary)
    // pairs and its peak level.
    std::function<void(const std::vector<int16_t>& spectrum, uint32_t level)> sound;
  };
  using Stats = MediaStats;

  MediaSession(Options options, Callbacks callbacks);
  ~MediaSession();
  MediaSession(const MediaSession&) = delete;
  MediaSession& operator=(const MediaSession&) = delete;

  // False when there is nothing to capture (own stream) or the relay
  // address is unusable: then nothing runs.
  bool Start();
  void SetVideoOn(bool on);
  void SetAudioOn(bool on);
  Stats TakeStats();
  RelayLink& Link() { return FLink; }

  // The pipeline's state; public only for the GStreamer callbacks.
  struct Impl;

 private:
  std::unique_ptr<Impl> d;
  RelayLink FLink;
};
