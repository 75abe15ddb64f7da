#pragma once
// The capture and playback devices of this machine and the choice of them
// stored in AVSet.ini, read the same way by the AV control and by the
// setup windows so that a position written by one means the same device
// to the other.

#include <QString>
#include <QStringList>

typedef struct _GstElement GstElement;

namespace mediadevices {

enum class Kind { Camera, Microphone, Speaker };

// Device names in the order the positions of AVSet.ini count them.
QStringList Names(Kind kind);

// A new, floating source or sink element for the device at Position, or
// nullptr when there is no such device.
GstElement* CreateElement(Kind kind, int position);

// Starts GStreamer once for the whole process.
void EnsureGst();

// A bin made from a pipeline description with its unlinked pads as ghost
// pads (a test source in a device's place, say); nullptr when the
// description names an element that does not exist or does not parse.
GstElement* FromDescription(const QString& description);

// What AVSet.ini (section "AVSet" in the program folder) says.
struct Choice {
  int camera = 0;            // VideoDrvIndex; -1 or the device count: none
  int microphone = 0;        // AudioInDrvIndex; -1: none
  int speaker = 0;           // AudioOutDrvIndex; -1: none
  bool echoCancel = true;    // EchoCancel=0 turns the echo canceller off
  bool testSources = false;  // TestSources=1, or VELORA_MEDIA_TEST_SOURCES=1
};
Choice ReadChoice();

}  // namespace mediadevices
