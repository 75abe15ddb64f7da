#pragma once
// The engine library's download service: it fetches one file over HTTP
// into a folder and tells a window of the program how the transfer goes,
// with notices posted to that window's thread (the GUI thread).
//
// Notices, in order: started (the total size), progress (bytes so far,
// never before started), complete (the file is in place), ended (0: the
// transfer failed; the file is then not there). A task that is stopped
// posts nothing more once StopDownload returns.

#include <QEvent>
#include <cstdint>

class QObject;

struct TDownloadGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
  friend bool operator==(const TDownloadGuid&, const TDownloadGuid&) = default;
};

// {1C91B402-2523-43DB-A810-8BE9159E395E}
inline constexpr TDownloadGuid IID_IDownLoadService = {
    0x1C91B402, 0x2523, 0x43DB, {0xA8, 0x10, 0x8B, 0xE9, 0x15, 0x9E, 0x39, 0x5E}};

// The task, handed over by value. Texts are zero-terminated; the folder
// ends with "/".
struct TDownloadTask {
  static constexpr int kTextBytes = 256;
  QObject* Window = nullptr;  // receives the notices
  char FileName[kTextBytes] = {};
  char Folder[kTextBytes] = {};
  char Source[kTextBytes] = {};  // an http:// address
};

// The notice numbers.
enum TDownloadMessage : int {
  dmProgress = 0x19B2,
  dmStarted = 0x19B3,
  dmComplete = 0x19B4,
  dmEnded = 0x19B5,
};

class TDownloadNotice : public QEvent {
 public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 11);
  TDownloadNotice(int message, uint32_t task, int64_t value)
      : QEvent(kType), Message(message), Task(task), Value(value) {}
  const int Message;
  const uint32_t Task;
  const int64_t Value;
};

// Reference counted across the library boundary; the last Release stops
// every task.
class IDownLoadService {
 public:
  virtual int32_t QueryInterface(const TDownloadGuid& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  virtual int32_t Reserved() = 0;
  // A handle above 0; 0 when the task cannot start (no notices then).
  virtual uint32_t StartDownload(TDownloadTask task) = 0;
  // Harmless for a task that ended or that does not exist.
  virtual int32_t StopDownload(uint32_t task) = 0;

 protected:
  ~IDownLoadService() = default;
};

using TCreateDownLoadService = bool (*)(IDownLoadService** service);
