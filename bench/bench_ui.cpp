// Benchmarks of the owner-drawn list under the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <string>
#include <vector>

#include "ui/artwork.h"
#include "ui/fonts.h"
#include "ui/odlistbox.h"

namespace {

std::vector<ui::ODListBox::Line> Lines(int n) {
  std::vector<ui::ODListBox::Line> lines;
  lines.reserve(n);
  for (int i = 0; i < n; ++i)
    lines.push_back({"FILE" + std::to_string(i) + ".TXT        1234 95/12/24 09:05    a 長い名前のファイル", i % 9, 3});
  return lines;
}

struct Window {
  Window() {
    list.resize(640, 480);
    list.setFont(ui::DesignFont());
    list.SetLineHeight(16);
    list.SetPictures(ui::FileListStrip(), 9);
    list.SetHorizontalExtent(128 * 12);
    list.show();
  }
  ui::ODListBox list;
};

// Replacing all lines at once, then showing the first page.
void BM_SetItems(benchmark::State& state) {
  Window w;
  const auto lines = Lines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.list.SetItems(lines);
    w.list.SetTopIndex(0);
    benchmark::DoNotOptimize(w.list.grab());
  }
}
BENCHMARK(BM_SetItems)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Appending line by line and letting pending messages run after every line, as the
// directory readers do.
void BM_AddItemWithPendingMessages(benchmark::State& state) {
  Window w;
  const auto lines = Lines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.list.Clear();
    for (const auto& l : lines) {
      w.list.AddItem(l.text, l.picture, l.indent);
      QCoreApplication::processEvents();
    }
    w.list.SetTopIndex(0);
  }
}
BENCHMARK(BM_AddItemWithPendingMessages)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Moving the top row through a 100 000-line list and drawing each page.
void BM_ScrollAndPaint(benchmark::State& state) {
  Window w;
  w.list.SetItems(Lines(100000));
  int top = 0;
  for (auto _ : state) {
    top = (top + 7919) % 100000;
    w.list.SetTopIndex(top);
    benchmark::DoNotOptimize(w.list.grab());
  }
}
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
