/*
 * Lists the cameras, microphones and speakers GStreamer finds, makes elements from them by
 * position, and reads the chosen positions from AVSet.ini. Names and CreateElement both go through
 * Devices, so a position in the name list means the same entry when an element is made, as long as
 * the set of devices stays the same. Devices and FromDescription initialise GStreamer themselves
 * through EnsureGst.
 */
#include "platform/mediax/mediadevices.h"

#include <gst/gst.h>

#include "common/apppath.h"
#include "common/inifile.h"

namespace mediadevices {

namespace {

const char* ClassOf(Kind kind) {
  switch (kind) {
    case Kind::Camera:
      return "Video/Source";
    case Kind::Microphone:
      return "Audio/Source";
    case Kind::Speaker:
      return "Audio/Sink";
  }
  return "";
}

// A sink's monitor is listed as a source too; it is no microphone.
bool IsMonitor(GstDevice* device) {
  GstStructure* props = gst_device_get_properties(device);
  // A device without properties counts as no monitor and stays in the list.
  if (!props) return false;
  const char* deviceClass = gst_structure_get_string(props, "device.class");
  bool monitor = deviceClass && g_strcmp0(deviceClass, "monitor") == 0;
  gst_structure_free(props);
  return monitor;
}

// The devices of one class, owned by the caller (g_list_free_full with
// gst_object_unref).
GList* Devices(Kind kind) {
  EnsureGst();
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, ClassOf(kind), nullptr);
  GList* all = gst_device_monitor_get_devices(monitor);
  gst_object_unref(monitor);
  GList* kept = nullptr;
  for (GList* item = all; item; item = item->next) {
    auto* device = GST_DEVICE(item->data);
    if (kind == Kind::Microphone && IsMonitor(device)) {
      // The list from the monitor owns one reference per device: it is released here for a skipped
      // one and passes to the kept list otherwise. Freeing the old list later frees only its
      // cells.
      gst_object_unref(device);
      continue;
    }
    kept = g_list_append(kept, device);
  }
  g_list_free(all);
  return kept;
}

}  // namespace

QStringList Names(Kind kind) {
  QStringList names;
  GList* devices = Devices(kind);
  for (GList* item = devices; item; item = item->next) {
    gchar* name = gst_device_get_display_name(GST_DEVICE(item->data));
    names << QString::fromUtf8(name);
    g_free(name);
  }
  g_list_free_full(devices, gst_object_unref);
  return names;
}

GstElement* CreateElement(Kind kind, int position) {
  // A negative position means no device. One past the end finds no list item and gives null as
  // well.
  if (position < 0) return nullptr;
  GList* devices = Devices(kind);
  GstElement* element = nullptr;
  if (GList* item = g_list_nth(devices, static_cast<guint>(position)))
    element = gst_device_create_element(GST_DEVICE(item->data), nullptr);
  g_list_free_full(devices, gst_object_unref);
  return element;
}

Choice ReadChoice() {
  IniFile ini(AppPath() + "AVSet.ini");
  const QString section = "AVSet";
  Choice choice;
  // Position 0, the first device listed, is the fallback for all three kinds.
  choice.camera = ini.ReadInteger(section, "VideoDrvIndex", 0);
  choice.microphone = ini.ReadInteger(section, "AudioInDrvIndex", 0);
  choice.speaker = ini.ReadInteger(section, "AudioOutDrvIndex", 0);
  choice.echoCancel = ini.ReadInteger(section, "EchoCancel", 1) != 0;
  // Either source can switch the test sources on; the environment variable counts only with the
  // value 1 and cannot switch them off.
  choice.testSources = ini.ReadInteger(section, "TestSources", 0) != 0 ||
                       qEnvironmentVariableIntValue("VELORA_MEDIA_TEST_SOURCES") == 1;
  return choice;
}

void EnsureGst() {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
}

GstElement* FromDescription(const QString& description) {
  EnsureGst();
  GError* error = nullptr;
  // TRUE turns unlinked pads into pads of the bin, so the caller can link it like a single
  // element.
  GstElement* bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
  // Any error counts as failure, even if a bin came back with it; that bin is released and null
  // returned.
  if (error) {
    g_error_free(error);
    if (bin) gst_object_unref(bin);
    return nullptr;
  }
  return bin;
}

}  // namespace mediadevices
