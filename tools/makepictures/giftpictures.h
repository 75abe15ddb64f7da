#pragma once
// The program's gift catalogues (GiftItem/gift.xml and WorldGift.xml) and
// their 30x30 pictures, written together so that every listed gift has its
// picture.

#include <QString>

// Writes the two lists and the pictures into folder (data/GiftItem/); an
// enlarged sheet of every picture goes to preview when it is not empty.
bool WriteGiftCatalogues(const QString& folder, const QString& preview);
