// The chat view under a steady stream of mixed lines (text, nickname links,
// three emotion pictures each) with its 150-line trim: lines appended per
// second, the slowest single append, and the heap in use after 1,000 and
// after 100,000 lines (the trim must keep it from growing).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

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

QString MixedLine(int n) {
  const QString picture = QStringLiteral("<img src=\"%1emotions/%2.gif\">");
  const QString pictures = picture.arg(g_folder).arg(1) + picture.arg(g_folder).arg(2 + n % 2) +
                           picture.arg(g_folder).arg(4);
  if (n % 7 == 0)
    return QStringLiteral(
               "<FONT STYLE=\"FONT:bold; color: black\">【系统消息】</FONT><FONT STYLE=\"color: "
               "black\">欢迎第%1位用户</FONT><BR>")
        .arg(n);
  if (n % 5 == 0)
    return QStringLiteral(
               "<FONT class=\"red\">您 对 </FONT><a href=\"id:%1:小红\" class=\"red\">小红(%1)</a>"
               "<FONT class=\"red\"> 悄悄说: </FONT>晚上好%2<BR>")
        .arg(n)
        .arg(pictures);
  return QStringLiteral(
             "<a href=\"id:%1:用户%1\" class=\"nickrgb\">用户%1(%1)</a><FONT class=\"nickrgb\"> 对 "
             "大家 说: </FONT><FONT STYLE=\"font:10pt 宋体; color:#000000\">第%1条消息 "
             "%2</FONT><BR>")
      .arg(n)
      .arg(pictures);
}

size_t HeapInUse() { return mallinfo2().uordblks; }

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
    size_t heapAt10k = 0;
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
      if (n == 1000) heapAt1k = HeapInUse();
      if (n == 10000) heapAt10k = HeapInUse();
    }
    // The lines 1,000, 10,000 and 100,000 are at the same place of the trim
    // cycle, 99 lines after a trim, so the page holds as many lines at each.
    const size_t heapAtEnd = HeapInUse();
    state.counters["lines_per_s"] = lines / appending;
    state.counters["slowest_ms"] = slowest;
    state.counters["heap_1k_KiB"] = heapAt1k / 1024.0;
    state.counters["heap_end_KiB"] = heapAtEnd / 1024.0;
    state.counters["heap_growth_KiB"] = (double(heapAtEnd) - double(heapAt1k)) / 1024.0;
    if (heapAt10k > 0 && lines > 10000)
      state.counters["heap_growth_from_10k_KiB"] = (double(heapAtEnd) - double(heapAt10k)) / 1024.0;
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
