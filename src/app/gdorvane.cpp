#include "app/gdorvane.h"

#include <QApplication>
#include <QFile>

#include "app/errorhandler.h"
#include "app/modulepictures.h"
#include "common/apppath.h"
#include "common/gbk.h"

TgDorvane* gDorvane = nullptr;
TResDLL* gResDLL = nullptr;

namespace {
// The head pictures are drawn over the window colour of the head picker.
constexpr quint32 kFaceListBackground = 14811135;

// A word list is a few kilobytes; a file this large is not one.
constexpr qint64 kMaxWordListBytes = 8 * 1024 * 1024;

}  // namespace

QColor ColorFromTColor(quint32 color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QStringList ReadWordList(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EAppError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
  if (file.size() > kMaxWordListBytes)
    throw EAppError(QStringLiteral("File \"%1\" is too large for a word list").arg(fileName));
  QStringList words;
  for (QByteArray line : file.readAll().split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    // A blank line is no word: it would match everywhere.
    if (line.trimmed().isEmpty()) continue;
    words.append(gbk::decode(line));
  }
  return words;
}

TgDorvane::TgDorvane(TCatalogueStep createCatalogues)
    : FaceList(40, 40, ColorFromTColor(kFaceListBackground)),
      PngSeal(modulepictures::kSealSmallWidth, modulepictures::kSealSmallHeight),
      imgSeal(modulepictures::kSealLargeWidth, modulepictures::kSealLargeHeight) {
  LoadModulePictures();
  try {
    DataModuleCreate(createCatalogues);
  } catch (...) {
    HandleCurrentException();
  }
}

TgDorvane::~TgDorvane() { DataModuleDestroy(); }

void TgDorvane::LoadModulePictures() {
  // The seal lists start empty: seal pictures are appended as the seal
  // list is read, so an index is a load position.
  modulepictures::Init();
  for (int i = 0; i < modulepictures::kUserListCount; ++i)
    pngUserList.append(QImage(modulepictures::UserListPicture(i)));
}

void TgDorvane::DataModuleCreate(const TCatalogueStep& createCatalogues) {
  // Errors of the event loop already reach the handler through the
  // application object (TErrorHandlingApplication); errors of this creation
  // reach it through the constructor.
  FAppPath = AppPath();
  FResDLL = std::make_unique<TResDLL>(FAppPath + LibraryFileName(QStringLiteral("Dorvane")));
  gResDLL = FResDLL.get();
  LoadSkins();
  if (createCatalogues) FCatalogues = createCatalogues();
  LoadFilterList();
  LoadImageLists();
}

void TgDorvane::LoadSkins() {
  const QString folder = FAppPath + QStringLiteral("SkinRes/Default/");
  skinData1.LoadFromFile(folder + QStringLiteral("skin1.skn"));
  skinData2.LoadFromFile(folder + QStringLiteral("skin2.skn"));
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
    ApplySkinToApplication(skinData1, *app);
}

void TgDorvane::LoadFilterList() {
  FilterList = ReadWordList(FAppPath + QStringLiteral("Filter.txt"));
}

void TgDorvane::LoadImageLists() {
  const QString bmp = QStringLiteral("BMP");
  FResDLL->LoadImageList(imgLstUserOrder, QStringLiteral("UserLevel"), bmp);
  FResDLL->LoadImageList(imgLstUserOrder, QStringLiteral("UserOrder"), bmp);
  FResDLL->LoadImageList(imgLstNavigation, QStringLiteral("HallNavigation"), bmp);
  FResDLL->LoadImageList(imgLstMicro, QStringLiteral("MicroType"), bmp);
  FResDLL->LoadImageList(FaceList, QStringLiteral("UserHead"), bmp);
}

void TgDorvane::DataModuleDestroy() {
  if (gResDLL == FResDLL.get()) gResDLL = nullptr;
  FResDLL.reset();
  FCatalogues.reset();
  // The skin goes with the module that holds it: windows made after this
  // (another module, a test) must not inherit it.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app && !skinData1.StyleSheet().isEmpty() && app->styleSheet() == skinData1.StyleSheet())
    app->setStyleSheet(QString());
}
