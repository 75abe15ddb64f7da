#pragma once
// Where a room window gets its engine: the real one loads the engine
// library; tests hand a fake. The window makes the engine again after a
// connection loss, so the source makes as many as it is asked for.

#include <memory>

class IClientEngine;
class TClientEngineHelper;

class IRoomEngineSource {
 public:
  virtual ~IRoomEngineSource() = default;
  // Ends any engine held and makes a new one; true only when one was made.
  virtual bool CreateInstance() = 0;
  // Ends the engine held.
  virtual void CloseInstance() = 0;
  // The engine made last, or nullptr.
  virtual IClientEngine* Engine() const = 0;
};

// The engine of the engine library, through TClientEngineHelper.
class TLibraryEngineSource : public IRoomEngineSource {
 public:
  TLibraryEngineSource();
  ~TLibraryEngineSource() override;
  bool CreateInstance() override;
  void CloseInstance() override;
  IClientEngine* Engine() const override;

 private:
  std::unique_ptr<TClientEngineHelper> FHelper;
};
