#pragma once
// TResDLL: reads pictures and pages from the resource library Dorvane by
// name and resource type. The library's Qt resources (":/dorvane/<TYPE>/<Name>")
// exist exactly while it is loaded, so this loader keeps it loaded from
// creation to destruction. Loaders of one file share one loaded module and
// count their uses of it: the last one destroyed unloads it. (Open the
// library through a TResDLL only; a QLibrary::unload of the same file
// elsewhere unloads it for everybody.)

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <memory>
#include <stdexcept>

#include "app/gifimage.h"
#include "app/imagelist.h"

class QLabel;

// Raised by GetResStream when the library is loaded but holds no resource of
// that name and type.
class EResNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TResDLL {
 public:
  // Stores the file name and loads the library (EnsureLoaded).
  explicit TResDLL(const QString& fileName);
  // Unloads the library when this loader loaded it.
  ~TResDLL();
  TResDLL(const TResDLL&) = delete;
  TResDLL& operator=(const TResDLL&) = delete;

  const QString& FileName() const { return FFileName; }
  bool IsLoaded() const { return FLoaded; }

  // When not loaded: takes a module of that file name already loaded in the
  // process, else loads the file when it exists. Any failure leaves the
  // loader unloaded.
  void EnsureLoaded();

  // A read-only stream over the resource Name of type ResType (its own copy
  // of the bytes, so it outlives an unload). Without a library: nullptr.
  // A missing resource raises EResNotFound.
  std::unique_ptr<QIODevice> GetResStream(const QString& name, const QString& resType);

  // The picture loaders return true only when the picture was read; they
  // never raise, and leave the target unchanged on failure.
  bool LoadJpeg(QImage& image, const QString& name, const QString& resType);
  bool LoadJpeg(QLabel& image, const QString& name, const QString& resType);
  bool LoadBitmap(QImage& bitmap, const QString& name, const QString& resType);
  bool LoadGif(TGifImage& gif, const QString& name, const QString& resType);
  // Reads the resource as a strip and appends its cells (AppendStripCells);
  // true when the strip was read, even if it gave no cell.
  bool LoadImageList(TImageList& imageList, const QString& name, const QString& resType);

  // The resource's bytes; empty without a library or resource. Never raises.
  QByteArray ReadResource(const QString& name, const QString& resType);

 private:
  bool LoadImage(QImage& image, const QString& name, const QString& resType, const char* format);

  QString FFileName;
  QString FModuleKey;  // the process-wide module this loader holds a use of
  bool FLoaded = false;
};

// Cuts a strip into cells of the list's size and appends them row by row,
// left to right. Columns are width / cell width when the width is larger
// than a cell and a multiple of it, else 1; rows likewise with the heights.
// When neither holds nothing is added. Each cell's bottom-left pixel is its
// transparent colour. Returns the number of cells added.
int AppendStripCells(TImageList& imageList, const QImage& strip);
