#pragma once
// The chat's pictures: the emotions of the picker with their list
// (faceconfig.xml), the VIP emotions of the "\E" codes, and the colour
// words with their list (word.xml).

#include <QString>

// data: the checkout's data folder; preview: a folder for enlarged copies
// (may be empty). False when a file could not be written.
bool MakeEmotionPictures(const QString& data, const QString& preview);
