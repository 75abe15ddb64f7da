#pragma once
// TSoundTest: the setup wizard's sound test. The chosen microphone is
// recorded in buffers of 160 bytes (10 ms of 8 kHz mono 16-bit sound) and
// each buffer is played at once on the chosen speaker, so the user hears
// himself; the peak level of every buffer is measured on the way.
//
// The two ends are GStreamer elements: the devices' own (mediadevices), or
// any element or chain made from a description, so tests and benchmarks
// can put a test source in the microphone's place. A missing microphone
// records silence and a missing speaker plays to nowhere, in time.

#include <QObject>
#include <QString>
#include <atomic>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstPadProbeInfo GstPadProbeInfo;

class TSoundTest : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRate = 8000;
  static constexpr int kBufferBytes = 160;
  static constexpr int kBufferSamples = kBufferBytes / 2;

  explicit TSoundTest(QObject* parent = nullptr);
  ~TSoundTest() override;

  // An element (a bin with ghost pads for a chain) made from a description
  // in gst-launch syntax; nullptr when it does not parse.
  static GstElement* FromDescription(const QString& description);
  // Whether this machine has the elements the test needs.
  static bool Available(QString* error = nullptr);

  // Starts recording from Source and playing on Sink (floating elements,
  // taken over; nullptr for none). A running test is stopped first.
  // Returns false when the pipeline cannot be built or started.
  bool Start(GstElement* source, GstElement* sink);
  // The devices at those positions of the device lists (-1: none).
  bool StartDevices(int microphone, int speaker);
  void Stop();
  bool Running() const { return FPipeline != nullptr; }

  // Of the buffers measured since the last Start: how many, how many were
  // not kBufferBytes long, and the peak of the last one (0 to 32767).
  int Buffers() const { return FBuffers.load(); }
  int OddBuffers() const { return FOddBuffers.load(); }
  int LastPeak() const { return FLastPeak.load(); }
  // The highest peak seen.
  int MaxPeak() const { return FMaxPeak.load(); }

  // The running pipeline, for measurement; nullptr when stopped.
  GstElement* Pipeline() const { return FPipeline; }

 signals:
  // The peak level of one buffer, delivered on the object's thread.
  void OnPeak(int peak);
  // The pipeline failed while running; the test has stopped.
  void OnFailed(const QString& message);

 private:
  static int Probe(GstPad* pad, GstPadProbeInfo* info, void* self);
  void Failed(const QString& message);

  GstElement* FPipeline = nullptr;
  std::atomic<int> FBuffers{0};
  std::atomic<int> FOddBuffers{0};
  std::atomic<int> FLastPeak{0};
  std::atomic<int> FMaxPeak{0};
};
