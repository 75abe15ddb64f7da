// Reading a full chat input back as the text that is sent: a 700-byte
// message (600 bytes of text, 20 emotion pictures of 5 bytes each once they
// are codes) read from the input widget, and the two halves of that read on
// their own - writing the document out, and the grammar over the result.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <cstdio>

#include "chat/chatedit.h"
#include "chat/chatreadback.h"
#include "common/apppath.h"
#include "common/gbk.h"

namespace {

constexpr int kPictures = 20;
constexpr int kMessageBytes = 700;

// 20 runs of text, each followed by a picture: the text is 600 bytes,
// half of them in double-byte characters.
QString MessageHtml() {
  const QString han = QString::fromUtf8("\xE8\x81\x8A\xE5\xA4\xA9");  // two characters, 4 bytes
  QString html;
  for (int i = 0; i < kPictures; ++i) {
    QString text;
    while (gbk::byteLength(text) < 14) text += han;
    while (gbk::byteLength(text) < 30) text += 'a';
    html += text.toHtmlEscaped();
    html += QStringLiteral("<img src=\"%1emotions/%2.gif\">").arg(AppPath()).arg(i % 60 + 1);
  }
  return html;
}

void BM_ReadChatTextFromInput(benchmark::State& state) {
  THtmlChatEdit input;
  const QString html = MessageHtml();
  input.SetInputHtml(html);
  if (gbk::byteLength(input.ReadChatText()) != kMessageBytes) {
    state.SkipWithError("the message is not 700 bytes long");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    input.SetInputHtml(html);
    state.ResumeTiming();
    benchmark::DoNotOptimize(input.ReadChatText());
  }
}
BENCHMARK(BM_ReadChatTextFromInput)->Unit(benchmark::kMicrosecond);

void BM_SerialiseInputDocument(benchmark::State& state) {
  QTextEdit editor;
  editor.setHtml(MessageHtml());
  for (auto _ : state) benchmark::DoNotOptimize(ChatBodyOuterHtml(*editor.document()));
}
BENCHMARK(BM_SerialiseInputDocument)->Unit(benchmark::kMicrosecond);

void BM_ReadBackGrammar(benchmark::State& state) {
  QTextEdit editor;
  editor.setHtml(MessageHtml());
  const QString body = ChatBodyOuterHtml(*editor.document());
  for (auto _ : state) benchmark::DoNotOptimize(ChatTextFromBody(body));
}
BENCHMARK(BM_ReadBackGrammar)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The input is editable only with the resource library's editor page.
  SetAppPath(qEnvironmentVariableIsEmpty("VELORA_PROGRAM_DIR")
                 ? QStringLiteral(VELORA_PROGRAM_DIR)
                 : qEnvironmentVariable("VELORA_PROGRAM_DIR"));
  if (!THtmlChatEdit().HasEditingDocument()) {
    std::fprintf(stderr, "the resource library is missing in %s\n", qPrintable(AppPath()));
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
