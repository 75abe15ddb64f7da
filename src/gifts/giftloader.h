#pragma once
// The load of the two gift catalogues from the program folder, on a thread
// of its own: the lobby starts it once, right after it is made.

#include <QString>
#include <functional>

class TGiftInfoManager;

// The folder of the lists and the gift pictures, and the lists, relative to
// the program folder.
inline const QString kGiftFolder = QStringLiteral("GiftItem/");
inline const QString kRoomGiftList = kGiftFolder + QStringLiteral("gift.xml");
inline const QString kWorldGiftList = kGiftFolder + QStringLiteral("WorldGift.xml");

// Marks both catalogues as loading (call it on their thread) and returns the
// loader thread's work: each list that exists is loaded into its catalogue,
// then both are finished. The catalogues must outlive the work.
std::function<void()> PrepareGiftCatalogueLoad(TGiftInfoManager& roomGifts,
                                               TGiftInfoManager& worldGifts,
                                               const QString& appPath);
