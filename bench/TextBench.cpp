// The text field's cost: a one-line 20-character label with the game's
// outline at scale 2.25, redrawn for a new text, and a counter whose
// number changes as during the coin effects.
#include <benchmark/benchmark.h>

#include <string>

#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"

namespace {

struct AtScale {
  explicit AtScale(double s) : saved(MvkCore::scale) { MvkCore::scale = s; }
  ~AtScale() { MvkCore::scale = saved; }
  double saved;
};

void outline(MvkText& t) {
  double blur = 4 * MvkCore::scale;
  t.addGlowFilter(0x000000, 0.7, blur, blur, 100);
}

// Two different 20-character texts, so that every iteration really redraws.
void BM_LabelWithGlowRedraw(benchmark::State& state) {
  AtScale scale(2.25);
  const std::string texts[2] = {"Objective complete!!", "Objectif atteint !!!"};
  auto label = MvkText::create(0, 0, texts[1], "_Heavitas", state.range(0), 0xFFFFFF);
  outline(*label);
  int i = 0;
  for (auto _ : state) {
    label->setText(texts[i++ & 1]);
    benchmark::DoNotOptimize(label->bitmap());
  }
  state.counters["bitmap_w"] = label->bitmap()->width();
  state.counters["bitmap_h"] = label->bitmap()->height();
}
BENCHMARK(BM_LabelWithGlowRedraw)->Arg(20)->Arg(26)->Arg(36)->Unit(benchmark::kMicrosecond);

// Building the label from nothing: construction draws once, the glow once more.
void BM_LabelWithGlowCreate(benchmark::State& state) {
  AtScale scale(2.25);
  for (auto _ : state) {
    auto label = MvkText::create(0, 0, "Objective complete!!", "_Heavitas", 26, 0xFFFFFF);
    outline(*label);
    benchmark::DoNotOptimize(label->bitmap());
  }
}
BENCHMARK(BM_LabelWithGlowCreate)->Unit(benchmark::kMicrosecond);

// A coin counter counting up, with its outline.
void BM_CounterText(benchmark::State& state) {
  AtScale scale(2.25);
  auto counter = MvkText::create(0, 0, "1000", "_Heavitas", 32, 0xFFFFFF);
  outline(*counter);
  int n = 1000;
  for (auto _ : state) {
    counter->setText(std::to_string(++n));
    benchmark::DoNotOptimize(counter->bitmap());
  }
}
BENCHMARK(BM_CounterText)->Unit(benchmark::kMicrosecond);

// The same number written again: no redraw.
void BM_CounterSameText(benchmark::State& state) {
  AtScale scale(2.25);
  auto counter = MvkText::create(0, 0, "1000", "_Heavitas", 32, 0xFFFFFF);
  outline(*counter);
  for (auto _ : state) {
    counter->setText("1000");
    benchmark::DoNotOptimize(counter->bitmap());
  }
}
BENCHMARK(BM_CounterSameText);

}  // namespace

namespace {

// The glow alone, on a label-sized bitmap.
void BM_GlowOnly(benchmark::State& state) {
  auto bmp = Bitmap::create(441, 59);
  bmp->fillRect({20, 15, 400, 30}, 0xFFFFFFFF);
  Glow g{0, 0.7, 9, 9, 100};
  for (auto _ : state) g.applyTo(*bmp);
}
BENCHMARK(BM_GlowOnly)->Unit(benchmark::kMicrosecond);

// The label without a glow.
void BM_LabelRedrawNoGlow(benchmark::State& state) {
  AtScale scale(2.25);
  const std::string texts[2] = {"Objective complete!!", "Objectif atteint !!!"};
  auto label = MvkText::create(0, 0, texts[1], "_Heavitas", 20, 0xFFFFFF);
  int i = 0;
  for (auto _ : state) label->setText(texts[i++ & 1]);
}
BENCHMARK(BM_LabelRedrawNoGlow)->Unit(benchmark::kMicrosecond);

}  // namespace
