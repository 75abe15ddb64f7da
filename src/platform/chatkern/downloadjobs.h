#pragma once
// The download service behind IDownLoadService: one worker thread a task.
//
// Lock: each task's FLock guards its FStopped flag; a notice is posted only
// while the flag is clear and the lock held, so StopDownload (which sets
// the flag under the lock) is the last word. FTasksLock guards FTasks.

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/chatkern/downloadservice.h"

namespace chatkern {

class TDownloadJob {
 public:
  TDownloadJob(uint32_t handle, const TDownloadTask& task);
  ~TDownloadJob();  // stops and waits
  void Stop();

 private:
  void Run();
  bool Fetch(const QString& partPath);
  bool Post(int message, int64_t value);

  const uint32_t FHandle;
  QObject* const FWindow;
  const QString FTarget;
  const QString FSource;
  std::mutex FLock;
  bool FStopped = false;  // guarded by FLock
  std::atomic<bool> FCancel{false};
  std::thread FThread;
};

class TDownLoadService : public IDownLoadService {
 public:
  int32_t QueryInterface(const TDownloadGuid& iid, void** object) override;
  uint32_t AddRef() override { return ++FReferences; }
  uint32_t Release() override;
  int32_t Reserved() override { return 0; }
  uint32_t StartDownload(TDownloadTask task) override;
  int32_t StopDownload(uint32_t task) override;

 private:
  ~TDownLoadService() = default;

  std::atomic<uint32_t> FReferences{1};
  std::mutex FTasksLock;
  std::map<uint32_t, std::unique_ptr<TDownloadJob>> FTasks;  // guarded by FTasksLock
  uint32_t FNextHandle = 1;                                  // guarded by FTasksLock
};

}  // namespace chatkern
