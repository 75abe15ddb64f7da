// A gift catalogue of 5,000 gifts with their pictures: reading the list and
// the pictures as the loader thread does (goal: under 100 ms), the list
// alone, and the gift panel filled from it and drawn tab by tab.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>

#include "gifts/giftcatalogue.h"
#include "gifts/giftinfomanager.h"
#include "gifts/giftpanel.h"

namespace {

constexpr int kGifts = 5000;
constexpr int kFirstId = 1000;

// The list and one picture a gift, written once into a temporary folder.
class TLargeCatalogue {
 public:
  TLargeCatalogue() {
    QString text = QStringLiteral("<gifts>\r\n");
    for (int category = 1; category <= kGiftCategoryCount; ++category) {
      text += QStringLiteral("<category id=\"%1\">\r\n").arg(category);
      for (int i = category - 1; i < kGifts; i += kGiftCategoryCount) {
        const int id = kFirstId + i;
        text += QStringLiteral(
                    "<gift id=\"%1\" name=\"礼物%1号\" unit=\"个\" type=\"%2\" value=\"%3\" "
                    "simple=\"%4\"/>\r\n")
                    .arg(id)
                    .arg(i % 9)
                    .arg(i * 7 % 10000)
                    .arg(i % 50 == 0 ? 1 : 0);
        QImage picture(kGiftPictureSize, kGiftPictureSize, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i % 360, 160, 230));
        picture.save(FDir.filePath(GiftPictureFileName(id)), "BMP");
      }
      text += QStringLiteral("</category>\r\n");
    }
    text += QStringLiteral("</gifts>\r\n");
    QFile list(Path());
    if (list.open(QIODevice::WriteOnly)) list.write(text.toUtf8());
  }
  QString Path() const { return FDir.filePath(QStringLiteral("gift.xml")); }

 private:
  QTemporaryDir FDir;
};

const TLargeCatalogue& Catalogue() {
  static const TLargeCatalogue catalogue;
  return catalogue;
}

void BM_LoadCatalogueWithPictures(benchmark::State& state) {
  const QString path = Catalogue().Path();
  for (auto _ : state) {
    TGiftInfoManager gifts;
    gifts.LoadFromFile(path);
    if (gifts.Count() != kGifts || !gifts.HasOwnPicture(kGifts - 1)) {
      state.SkipWithError("the catalogue was not read whole");
      return;
    }
    benchmark::DoNotOptimize(gifts.Count());
  }
  state.counters["gifts"] = kGifts;
}
BENCHMARK(BM_LoadCatalogueWithPictures)->Unit(benchmark::kMillisecond);

void BM_ReadListOnly(benchmark::State& state) {
  const QString path = Catalogue().Path();
  for (auto _ : state) {
    TGiftCatalogue gifts;
    gifts.LoadFromFile(path);
    benchmark::DoNotOptimize(gifts.Count());
  }
}
BENCHMARK(BM_ReadListOnly)->Unit(benchmark::kMillisecond);

// A new panel filled from the catalogue, every tab laid out and drawn once.
void BM_FillGiftPanel(benchmark::State& state) {
  TGiftInfoManager gifts;
  gifts.LoadFromFile(Catalogue().Path());
  for (auto _ : state) {
    TGiftPanel panel;
    panel.resize(250, 192);
    panel.LoadGifts(gifts);
    for (int tab = 0; tab < kGiftCategoryCount; ++tab) {
      panel.pgcGift->setCurrentIndex(tab);
      benchmark::DoNotOptimize(panel.grab());
    }
  }
}
BENCHMARK(BM_FillGiftPanel)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
