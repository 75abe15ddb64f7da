#pragma once
// TAVEngine2: the audio/video control of a video panel. It captures, sends,
// receives, shows and plays one stream at a time over the media relay, with
// one GStreamer pipeline per open stream, and draws the picture itself.
// Every event is raised on the GUI thread.
//
// Operations, in the order a panel calls them: SetValueA(2500),
// SetValueB(2500), SetTicket, OpenStream; then SetAudioOn, SetVideoOn,
// ZoomIn, SaveSnapshot in any order; CloseStream when the panel is cleared.
// CloseStream and OpenStream again may follow any number of times.
//
// SetValueA sets the ceiling of the video bitrate in kbit/s, clamped to
// 64..600 (600 is all a 320x240 picture at 15 frames a second uses; the
// panels' 2500 means "as good as it gets"). SetValueB sets how long, in
// ms, the sender keeps video packets for retransmission to receivers that
// lost them, clamped to 0..5000 (0: no retransmission). Both apply from
// the next OpenStream.
//
// For the own stream SetAudioOn switches hearing oneself (the own sound
// played on the own speaker, with its level and spectrum events), never
// the sending: the panels switch it off right after opening. For another
// user's stream it switches playing the sound, and with it the events.
//
// Devices come from AVSet.ini in the program folder (see mediadevices.h).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/mediax/mediastats.h"

class TAVEngine2 : public QWidget {
  Q_OBJECT

 public:
  explicit TAVEngine2(QWidget* parent = nullptr);
  ~TAVEngine2() override;

  // own: capture the devices of AVSet.ini and send them to the relay at
  // address:port; otherwise receive, show and play the stream found there.
  // constant is the 100 every caller passes; it is ignored.
  void OpenStream(const QString& address, uint16_t port, int32_t constant, bool own);
  void CloseStream();
  void SetValueA(int32_t value);
  void SetValueB(int32_t value);
  void SetVideoOn(bool on);
  void SetAudioOn(bool on);
  // Shows the picture enlarged in a window of its own.
  void ZoomIn();
  // Writes the current picture as a BMP file: 1 when saved, 0 otherwise.
  int32_t SaveSnapshot(const QString& path);

  // The relay's admission ticket for the next OpenStream (24 bytes, see
  // common/mediarelay.h). Without one the relay admits nothing.
  void SetTicket(const QByteArray& ticket);

  // State for the owner and for tests.
  bool IsOpen() const;
  bool VideoOn() const;
  bool AudioOn() const;
  // The picture shown now; null before the first picture.
  QImage CurrentPicture() const;
  // How the open stream has fared since OpenStream (empty when closed).
  MediaStats Stats() const;

 signals:
  // The first picture is on screen.
  void OnVideoOut(QObject* sender);
  // The level of the sound just played.
  void OnVolumeOut(QObject* sender, uint32_t& volume);
  // fftLength signed 16-bit values, (real, imaginary) pairs of the spectrum
  // of the sound just played; the data are valid only during the call.
  void OnFFTOut(QObject* sender, const int16_t* fftData, int32_t fftLength);
  void OnClick(QObject* sender);
  void OnMouseDown(QObject* sender);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Impl;
  std::unique_ptr<Impl> d;
};
