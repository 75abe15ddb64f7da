/*
 * Makes the shared catalogues and finds them again through gDorvane by a checked cast.
 */
#include "room/catalogues.h"

std::unique_ptr<TDataModuleCatalogues> TCatalogues::Create() {
  return std::make_unique<TCatalogues>();
}

TCatalogues* ProgramCatalogues() {
  return gDorvane ? dynamic_cast<TCatalogues*>(gDorvane->Catalogues()) : nullptr;
}
