/*
 * Gives the room window its engine by passing each call on to one TClientEngineHelper, which lives
 * as long as the source.
 */
#include "room/frmroomengine.h"

#include "room/clientenginehelper.h"

TLibraryEngineSource::TLibraryEngineSource() : FHelper(std::make_unique<TClientEngineHelper>()) {}
// Defined here because the header only declares the helper, and unique_ptr needs the complete type
// to delete it.
TLibraryEngineSource::~TLibraryEngineSource() = default;
bool TLibraryEngineSource::CreateInstance() { return FHelper->CreateInstance(); }
void TLibraryEngineSource::CloseInstance() { FHelper->CloseInstance(); }
IClientEngine* TLibraryEngineSource::Engine() const { return FHelper->Engine(); }
