/*
 * Loads the engine library from the program folder, asks its exported factory for a download
 * service and holds both until CloseInstance or destruction. CreateInstance starts by closing, so
 * calling it again replaces the earlier pair.
 */
#include "update/downloadservicehelper.h"

#include <QLibrary>

#include "common/apppath.h"
#include "common/log.h"
#include "platform/chatkern/downloadservice.h"

TDownloadServiceHelper::TDownloadServiceHelper() {
  DebugLog("TDownLoadServiceHelper.Create called");
}

TDownloadServiceHelper::~TDownloadServiceHelper() {
  CloseInstance();
  DebugLog("TDownLoadServiceHelper.Destroy called");
}

bool TDownloadServiceHelper::CreateInstance() {
  CloseInstance();
  // QLibrary does not unload on destruction: the service's code stays
  // mapped for as long as anything still runs it.
  auto library = std::make_unique<QLibrary>(AppPath() + LibraryFileName("Chatkern"));
  if (!library->load()) return false;
  auto create = reinterpret_cast<TCreateDownLoadService>(library->resolve("CreateDownLoadService"));
  IDownLoadService* service = nullptr;
  // The fields are set only after these checks, so a failed call leaves both empty.
  if (!create || !create(&service) || !service) return false;
  FService = service;
  FLibrary = std::move(library);
  DebugLog("TDownLoadServiceHelper.CreateInstance successed");
  return true;
}

bool TDownloadServiceHelper::CloseInstance() {
  if (FService) {
    // Cleared before Release, so Service() already gives nullptr while the service lets go.
    IDownLoadService* service = FService;
    FService = nullptr;
    service->Release();
  }
  FLibrary.reset();
  DebugLog("TDownLoadServiceHelper.CloseInstance() successed");
  return true;
}
