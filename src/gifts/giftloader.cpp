/*
 * Marks both catalogues as loading at once and returns the work that later fills and finishes
 * them.
 */
#include "gifts/giftloader.h"

#include <QFileInfo>

#include "gifts/giftinfomanager.h"

namespace {

void LoadIfPresent(TGiftInfoManager& catalogue, const QString& path) {
  if (QFileInfo::exists(path)) catalogue.LoadFromFile(path);
}

}  // namespace

std::function<void()> PrepareGiftCatalogueLoad(TGiftInfoManager& roomGifts,
                                               TGiftInfoManager& worldGifts,
                                               const QString& appPath) {
  // Marked before the work exists, so that a WhenReady call made meanwhile waits instead of
  // running on an empty catalogue.
  roomGifts.BeginLoading();
  worldGifts.BeginLoading();
  return [&roomGifts, &worldGifts, appPath] {
    LoadIfPresent(roomGifts, appPath + kRoomGiftList);
    // Called even when the list is absent or fails to load, since waiting readers would otherwise
    // never run. Room gifts become readable before the world list is read.
    roomGifts.EndLoading();
    LoadIfPresent(worldGifts, appPath + kWorldGiftList);
    worldGifts.EndLoading();
  };
}
