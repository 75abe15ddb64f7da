/*
 * Keeps a resource library loaded while loaders use it, and reads its entries as bytes, pictures
 * or strips of cells. Loaders share a table keyed by file path, in which the first user of a file
 * loads it and the last one unloads it. Reads go through GetResStream, which tries the load again
 * if needed, finds the type folder and then the name, and copies the bytes out. ReadResource turns
 * its exception into an empty array, and the picture loaders decode from there.
 */
#include "app/resdll.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <map>
#include <mutex>

namespace {

const QString kRoot = QStringLiteral(":/dorvane");

// Resource names and types are matched without regard to case, as the
// library's callers have always been able to; an exact match is tried first.
QString FindEntry(const QString& folder, const QString& entry) {
  // Only a plain entry name passes; with ".." the joined path would lead out of the folder.
  if (entry.isEmpty() || entry.contains('/') || entry == "." || entry == "..") return QString();
  const QDir dir(folder);
  if (dir.exists(entry)) return dir.filePath(entry);
  const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  for (const QString& candidate : entries) {
    if (candidate.compare(entry, Qt::CaseInsensitive) == 0) return dir.filePath(candidate);
  }
  return QString();
}

QString ResourcePath(const QString& name, const QString& resType) {
  const QString typeFolder = FindEntry(kRoot, resType);
  if (typeFolder.isEmpty()) return QString();
  const QString path = FindEntry(typeFolder, name);
  // An unmatched name gives an empty path, which is no file; a folder of that name is refused too.
  return QFileInfo(path).isFile() ? path : QString();
}

// The modules loaded by TResDLL, by file, with the number of loaders using
// each. QLibrary alone does not count: one unload of a file unloads it for
// every QLibrary of that file.
struct LoadedModule {
  std::unique_ptr<QLibrary> library;
  int users = 0;
};

// Held across load and unload as well as the counting, so no loader can join a module that is just
// being unloaded.
std::mutex gModulesLock;
std::map<QString, LoadedModule> gModules;  // guarded by gModulesLock

// Makes "a/../lib" and "lib" one key, so that both count on the same module. Symbolic links are
// not resolved and keep keys of their own.
QString ModuleKey(const QString& fileName) {
  return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

}  // namespace

TResDLL::TResDLL(const QString& fileName) : FFileName(fileName) { EnsureLoaded(); }

TResDLL::~TResDLL() {
  if (!FLoaded) return;
  const std::lock_guard<std::mutex> lock(gModulesLock);
  const auto found = gModules.find(FModuleKey);
  // With two users, the first destructor lowers the count to 1 and leaves; the second reaches 0
  // and goes on to unload.
  if (found == gModules.end() || --found->second.users > 0) return;
  // Destroying a QLibrary does not unload its file, so this must come before the erase.
  found->second.library->unload();
  gModules.erase(found);
}

void TResDLL::EnsureLoaded() {
  // GetResStream calls this on every read; returning early keeps a loader to a single counted use.
  if (FLoaded || FFileName.isEmpty()) return;
  const QString key = ModuleKey(FFileName);
  const std::lock_guard<std::mutex> lock(gModulesLock);
  const auto found = gModules.find(key);
  if (found != gModules.end()) {
    ++found->second.users;  // the module another loader already holds
  } else {
    if (!QFileInfo(FFileName).isFile()) return;
    auto library = std::make_unique<QLibrary>(FFileName);
    // A failed load leaves no table entry, so a later call can try again.
    if (!library->load()) return;
    gModules[key] = LoadedModule{std::move(library), 1};
  }
  // Kept for the destructor, because a relative file name would give another key after a change of
  // the working directory.
  FModuleKey = key;
  FLoaded = true;
}

std::unique_ptr<QIODevice> TResDLL::GetResStream(const QString& name, const QString& resType) {
  EnsureLoaded();
  if (!FLoaded) return nullptr;
  const QString path = ResourcePath(name, resType);
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
    throw EResNotFound(QStringLiteral("resource %1 of type %2 not found in %3")
                           .arg(name, resType, FFileName)
                           .toStdString());
  auto stream = std::make_unique<QBuffer>();
  stream->setData(file.readAll());
  stream->open(QIODevice::ReadOnly);
  return stream;
}

QByteArray TResDLL::ReadResource(const QString& name, const QString& resType) {
  try {
    const std::unique_ptr<QIODevice> stream = GetResStream(name, resType);
    return stream ? stream->readAll() : QByteArray();
  } catch (const std::exception&) {
    return QByteArray();
  }
}

bool TResDLL::LoadImage(QImage& image, const QString& name, const QString& resType,
                        const char* format) {
  const QByteArray data = ReadResource(name, resType);
  if (data.isEmpty()) return false;
  // Decoded into a local, as a failed loadFromData leaves a null image behind.
  QImage read;
  if (!read.loadFromData(data, format)) return false;
  image = read;
  return true;
}

bool TResDLL::LoadJpeg(QImage& image, const QString& name, const QString& resType) {
  return LoadImage(image, name, resType, "JPEG");
}

bool TResDLL::LoadJpeg(QLabel& image, const QString& name, const QString& resType) {
  QImage read;
  if (!LoadJpeg(read, name, resType)) return false;
  image.setPixmap(QPixmap::fromImage(read));
  return true;
}

bool TResDLL::LoadBitmap(QImage& bitmap, const QString& name, const QString& resType) {
  return LoadImage(bitmap, name, resType, "BMP");
}

bool TResDLL::LoadGif(TGifImage& gif, const QString& name, const QString& resType) {
  const QByteArray data = ReadResource(name, resType);
  return !data.isEmpty() && gif.LoadFromData(data);
}

bool TResDLL::LoadImageList(TImageList& imageList, const QString& name, const QString& resType) {
  QImage strip;
  const bool read = LoadBitmap(strip, name, resType);
  // After a failed read the strip is null, with width and height 0, and adds no cells.
  AppendStripCells(imageList, strip);
  return read;
}

int AppendStripCells(TImageList& imageList, const QImage& strip) {
  const int w = imageList.Width();
  const int h = imageList.Height();
  // For 16x16 cells, a 48x16 strip has columns only. A 40x16 strip has neither, and nor does a
  // 16x16 one, since a single cell is not larger than itself.
  const bool hasColumns = strip.width() > w && strip.width() % w == 0;
  const bool hasRows = strip.height() > h && strip.height() % h == 0;
  if (!hasColumns && !hasRows) return 0;
  // A direction that does not divide counts as one: a 48x20 strip gives three 16x16 cells, and its
  // lowest 4 pixel rows are left out.
  const int columns = hasColumns ? strip.width() / w : 1;
  const int rows = hasRows ? strip.height() / h : 1;
  // Converted first so that pixels beyond the strip get alpha 0. In a 48x10 strip the bottom-left
  // pixel of each 16x16 cell is such a one, and AddMasked then masks nothing.
  const QImage source = strip.convertToFormat(QImage::Format_ARGB32);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // Parts of a cell beyond a too small strip come out transparent.
      const QImage cell = source.copy(w * c, h * r, w, h);
      imageList.AddMasked(cell, cell.pixel(0, h - 1));
    }
  }
  return rows * columns;
}
