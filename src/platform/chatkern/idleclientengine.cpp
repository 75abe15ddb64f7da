#include "platform/chatkern/idleclientengine.h"

namespace chatkern {

TIdleClientEngine::~TIdleClientEngine() { SetSink(nullptr); }

uint32_t TIdleClientEngine::AddRef() { return ++FRefCount; }

uint32_t TIdleClientEngine::Release() {
  const uint32_t left = --FRefCount;
  if (left == 0) delete this;
  return left;
}

void TIdleClientEngine::SetSink(IClientViewSink* sink) {
  if (sink == FSink) return;
  if (sink) sink->AddRef();
  IClientViewSink* old = FSink;
  FSink = sink;
  if (old) old->Release();
}

void TIdleClientEngine::ReleaseEngine() {
  // The sink is dropped at once, even when others still hold the engine:
  // after its creator has ended it, nothing may reach the room window.
  SetSink(nullptr);
  Release();
}

}  // namespace chatkern
