#include "gifts/seallist.h"

#include <QFileInfo>
#include <QImage>

#include "app/imagelist.h"

namespace {

// The PNG pictures carry their own transparency; the BMP pictures mark
// theirs with magenta.
constexpr QRgb kNoMask = qRgba(0, 0, 0, 0);
constexpr QRgb kBmpMask = qRgb(255, 0, 255);

int AddPicture(TImageList& list, const QString& fileName, QRgb mask) {
  if (!QFileInfo::exists(fileName)) return -1;
  const QImage picture(fileName);
  if (picture.isNull()) return -1;
  return list.AddMasked(picture.convertToFormat(QImage::Format_ARGB32), mask);
}

}  // namespace

void TSealList::LoadSeals(const QString& appPath, TImageList& windowPictures) {
  if (!FSeals.empty()) return;
  FAppPath = appPath;
  FSeals = ReadSealCatalogue(appPath + "Seal/seal.ini");
  // A seal without its window picture keeps -1 and is drawn without one,
  // so the seals after it keep their own pictures.
  for (TSealInfo& seal : FSeals) {
    seal.BmpIndex = static_cast<int16_t>(
        AddPicture(windowPictures, appPath + SealPictureName(seal.SealID, "bmp"), kBmpMask));
  }
}

const TSealInfo* TSealList::Find(int sealKey) const {
  for (const TSealInfo& seal : FSeals) {
    if (seal.SealKey == sealKey) return &seal;
  }
  return nullptr;
}

int TSealList::SealImageOf(int sealKey, TImageList& listPictures) {
  if (sealKey <= 0) return -1;
  auto* seal = const_cast<TSealInfo*>(Find(sealKey));
  if (!seal) return -1;
  if (seal->PngIndex < 0) {
    seal->PngIndex = static_cast<int16_t>(
        AddPicture(listPictures, FAppPath + SealPictureName(seal->SealID, "png"), kNoMask));
  }
  return seal->PngIndex;
}
