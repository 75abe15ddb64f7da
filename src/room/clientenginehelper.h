#pragma once
// Loads the engine library and makes one engine from it. A room window owns
// one helper; the library, once loaded, stays loaded for the process.

#include <memory>

class IClientEngine;
class QLibrary;

class TClientEngineHelper {
 public:
  TClientEngineHelper();
  ~TClientEngineHelper();
  TClientEngineHelper(const TClientEngineHelper&) = delete;
  TClientEngineHelper& operator=(const TClientEngineHelper&) = delete;

  // Ends any engine held, loads the library from the program folder and
  // makes a new engine. True only when an engine was made.
  bool CreateInstance();
  // Ends the engine held (its ReleaseEngine) and forgets the library.
  void CloseInstance();

  // The engine made by the last successful CreateInstance, or nullptr.
  IClientEngine* Engine() const { return FEngine; }

 private:
  IClientEngine* FEngine = nullptr;
  std::unique_ptr<QLibrary> FLibrary;
};
