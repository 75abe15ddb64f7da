/*
 * Resolves a factory function from a library loaded at run time and holds the single engine it
 * returns. The members are set together once the factory has succeeded, so a failed CreateInstance
 * leaves the helper empty, the previous engine having been released first.
 */
#include "room/clientenginehelper.h"

#include <QLibrary>

#include "common/apppath.h"
#include "common/log.h"
#include "room/clientengine.h"

TClientEngineHelper::TClientEngineHelper() { DebugLog("TClientEngineHelper.Create called"); }

TClientEngineHelper::~TClientEngineHelper() {
  CloseInstance();
  DebugLog("TClientEngineHelper.Destroy called");
}

bool TClientEngineHelper::CreateInstance() {
  CloseInstance();
  // QLibrary never unloads on destruction, so the library stays mapped
  // after the handle is forgotten: engines and their code outlive it.
  auto library = std::make_unique<QLibrary>(AppPath() + LibraryFileName("Chatkern"));
  if (!library->load()) return false;
  auto create = reinterpret_cast<TCreateClientEngine>(library->resolve("CreateClientEngine"));
  if (!create) return false;
  IClientEngine* engine = nullptr;
  if (!create(&engine) || !engine) return false;
  FEngine = engine;
  FLibrary = std::move(library);
  DebugLog("TClientEngineHelper.CreateInstance successed");
  return true;
}

void TClientEngineHelper::CloseInstance() {
  if (FEngine) {
    // The member is cleared before the release, so Engine() already gives nullptr to code that
    // runs during ReleaseEngine.
    IClientEngine* engine = FEngine;
    FEngine = nullptr;
    engine->ReleaseEngine();
  }
  FLibrary.reset();
  DebugLog("TClientEngineHelper.CloseInstance() successed");
}
