// Opening and closing the AV control again and again leaves nothing
// behind: no file descriptors (sockets, pipes, sound connections), no
// threads and no GStreamer objects.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <memory>
#include <string>

#include "mediafixture.h"
#include "platform/mediax/avengine.h"

using namespace mediatest;

namespace {

// The leak tracer is read when GStreamer starts, before any test runs.
const bool kTracing = [] {
  qputenv("GST_TRACERS", "leaks(filters=GstElement)");
  if (qEnvironmentVariableIsEmpty("GST_DEBUG")) qputenv("GST_DEBUG", "GST_TRACER:0");
  return true;
}();

// How many GStreamer elements are alive now, by the leak tracer's count.
int LiveGstObjects() {
  GList* tracers = gst_tracing_get_active_tracers();
  int count = -1;
  for (GList* item = tracers; item; item = item->next) {
    GstTracer* tracer = GST_TRACER(item->data);
    if (g_strcmp0(G_OBJECT_TYPE_NAME(tracer), "GstLeaksTracer") != 0) continue;
    GstStructure* live = nullptr;
    g_signal_emit_by_name(tracer, "get-live-objects", &live);
    const GValue* list = live ? gst_structure_get_value(live, "live-objects-list") : nullptr;
    count = list ? static_cast<int>(gst_value_list_get_size(list)) : 0;
    if (live) gst_structure_free(live);
  }
  g_list_free_full(tracers, gst_object_unref);
  return count;
}

// What went over a control's sockets, for the message of a failed cycle.
std::string Traffic(const char* who, const MediaStats& stats) {
  return std::string(who) + " sent " + std::to_string(stats.videoPacketsSent) + "/" +
         std::to_string(stats.audioPacketsSent) + " and received " +
         std::to_string(stats.videoPacketsReceived) + "/" +
         std::to_string(stats.audioPacketsReceived) + " video/audio packets, " +
         std::to_string(stats.picturesOut) + " pictures; ";
}

TEST(AvEngineCycles, TwentyOpenCloseCyclesLeaveNothingBehind) {
  ASSERT_TRUE(kTracing);
  PulseServer pulse;
  ASSERT_TRUE(pulse.Running());
  RelayRoom room;
  ProgramFolder folder;
  TAVEngine2 publisher, viewer;
  int filesAfterFirst = 0, threadsAfterFirst = 0, objectsAfterFirst = 0;
  for (int cycle = 0; cycle < 20; ++cycle) {
    int pictures = 0;
    auto connection =
        QObject::connect(&viewer, &TAVEngine2::OnVideoOut, [&](QObject*) { ++pictures; });
    Open(publisher, room.Port(), room.Ticket(kPublisher), true);
    Open(viewer, room.Port(), room.Ticket(kViewer), false);
    ASSERT_TRUE(WaitFor([&] { return pictures == 1; }))
        << "cycle " << cycle << ": " << Traffic("publisher", publisher.Stats())
        << Traffic("viewer", viewer.Stats());
    QObject::disconnect(connection);
    viewer.CloseStream();
    publisher.CloseStream();
    if (cycle == 0) {
      filesAfterFirst = OpenFileCount();
      threadsAfterFirst = ThreadCount();
      objectsAfterFirst = LiveGstObjects();
    }
  }
  EXPECT_LE(OpenFileCount(), filesAfterFirst);
  // GStreamer's shared thread pools may keep an idle thread or two.
  EXPECT_LE(ThreadCount(), threadsAfterFirst + 2);
  ASSERT_GE(objectsAfterFirst, 0) << "the leak tracer is not active";
  EXPECT_LE(LiveGstObjects(), objectsAfterFirst);
}

}  // namespace
