#pragma once
// The catalogues every room and the lobby share. The data module owns them:
// they are made empty while it is created, filled by their loaders and
// freed when it is destroyed.

#include <memory>

#include "app/gdorvane.h"
#include "chat/colorwordmanager.h"
#include "chat/emotionmanager.h"
#include "gifts/giftinfomanager.h"
#include "gifts/seallist.h"

class TCatalogues : public TDataModuleCatalogues {
 public:
  TEmotionManager Emotions;
  TGiftInfoManager RoomGifts;
  TGiftInfoManager WorldGifts;
  TColorWordManager ColorWords;
  // Read by the first room window of the process.
  TSealList Seals;

  // The data module's creation step.
  static std::unique_ptr<TDataModuleCatalogues> Create();
};

// The catalogues of gDorvane; nullptr while no data module holds them.
TCatalogues* ProgramCatalogues();
