// The lobby's directory: a document of 500 areas, 50 of them changed since
// the last one (counts, names, a picture, areas gone and new), read and
// merged into the list on the GUI thread.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>

#include "lobby/navigatemanager.h"

namespace {

// Generation 0 gives every area its base values. Generation 1 alters every tenth one: for i = 10
// the count becomes 13 and the picture 2 under the same id 11, while i = 20 also turns id 21 into
// 100021, so one area is gone and another is new. Among 500 areas that makes 25 of each kind.
QByteArray Document(int areas, int generation) {
  QByteArray list;
  for (int i = 0; i < areas; ++i) {
    const bool changed = i % 10 == 0;  // 50 of 500
    int id = i + 1;
    if (changed && generation % 2 && i % 20 == 0) id += 100000;  // gone, and a new one
    const int count = changed ? generation * 3 + i : i;
    const QByteArray name = changed && generation % 2 ? "区域改名" : "区域";
    list += (list.isEmpty() ? "" : ",") +
            QStringLiteral(R"({"%itemid%":%1,"%name%":"%2%3","%kindid%":0,"%imgid%":%4,)"
                           R"("%count%":%5,"%url%":"http://127.0.0.1/mini/area.html?id=%1"})")
                .arg(id)
                .arg(QString::fromUtf8(name))
                .arg(i)
                .arg(changed ? 1 + generation % 2 : 1)
                .arg(count)
                .toUtf8();
  }
  return "response({\"total\":" + QByteArray::number(areas * 10) + ",\"area\":[" + list + "]})";
}

void BM_DirectoryMerge500With50Changes(benchmark::State& state) {
  QListWidget list;
  QLabel total;
  TNavigateManager::TSetup setup;
  setup.Picture = [](int) {
    QPixmap picture(42, 41);
    picture.fill(Qt::darkCyan);
    return picture;
  };
  TNavigateManager manager(&list, &total, setup);
  list.show();
  // Built ahead of the loop so that formatting the text is not timed.
  const QByteArray documents[2] = {Document(500, 0), Document(500, 1)};
  manager.DocumentArrived(documents[0], true);
  // Document 0 is already in the list, so the loop starts with document 1 and then alternates;
  // each timed merge meets 50 differences, never an identical document.
  int generation = 1;
  for (auto _ : state) {
    manager.DocumentArrived(documents[generation % 2], true);
    ++generation;
  }
  state.counters["items"] = list.count();
}
BENCHMARK(BM_DirectoryMerge500With50Changes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Has to precede QApplication, whose constructor picks the platform plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
