/*
 * Runs a pipeline from the source through conversion, scaling and a caps filter into an appsink,
 * and paints the newest picture. The appsink calls back on a streaming thread, which copies the
 * pixels and queues them to the widget's thread; only there do the picture and the frame count
 * change. Stop raises a generation number, so pictures queued before it are dropped even if
 * another pipeline is already running. The adjustments dialog works on an element of the running
 * pipeline and is therefore deleted with it.
 */
#include "media/videoadjustpreview.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/colorbalance.h>

#include <QMetaObject>
#include <QPainter>

#include "media/videoadjustdialog.h"
#include "platform/mediax/mediadevices.h"

namespace {

// A new element with a reference of our own (not floating).
GstElement* Make(const char* factory) {
  // New elements come with a floating reference; sinking it gives a real one, so the error path in
  // Start can unref each element the same way.
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (element) gst_object_ref_sink(element);
  return element;
}

}  // namespace

TVideoPreview::TVideoPreview(QWidget* parent) : QWidget(parent) {
  mediadevices::EnsureGst();
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TVideoPreview::~TVideoPreview() { Stop(); }

GstElement* TVideoPreview::FromDescription(const QString& description) {
  return mediadevices::FromDescription(description);
}

bool TVideoPreview::StartDevice(int position) {
  GstElement* source = mediadevices::CreateElement(mediadevices::Kind::Camera, position);
  if (!source) {
    // A position without a camera also ends the running preview, just as Start would do before
    // trying a new source.
    Stop();
    return false;
  }
  return Start(source);
}

bool TVideoPreview::Start(GstElement* source) {
  Stop();
  FFrames = 0;
  // Cleared here as well as in Stop, because Stop returns early when no pipeline exists.
  FPicture = QImage();
  update();
  if (!source) return false;
  // From here on the source is owned by this method and must be released or handed to the bin on
  // each way out.
  gst_object_ref_sink(source);
  GstElement* convert = Make("videoconvert");
  GstElement* scale = Make("videoscale");
  GstElement* filter = Make("capsfilter");
  GstElement* sink = Make("appsink");
  if (!convert || !scale || !filter || !sink) {
    for (GstElement* e : {source, convert, scale, filter, sink})
      if (e) gst_object_unref(e);
    return false;
  }
  // The floor of 2 keeps the caps usable for a widget that has no size yet. The size is fixed at
  // start; after a resize, paintEvent stretches the picture to the new rectangle.
  const int w = qMax(2, width()), h = qMax(2, height());
  GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width",
                                      G_TYPE_INT, w, "height", G_TYPE_INT, h, "pixel-aspect-ratio",
                                      GST_TYPE_FRACTION, 1, 1, nullptr);
  g_object_set(filter, "caps", caps, nullptr);
  gst_caps_unref(caps);
  // Only the newest picture matters; the window never waits for a clock.
  g_object_set(sink, "sync", FALSE, "max-buffers", 1, "drop", TRUE, nullptr);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample =
      reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(&TVideoPreview::NewSample);
  // The callback gets a bare pointer to the widget, so the pipeline has to be stopped before the
  // widget dies; the destructor does this through Stop.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);

  GstElement* pipeline = gst_pipeline_new("preview");
  gst_bin_add_many(GST_BIN(pipeline), source, convert, scale, filter, sink, nullptr);
  // The bin holds them now.
  for (GstElement* e : {source, convert, scale, filter, sink}) gst_object_unref(e);
  if (!gst_element_link_many(source, convert, scale, filter, sink, nullptr)) {
    // FPipeline is not set yet, so Stop would not find this pipeline; releasing the bin also
    // releases its elements.
    gst_object_unref(pipeline);
    return false;
  }
  // Stored before the state change so that Stop can clean up if playing fails.
  FPipeline = pipeline;
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    Stop();
    return false;
  }
  return true;
}

void TVideoPreview::Stop() {
  if (FAdjust) {
    // The adjustments belong to the source that is going away.
    FAdjust->close();
    // FAdjust is a QPointer and becomes null here, so the next ShowAdjustments builds a dialog for
    // the new source.
    delete FAdjust;
  }
  if (!FPipeline) return;
  ++FGeneration;
  GstElement* pipeline = FPipeline;
  FPipeline = nullptr;
  // Going to the null state waits for the streaming thread to finish its callback, so it must come
  // before the pipeline is released.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  FPicture = QImage();
  update();
}

int TVideoPreview::NewSample(GstAppSink* sink, void* data) {
  auto* self = static_cast<TVideoPreview*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (!sample) return GST_FLOW_OK;
  GstCaps* caps = gst_sample_get_caps(sample);
  GstStructure* s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
  int w = 0, h = 0;
  if (s) {
    gst_structure_get_int(s, "width", &w);
    gst_structure_get_int(s, "height", &h);
  }
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  QImage picture;
  if (buffer && w > 0 && h > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // Each pixel takes 4 bytes, so 320 x 240 needs 307200; a smaller buffer is skipped rather than
    // read past its end. The copy is needed because the image only wraps the mapped memory, which
    // is gone after the unmap.
    if (map.size >= static_cast<gsize>(w) * h * 4)
      picture = QImage(map.data, w, h, w * 4, QImage::Format_RGB32).copy();
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  if (picture.isNull()) return GST_FLOW_OK;
  const int generation = self->FGeneration.load();
  // Queued, so the streaming thread never waits for the widget's thread; a blocking call could
  // deadlock with Stop, which waits for the streaming thread. With self as the context, Qt drops
  // the call if the widget is destroyed first.
  QMetaObject::invokeMethod(
      self,
      [self, generation, picture] {
        if (generation != self->FGeneration.load() || !self->FPipeline) return;
        self->FPicture = picture;
        ++self->FFrames;
        self->update();
        emit self->OnFrame();
      },
      Qt::QueuedConnection);
  return GST_FLOW_OK;
}

void TVideoPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The widget is marked as painting all its pixels itself, so the background must be filled even
  // without a picture.
  painter.fillRect(rect(), Qt::black);
  if (!FPicture.isNull()) painter.drawImage(rect(), FPicture);
}

GstElement* TVideoPreview::Balance() const {
  if (!FPipeline) return nullptr;
  GstElement* element = gst_bin_get_by_interface(GST_BIN(FPipeline), GST_TYPE_COLOR_BALANCE);
  if (!element) return nullptr;
  const GList* channels = gst_color_balance_list_channels(GST_COLOR_BALANCE(element));
  // An element may have the interface and still list no channels; that counts as having no
  // adjustments.
  if (!channels) {
    gst_object_unref(element);
    return nullptr;
  }
  return element;
}

bool TVideoPreview::HasAdjustments() const {
  GstElement* balance = Balance();
  if (!balance) return false;
  gst_object_unref(balance);
  return true;
}

TfrmVideoAdjust* TVideoPreview::ShowAdjustments(QWidget* owner) {
  GstElement* balance = Balance();
  if (!balance) return nullptr;
  // An existing dialog is shown again, even one the user closed, and the owner matters only when
  // it is created. The dialog takes its own reference, so the one from Balance can be released
  // next.
  if (!FAdjust) FAdjust = new TfrmVideoAdjust(balance, owner ? owner : this);
  gst_object_unref(balance);
  FAdjust->setWindowModality(Qt::WindowModal);
  FAdjust->show();
  FAdjust->raise();
  return FAdjust;
}
