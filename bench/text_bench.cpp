// The cost of the screens' text: the status column's four labels as each frame repaints
// them (smooth edges, figures fitted to the column), one line drawn crisp and smooth, and
// laying out the longest chat page with its line breaks.
#include <benchmark/benchmark.h>

#include <string>

#include "content/prose.h"
#include "platform/controls.h"
#include "platform/fonts.h"

namespace {

using namespace v6;

Font StatusFont() {
  Font f;
  f.height = 12, f.bold = true, f.colour = 0xFFFFFF;
  return f;
}

// The status text of a long run: nine bombs and an eight-digit best score, fitted.
const char* kStatus =
    "名前ヘルプ！！！\r\rHP:9\r\rエナジー:★★★★\r\rブルーボム:ΦΦΦΦΦΦΦΦΦ\r\r弾:1234\r\r"
    "STAGE:7\r距離:1000Km\r\rスコア:12345678pt.\r(Hi-score:60000000pt.)";

void BM_StatusColumnLabels(benchmark::State& state) {
  ControlTree t;
  Label& l = t.Add<Label>(t.root(), "state_l");
  l.SetBounds(460, 16, 149, 185);
  l.font = StatusFont();
  l.colour = 0x00142910;
  l.shrink_to_fit = true;
  l.text = kStatus;
  Canvas c(kClientWidth, kClientHeight);
  for (auto _ : state) {
    t.Paint(c);
    benchmark::DoNotOptimize(c.bitmap().Pixel(500, 50));
  }
}
BENCHMARK(BM_StatusColumnLabels)->Unit(benchmark::kMicrosecond);

void BM_DrawLine(benchmark::State& state) {
  const TextEdges edges = state.range(0) ? TextEdges::Smooth : TextEdges::Crisp;
  Bitmap b(620, 40, 0x00142910);
  const Font f = StatusFont();
  for (auto _ : state) {
    DrawText(b, 4, 4, f, "スコア:12345678pt. 距離:1000Km 弾:1234", Rect{0, 0, 620, 40}, edges);
    benchmark::DoNotOptimize(b.Pixel(10, 10));
  }
  state.SetLabel(state.range(0) ? "smooth" : "crisp");
}
BENCHMARK(BM_DrawLine)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ChatPageLines(benchmark::State& state) {
  Font f;
  f.height = 13, f.bold = true, f.italic = true;
  const std::string page(content::ChatPage(3));
  for (auto _ : state) benchmark::DoNotOptimize(TextLines(f, page, 417 - 2 * kMemoMargin, true));
}
BENCHMARK(BM_ChatPageLines)->Unit(benchmark::kMicrosecond);

}  // namespace
