#pragma once
// TSealList: the program's seal list, read once from Seal/seal.ini, with
// the seal window's picture of each seal (loaded with the list) and its
// user-list picture (loaded the first time a user carries the seal).

#include <QString>
#include <vector>

#include "gifts/sealcatalogue.h"

class TImageList;

class TSealList {
 public:
  // Reads appPath + "Seal/seal.ini" and appends each seal's window
  // picture to windowPictures (the data module's imgSeal); does nothing
  // when the list has entries already.
  void LoadSeals(const QString& appPath, TImageList& windowPictures);
  // The list picture index for a user's seal key, -1 for none: a key of 0
  // or below, a key not listed, or a seal whose PNG is missing. The PNG is
  // appended to listPictures (the data module's PngSeal) the first time.
  int SealImageOf(int sealKey, TImageList& listPictures);

  int Count() const { return static_cast<int>(FSeals.size()); }
  const TSealInfo& At(int index) const { return FSeals[static_cast<size_t>(index)]; }
  const TSealInfo* Find(int sealKey) const;

 private:
  QString FAppPath;
  std::vector<TSealInfo> FSeals;  // file order
};
