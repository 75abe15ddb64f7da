// The user search: GetPinyin over 100,000 Chinese nicknames, and one key
// typed into the user list's search box of a room of 5,000 users, from the
// key to the filtered list.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <random>
#include <vector>

#include "common/gbk.h"
#include "media/pinyin.h"
#include "media/userlistpanel.h"

namespace {

// Nicknames of two to four common characters with a digit now and then.
std::vector<QByteArray> Nicknames(int count) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> lead(0xB0, 0xD7), trail(0xA1, 0xF9), length(2, 4), digit(0, 9);
  std::vector<QByteArray> names;
  names.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    QByteArray name;
    for (int n = length(random); n > 0; --n) {
      name += static_cast<char>(lead(random));
      name += static_cast<char>(trail(random));
    }
    if (digit(random) == 0) name += static_cast<char>('0' + digit(random));
    names.push_back(name);
  }
  return names;
}

void BM_GetPinyin100k(benchmark::State& state) {
  const std::vector<QByteArray> names = Nicknames(100000);
  GetPinyin(names.front(), pfWhole, 255);  // the table is made once, before timing
  for (auto _ : state) {
    for (const QByteArray& name : names) {
      benchmark::DoNotOptimize(GetPinyin(name, pfWhole, 255));
      benchmark::DoNotOptimize(GetPinyin(name, pfUnknown, 255));
    }
  }
  state.counters["nicknames/s"] = benchmark::Counter(
      static_cast<double>(names.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetPinyin100k)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke5000(benchmark::State& state) {
  TUserListPanel panel;
  panel.resize(240, 600);
  panel.show();
  panel.SetUserID(1);
  const std::vector<QByteArray> names = Nicknames(5000);
  for (int i = 0; i < 5000; ++i)
    panel.AddUser(20000 + i, gbk::decode(names[static_cast<size_t>(i)]), i % 50 == 0 ? 50 : 1,
                  i % 7 == 0 ? 1010 : 100, 0, static_cast<int16_t>(i % 40 == 0 ? 1 : 0), 1,
                  i % 3 == 0, false, false, -1);
  panel.edtSearch->setFocus();
  QApplication::setActiveWindow(&panel);
  GetPinyin(names.front(), pfWhole, 255);
  for (auto _ : state) {
    state.PauseTiming();
    panel.edtSearch->clear();
    QTest::keyClick(panel.edtSearch, 'z');
    state.ResumeTiming();
    // The second letter of an initials search ("zh"): the list is filtered
    // when the key's handling returns.
    QTest::keyClick(panel.edtSearch, 'h');
    benchmark::DoNotOptimize(panel.RowCount());
  }
  state.counters["rows"] = panel.RowCount();
}
BENCHMARK(BM_SearchKeystroke5000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
