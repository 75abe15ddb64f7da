#pragma once
// The exports of the engine library. The program links the library for
// SetApplication; the room loads it again by name for CreateClientEngine
// (see room/clientenginehelper.h), so the engine can be replaced by file.

class QCoreApplication;
class IClientEngine;
class IDownLoadService;

#if defined(_WIN32)
#if defined(CHATKERN_BUILD)
#define CHATKERN_API __declspec(dllexport)
#else
#define CHATKERN_API __declspec(dllimport)
#endif
#else
#define CHATKERN_API __attribute__((visibility("default")))
#endif

extern "C" {

// The program's application object, or nullptr when the program shuts
// down. The library keeps it to hand work over to the GUI thread: engine
// answers reach the room's sink only on that thread.
CHATKERN_API void SetApplication(QCoreApplication* application);

// Makes a new engine holding one reference for the caller; the caller
// ends it with ReleaseEngine. False (and *engine nullptr) when none can be
// made.
CHATKERN_API bool CreateClientEngine(IClientEngine** engine);

// Makes the download service holding one reference for the caller (see
// downloadservice.h); false (and *service nullptr) when none can be made.
CHATKERN_API bool CreateDownLoadService(IDownLoadService** service);
}
