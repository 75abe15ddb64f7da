#pragma once
// Loads the engine library by name and makes its download service, as the
// room's engine loader does for engines.

#include <memory>

class QLibrary;
class IDownLoadService;

class TDownloadServiceHelper {
 public:
  TDownloadServiceHelper();
  ~TDownloadServiceHelper();
  TDownloadServiceHelper(const TDownloadServiceHelper&) = delete;
  TDownloadServiceHelper& operator=(const TDownloadServiceHelper&) = delete;

  // CloseInstance, then load the library and make the service; true only
  // when there is one.
  bool CreateInstance();
  // Drops the service and forgets the library; true.
  bool CloseInstance();
  IDownLoadService* Service() const { return FService; }

 private:
  std::unique_ptr<QLibrary> FLibrary;
  IDownLoadService* FService = nullptr;
};
