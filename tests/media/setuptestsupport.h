#pragma once
// What the setup windows' tests share: one PulseAudio server of null
// devices for the whole run, a program folder and a settings store of
// their own, and device lists a test chooses, whose elements are real
// GStreamer test sources.

#include <gst/gst.h>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "common/apppath.h"
#include "media/avwizardform.h"
#include "mediafixture.h"

namespace setuptest {

// Started before the first device list is read, ended at exit.
inline mediatest::PulseServer& Pulse() {
  static mediatest::PulseServer server;
  return server;
}

// A program folder (AppPath) and a settings store in it for the test's
// lifetime.
class TFolder {
 public:
  TFolder() : FStore(FDir.filePath("DedoDare.ini"), QSettings::IniFormat) {
    SetAppPath(FDir.path());
  }
  ~TFolder() { SetAppPath(QString()); }
  QString File(const QString& name) const { return FDir.filePath(name); }
  QSettings* Store() { return &FStore; }
  bool HasAVSet() const { return QFile::exists(File("AVSet.ini")); }
  void WriteAVSet(const QString& lines) {
    QFile ini(File("AVSet.ini"));
    if (ini.open(QIODevice::WriteOnly)) ini.write(("[AVSet]\n" + lines).toUtf8());
  }

 private:
  QTemporaryDir FDir;
  QSettings FStore;
};

inline GstElement* Parse(const char* description) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  GError* error = nullptr;
  GstElement* bin = gst_parse_bin_from_description(description, TRUE, &error);
  if (error) g_error_free(error);
  return bin;
}

inline constexpr char kLiveCamera[] = "videotestsrc is-live=true pattern=ball";
// A test camera with adjustments of its own (hue, saturation, brightness,
// contrast).
inline constexpr char kAdjustableCamera[] = "videotestsrc is-live=true ! videobalance";

// Lists of names a test chooses. Elements: cameras are test sources,
// microphones a live silence, speakers PulseAudio's null sink - so the
// pages run their real pipelines. Which positions were asked for is kept.
struct TFakeDevices {
  QStringList cameras, microphones, speakers;
  const char* camera = kLiveCamera;
  std::vector<std::pair<mediadevices::Kind, int>> asked;

  TAVSetupDevices Devices() {
    TAVSetupDevices devices;
    devices.Names = [this](mediadevices::Kind kind) {
      switch (kind) {
        case mediadevices::Kind::Camera:
          return cameras;
        case mediadevices::Kind::Microphone:
          return microphones;
        case mediadevices::Kind::Speaker:
          return speakers;
      }
      return QStringList();
    };
    devices.Element = [this](mediadevices::Kind kind, int position) -> GstElement* {
      asked.emplace_back(kind, position);
      switch (kind) {
        case mediadevices::Kind::Camera:
          return Parse(camera);
        case mediadevices::Kind::Microphone:
          return Parse("audiotestsrc is-live=true wave=silence samplesperbuffer=80");
        case mediadevices::Kind::Speaker:
          return Parse("fakesink sync=true");
      }
      return nullptr;
    };
    return devices;
  }
};

inline QStringList Names(int count, const QString& stem) {
  QStringList names;
  for (int i = 0; i < count; ++i) names << QStringLiteral("%1 %2").arg(stem).arg(i + 1);
  return names;
}

}  // namespace setuptest
