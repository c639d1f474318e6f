// The art rasteriser's cost on a 1080 × 1920 phone (scale 2.25): warming up
// every bitmap a game screen asks for, from nothing (the art read and drawn)
// and with the art already read, and the cost of a cache hit.
#include <benchmark/benchmark.h>

#include "game/ArtCatalogue.h"
#include "game/Skin.h"
#include "mavik/core/MvkCore.h"
#include "mavik/utils/MvkArt.h"

namespace {

using A = ArtCatalogue;

// Bitmaps are painted when first shown: reading a pixel paints them here,
// so the figures are those of the drawing.
void paint(const BitmapPtr& bmp) { benchmark::DoNotOptimize(bmp->pixel(0, 0)); }
void paint(const std::vector<BitmapPtr>& frames) {
  for (auto& f : frames) paint(f);
}

// What a game screen asks for: the shared background, the tiles and the
// digits of every style, the star, the bright square and the particles
// (a tinted fragment per value colour), the panel, the HUD and its buttons.
void warmGameScreen() {
  paint(MvkArt::getBmpAtFrame(A::BGLandscape, 1));
  paint(MvkArt::getArtBitmaps(A::TileGray));
  paint(MvkArt::getArtBitmaps(A::Numbers));
  paint(MvkArt::getBmpAtFrame(A::StarFor10));
  paint(MvkArt::getBmpAtFrame(A::FlatTileGray));
  paint(MvkArt::getBmpAtFrame(A::Star, 1, 0.75));
  for (uint32_t c : {0xFF5A5Fu, 0xFF9F1Cu, 0xFFD23Fu, 0x8AC926u, 0x2EC4B6u, 0x3A86FFu, 0x6A4CFFu,
                     0xB5179Eu, 0xFF4D9Du, 0xF1C130u}) {
    paint(MvkArt::getBmpAtFrame(A::TileGray, 1, 0.15, false, ColorTransform::fromColor(c)));
  }
  paint(MvkArt::getBmpAtFrame(A::BGGameMap));
  paint(MvkArt::getBmpAtFrame(A::GameLogo, 1, 0.8));
  paint(MvkArt::getBmpAtFrame(A::BtnBlackAlphaLarge, 1));
  paint(MvkArt::getBmpAtFrame(A::BtnBlackAlphaLarge, 2));
  paint(MvkArt::getBmpAtFrame(A::IcoShuffle));
  paint(MvkArt::getBmpAtFrame(A::Coin, 1, 0.8));
  paint(MvkArt::getBmpAtFrame(A::Coin, 1, 1.25));
  paint(MvkArt::getBmpAtFrame(A::BGScore));
  paint(MvkArt::getBmpAtFrame(A::ObjectiveBarBG));
  paint(MvkArt::getBmpAtFrame(A::ObjectiveBarStart));
  paint(MvkArt::getBmpAtFrame(A::ObjectiveBarEnd));
  paint(MvkArt::getBmpAtFrame(A::ObjectiveBarFill, 1, 1, false, std::nullopt, true));
}

void BM_GameScreenArtFromNothing(benchmark::State& state) {
  MvkCore::scale = 2.25;
  for (auto _ : state) {
    MvkArt::resetForTests();
    warmGameScreen();
    benchmark::DoNotOptimize(MvkArt::_artBitmapCache.size());
  }
  state.counters["bitmaps"] = static_cast<double>(MvkArt::_artBitmapCache.size());
}
BENCHMARK(BM_GameScreenArtFromNothing)->Unit(benchmark::kMillisecond);

// What building a game screen costs now: the bitmaps asked for, sized, and
// left to be painted when shown.
void BM_GameScreenArtRequested(benchmark::State& state) {
  MvkCore::scale = 2.25;
  MvkArt::resetForTests();
  for (auto _ : state) {
    MvkArt::_artBitmapCache.clear();
    MvkArt::_artScaleCache.clear();
    MvkArt::getBmpAtFrame(A::BGLandscape, 1);
    MvkArt::getArtBitmaps(A::TileGray);
    MvkArt::getArtBitmaps(A::Numbers);
  }
}
BENCHMARK(BM_GameScreenArtRequested)->Unit(benchmark::kMillisecond);

void BM_GameScreenArtDrawOnly(benchmark::State& state) {
  MvkCore::scale = 2.25;
  MvkArt::resetForTests();
  warmGameScreen();  // reads the art once
  for (auto _ : state) {
    MvkArt::_artBitmapCache.clear();
    MvkArt::_artScaleCache.clear();
    warmGameScreen();
  }
}
BENCHMARK(BM_GameScreenArtDrawOnly)->Unit(benchmark::kMillisecond);

void BM_ArtCacheHit(benchmark::State& state) {
  MvkCore::scale = 2.25;
  MvkArt::resetForTests();
  auto first = MvkArt::getBmpAtFrame(A::Numbers, 31);
  for (auto _ : state) {
    auto bmp = MvkArt::getBmpAtFrame(A::Numbers, 31);
    benchmark::DoNotOptimize(bmp.get());
  }
}
BENCHMARK(BM_ArtCacheHit);

void BM_ArtCacheHitTinted(benchmark::State& state) {
  MvkCore::scale = 2.25;
  MvkArt::resetForTests();
  auto tint = ColorTransform::fromColor(0x3A86FF);
  MvkArt::getBmpAtFrame(A::TileGray, 1, 0.15, false, tint);
  for (auto _ : state) {
    auto bmp = MvkArt::getBmpAtFrame(A::TileGray, 1, 0.15, false, tint);
    benchmark::DoNotOptimize(bmp.get());
  }
}
BENCHMARK(BM_ArtCacheHitTinted);

}  // namespace
