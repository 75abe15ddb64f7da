// The chat view under a steady stream of mixed lines (text, nickname links,
// three emotion pictures each) with its 150-line trim: lines appended per
// second, the slowest single append, and the heap in use after 1,000 and
// after 100,000 lines (the trim must keep it from growing).
//
// Single heap figures move by some tens of KiB without any growth: the
// first thousands of lines fill the toolkit's glyph caches, and its painting
// starts and ends worker threads whose allocator caches count as heap in
// use. So the heap is also sampled every 15,000 lines from line 10,000 on,
// and the slope of those samples (what grows with the number of lines) is
// reported beside their spread (the noise).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

#include "chat/htmlchatview.h"
#include "common/apppath.h"

namespace {

// A GIF of solid frames (9-bit codes, cleared often enough that the code
// size never grows).
QByteArray MakeGif(const QList<QColor>& frames, int side, int delayCs) {
  QByteArray gif("GIF89a");
  auto word = [&gif](int v) { gif.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  word(side);
  word(side);
  gif.append(char(0xF7)).append(char(0)).append(char(0));
  for (int i = 0; i < 256; ++i) {
    const QColor c = i < frames.size() ? frames[i] : QColor(Qt::black);
    gif.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
  }
  gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (int f = 0; f < frames.size(); ++f) {
    gif.append("\x21\xF9\x04\x00", 4);
    word(delayCs);
    gif.append(char(0)).append(char(0)).append(char(0x2C));
    word(0);
    word(0);
    word(side);
    word(side);
    gif.append(char(0)).append(char(8));
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    auto put = [&](int code) {
      bits |= quint32(code) << count;
      for (count += 9; count >= 8; count -= 8, bits >>= 8) data.append(char(bits & 0xFF));
    };
    put(256);
    for (int p = 0; p < side * side; ++p) {
      if (p > 0 && p % 200 == 0) put(256);
      put(f);
    }
    put(257);
    if (count > 0) data.append(char(bits & 0xFF));
    for (int at = 0; at < data.size(); at += 255)
      gif.append(char(data.mid(at, 255).size())).append(data.mid(at, 255));
    gif.append(char(0));
  }
  return gif.append(char(0x3B));
}

QString g_folder;

// Line numbers of a fixed width: line 100,000 is as long as line 1,000.
QString Number(int n) { return QStringLiteral("%1").arg(n, 6, 10, QChar('0')); }

QString MixedLine(int n) {
  const QString picture = QStringLiteral("<img src=\"%1emotions/%2.gif\">");
  const QString pictures = picture.arg(g_folder).arg(1) + picture.arg(g_folder).arg(2 + n % 2) +
                           picture.arg(g_folder).arg(4);
  if (n % 7 == 0)
    return QStringLiteral(
               "<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT><FONT STYLE=\"color: "
               "black\">欢迎第%1位用户</FONT><BR>")
        .arg(Number(n));
  if (n % 5 == 0)
    return QStringLiteral(
               "<FONT class=\"red\">您 对 </FONT><a href=\"id:%1:小红\" class=\"red\">小红(%1)</a>"
               "<FONT class=\"red\"> 悄悄说: </FONT>晚上好%2<BR>")
        .arg(Number(n), pictures);
  return QStringLiteral(
             "<a href=\"id:%1:用户%1\" class=\"nickrgb\">用户%1(%1)</a><FONT class=\"nickrgb\"> 对 "
             "大家 说: </FONT><FONT STYLE=\"font:10pt 宋体; color:#000000\">第%1条消息 "
             "%2</FONT><BR>")
      .arg(Number(n), pictures);
}

size_t HeapInUse() { return mallinfo2().uordblks; }

struct THeapSample {
  double Line;
  double KiB;
};

// Least-squares slope of the samples, in KiB per 10,000 lines.
double SlopePer10k(const std::vector<THeapSample>& samples) {
  double meanLine = 0;
  double meanKiB = 0;
  for (const THeapSample& s : samples) {
    meanLine += s.Line / samples.size();
    meanKiB += s.KiB / samples.size();
  }
  double covariance = 0;
  double variance = 0;
  for (const THeapSample& s : samples) {
    covariance += (s.Line - meanLine) * (s.KiB - meanKiB);
    variance += (s.Line - meanLine) * (s.Line - meanLine);
  }
  return variance > 0 ? covariance / variance * 10000 : 0;
}

void BM_AppendMixedLines(benchmark::State& state) {
  const bool scroll = state.range(0) != 0;
  for (auto _ : state) {
    (void)_;
    THtmlChatView view;
    view.resize(520, 360);
    view.show();
    QApplication::processEvents();
    view.InitView();
    view.SetEnableScroll(scroll);
    double slowest = 0;
    size_t heapAt1k = 0;
    std::vector<THeapSample> samples;  // lines 10,000, 25,000, 40,000, ...
    const int lines = static_cast<int>(state.range(1));
    double appending = 0;  // seconds spent in AddMessage
    for (int n = 1; n <= lines; ++n) {
      const QString line = MixedLine(n);
      const auto before = std::chrono::steady_clock::now();
      view.AddMessage(line);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - before;
      slowest = std::max(slowest, took.count());
      appending += took.count() / 1000.0;
      // The program's event loop runs between lines (painting, the
      // pictures' frames); here it runs every ten lines, untimed.
      if (n % 10 == 0) QApplication::processEvents();
      // These lines are all at the same place of the trim cycle, 99 lines
      // after a trim, so the page holds as many lines at each.
      if (n == 1000) heapAt1k = HeapInUse();
      if (n >= 10000 && (n - 10000) % 15000 == 0)
        samples.push_back({double(n), HeapInUse() / 1024.0});
    }
    const size_t heapAtEnd = HeapInUse();
    state.counters["lines_per_s"] = lines / appending;
    state.counters["slowest_ms"] = slowest;
    state.counters["heap_1k_KiB"] = heapAt1k / 1024.0;
    state.counters["heap_end_KiB"] = heapAtEnd / 1024.0;
    state.counters["heap_growth_KiB"] = (double(heapAtEnd) - double(heapAt1k)) / 1024.0;
    if (samples.size() > 1) {
      const auto [least, most] = std::minmax_element(
          samples.begin(), samples.end(),
          [](const THeapSample& a, const THeapSample& b) { return a.KiB < b.KiB; });
      state.counters["heap_growth_from_10k_KiB"] = heapAtEnd / 1024.0 - samples.front().KiB;
      state.counters["heap_slope_KiB_per_10k"] = SlopePer10k(samples);
      state.counters["heap_spread_from_10k_KiB"] = most->KiB - least->KiB;
    }
  }
}
BENCHMARK(BM_AppendMixedLines)
    ->Args({1, 100000})
    ->Args({0, 100000})
    ->ArgNames({"scroll", "lines"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
// A short run of the same (the heap figures compare the lines 1,000 and
// 10,000).
BENCHMARK(BM_AppendMixedLines)
    ->Args({1, 10000})
    ->ArgNames({"scroll", "lines"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  g_folder = QDir(folder.path()).absolutePath() + "/";
  QDir().mkpath(g_folder + "emotions");
  const QList<QList<QColor>> pictures = {
      {Qt::red, Qt::blue}, {Qt::green}, {Qt::yellow, Qt::cyan, Qt::magenta}, {Qt::gray}};
  for (int i = 0; i < pictures.size(); ++i) {
    QFile file(g_folder + QStringLiteral("emotions/%1.gif").arg(i + 1));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(MakeGif(pictures[i], 24, 10));
  }
  QFile::link(QStringLiteral(VELORA_PROGRAM_DIR) + LibraryFileName("Dorvane"),
              g_folder + LibraryFileName("Dorvane"));
  SetAppPath(g_folder);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
