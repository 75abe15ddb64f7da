#pragma once
// TVideoPreview: a camera's picture in a small window of the setup
// windows, and the camera's own picture adjustments (brightness, contrast,
// saturation, hue and whatever else the device offers) while it runs.
//
// The source is a GStreamer element: the device's own (mediadevices) or
// any element or chain made from a description (tests use test sources).
// Pictures are scaled to the window's size in the pipeline and drawn by
// the widget; nothing is kept when it stops.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <atomic>

typedef struct _GstElement GstElement;
typedef struct _GstAppSink GstAppSink;
#include "media/videoadjustdialog.h"

class TVideoPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TVideoPreview(QWidget* parent = nullptr);
  ~TVideoPreview() override;

  // An element (a bin for a chain) from a gst-launch description, or nullptr.
  static GstElement* FromDescription(const QString& description);

  // Shows Source (a floating element, taken over) at the widget's size;
  // a running preview is stopped first. False when it cannot start.
  bool Start(GstElement* source);
  // The camera at that position of the device list; false when none.
  bool StartDevice(int position);
  void Stop();
  bool Running() const { return FPipeline != nullptr; }

  // Pictures shown since the last Start, and the last of them.
  int Frames() const { return FFrames; }
  const QImage& Picture() const { return FPicture; }

  // Whether the running source has adjustments of its own.
  bool HasAdjustments() const;
  // Opens the adjustments window over Owner (nothing without
  // adjustments); it closes when the preview stops.
  TfrmVideoAdjust* ShowAdjustments(QWidget* owner);
  TfrmVideoAdjust* Adjustments() const { return FAdjust; }

 signals:
  void OnFrame();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static int NewSample(GstAppSink* sink, void* self);
  GstElement* Balance() const;  // a new reference, or nullptr

  GstElement* FPipeline = nullptr;
  QImage FPicture;
  int FFrames = 0;
  std::atomic<int> FGeneration{0};
  QPointer<TfrmVideoAdjust> FAdjust;
};
