#pragma once
// TgDorvane: the resource data module every window draws on - the skins,
// the image lists, the word filter list and the resource library loader.
// The program makes one (gDorvane) right after start-up.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/imagelist.h"
#include "app/resdll.h"
#include "app/skin.h"

// The shared catalogues (emotions, room and world gifts, colour words) as
// the data module owns them: their types belong to a higher layer, which
// reaches them through its own accessor.
class TDataModuleCatalogues {
 public:
  virtual ~TDataModuleCatalogues() = default;
};

class TgDorvane {
 public:
  // Creates the shared catalogues, empty. The module calls it at its place
  // in the creation order (after the skins, before the word filter list)
  // and frees what it made in DataModuleDestroy.
  using TCatalogueStep = std::function<std::unique_ptr<TDataModuleCatalogues>()>;

  // Runs DataModuleCreate. An error on the way (for instance a missing
  // Filter.txt) goes to the application-wide error handler, which logs it;
  // the steps after it do not run and the module stays usable.
  explicit TgDorvane(TCatalogueStep createCatalogues = {});
  // Runs DataModuleDestroy.
  ~TgDorvane();
  TgDorvane(const TgDorvane&) = delete;
  TgDorvane& operator=(const TgDorvane&) = delete;

  // The program folder this module read its files from.
  const QString& AppFolder() const { return FAppPath; }
  // The resource library loader; nullptr only if creation failed before it.
  TResDLL* ResDLL() const { return FResDLL.get(); }
  // The shared catalogues; nullptr without a creation step or after a
  // creation error before them.
  TDataModuleCatalogues* Catalogues() const { return FCatalogues.get(); }

  TImageList imgLstUserOrder{16, 16};  // "UserLevel" cells, then "UserOrder" cells
  TImageList FaceList;                 // 40x40 head pictures
  TImageList imgLstMicro{16, 16};      // microphone kinds
  TImageList imgLstNavigation{42, 41};
  TImageList PngSeal;         // 45x22 seal pictures
  TImageList imgSeal;         // 65x32 seal pictures
  QList<QImage> pngUserList;  // picture 0 is the manager mark

  TSkinData skinData1;  // the skin of every window
  TSkinData skinData2;

  QStringList FilterList;  // one filtered word a line of Filter.txt

 private:
  void LoadModulePictures();
  void DataModuleCreate(const TCatalogueStep& createCatalogues);
  void DataModuleDestroy();
  void LoadSkins();
  void LoadFilterList();
  void LoadImageLists();

  QString FAppPath;
  std::unique_ptr<TResDLL> FResDLL;
  std::unique_ptr<TDataModuleCatalogues> FCatalogues;
};

// The program's data module and its resource library loader (nullptr
// outside the program's lifetime).
extern TgDorvane* gDorvane;
extern TResDLL* gResDLL;

// The lines of a word list file (GBK): one word a line, line ends CR LF or
// LF, blank lines left out. A missing or unreadable file raises EAppError.
QStringList ReadWordList(const QString& fileName);

// A TColor ($00BBGGRR) as a colour.
QColor ColorFromTColor(quint32 color);
