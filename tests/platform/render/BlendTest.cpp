// Blending a row of pixels: SDL's x86 arithmetic on every processor, runs of
// transparent and opaque pixels, any length.
#include "platform/render/Blend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t next(uint32_t& seed) { return seed = seed * 1664525 + 1013904223; }

TEST(BlendRow, PixelsAsTheDesktopShowsThem) {
  struct Case {
    uint32_t source, destination, expected;
  } cases[] = {
      {0x80FF0000, 0xFF0000FF, 0xFD7F007E},  // half red over blue
      {0x01FFFFFF, 0xFF000000, 0xFD000000},  // nearly nothing over black
      {0xFE102030, 0xFFFFFFFF, 0xFD0F1F2F},  // nearly opaque over white
      {0x40FFFFFF, 0x00000000, 0x3F3F3F3F},  // over a transparent pixel
      {0x00FFFFFF, 0xFF123456, 0xFF123456},  // transparent: left alone
      {0xFF654321, 0xFF123456, 0xFF654321},  // opaque: copied
  };
  for (const Case& c : cases) {
    uint32_t out = c.destination;
    blendRow(&c.source, &out, 1);
    EXPECT_EQ(out, c.expected) << std::hex << c.source << " over " << c.destination;
  }
}

TEST(BlendRow, RunsOfAnyLengthEqualPixelByPixel) {
  // Rows mixing long transparent and opaque runs with blended pixels, at
  // lengths around the 16-pixel runs the row is read in.
  uint32_t seed = 5;
  for (int length : {1, 15, 16, 17, 31, 32, 33, 100}) {
    std::vector<uint32_t> source(length), row(length), alone(length);
    for (int i = 0; i < length; ++i) {
      uint32_t kind = (i / 8) % 3;
      uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : next(seed) >> 24;
      source[i] = alpha << 24 | (next(seed) & 0xFFFFFF);
      row[i] = alone[i] = next(seed);
    }
    blendRow(source.data(), row.data(), length);
    for (int i = 0; i < length; ++i) blendRow(&source[i], &alone[i], 1);
    EXPECT_EQ(row, alone) << length << " pixels";
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Where SDL blits with its x86 code: pixel for pixel what SDL itself draws.
TEST(BlendRow, SameAsSdlsBlitterOnThisDesktop) {
  const int n = 4096;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, n, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, n, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(source && target);
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  auto* s = static_cast<uint32_t*>(source->pixels);
  auto* t = static_cast<uint32_t*>(target->pixels);
  std::vector<uint32_t> ours(n);
  uint32_t seed = 9;
  for (int i = 0; i < n; ++i) s[i] = next(seed), t[i] = ours[i] = next(seed);
  SDL_BlitSurface(source, nullptr, target, nullptr);
  blendRow(s, ours.data(), n);
  EXPECT_EQ(ours, std::vector<uint32_t>(t, t + n));
  SDL_FreeSurface(source);
  SDL_FreeSurface(target);
}
#endif

}  // namespace
