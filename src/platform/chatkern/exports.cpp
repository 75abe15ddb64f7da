// The library's exported functions.
#include <new>

#include "platform/chatkern/chatkernapi.h"
#include "platform/chatkern/downloadjobs.h"
#include "platform/chatkern/hostapplication.h"
#include "platform/chatkern/roomengine.h"

extern "C" {

// Entry points with C linkage through which the host program hands over its application object and
// obtains an engine or a download service; a null out pointer or a failed allocation comes back as
// false.
CHATKERN_API void SetApplication(QCoreApplication* application) {
  chatkern::SetHostApplication(application);
}

CHATKERN_API bool CreateClientEngine(IClientEngine** engine) {
  if (!engine) return false;
  *engine = new (std::nothrow) chatkern::TRoomEngine();
  return *engine != nullptr;
}

CHATKERN_API bool CreateDownLoadService(IDownLoadService** service) {
  if (!service) return false;
  *service = new (std::nothrow) chatkern::TDownLoadService();
  return *service != nullptr;
}
}
