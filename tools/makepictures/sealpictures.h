#pragma once
// The seals of the program folder's Seal/ folder: seal.ini (GBK) and for
// every seal its window picture (%.3d.bmp, 65x32, magenta transparent) and
// its user-list picture (%.3d.png, 45x22, alpha).

#include <QString>

// Writes everything into folder (created); false when a file failed.
bool MakeSeals(const QString& folder);
