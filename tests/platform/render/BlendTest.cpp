// Blending rows of pixels: SDL's arithmetic on every processor, runs of
// transparent and opaque pixels, and the vector paths bit for bit the plain
// ones on random rows of every length and alignment.
#include "platform/render/Blend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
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

using RowFn = void (*)(const uint32_t*, uint32_t*, int);
struct Path {
  const char* name;
  RowFn vector, plain;
  // What a source pixel may be: premultiplied (no channel past its alpha),
  // an addition's (no alpha), or anything.
  enum { Any, Premultiplied, NoAlpha } pixels;
};
const Path PATHS[] = {
    {"blendRow", blendRow, blendplain::blendRow, Path::Any},
    {"blendPremultipliedRow", blendPremultipliedRow, blendplain::blendPremultipliedRow,
     Path::Premultiplied},
    {"addRow", addRow, blendplain::addRow, Path::NoAlpha},
    {"multiplyRow", multiplyRow, blendplain::multiplyRow, Path::Any},
};

uint32_t sourcePixel(uint32_t& seed, int i, int pixels) {
  // Runs of 8 transparent, opaque and mixed pixels, across the 16-pixel
  // runs the rows are read in.
  uint32_t kind = (i / 8 + next(seed) % 2) % 3;
  uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : next(seed) >> 24;
  uint32_t rgb = next(seed) & 0xFFFFFF;
  if (pixels == Path::Premultiplied) {
    uint32_t r = (rgb >> 16) * alpha / 255, g = (rgb >> 8 & 0xFF) * alpha / 255,
             b = (rgb & 0xFF) * alpha / 255;
    rgb = r << 16 | g << 8 | b;
  }
  if (pixels == Path::NoAlpha) alpha = 0;
  return alpha << 24 | rgb;
}

// Each vector path this processor has, the best one chosen again after.
template <class F>
void forEachVectorPath(F f) {
  std::string best = blendPath();
  for (const char* name : {"AVX2", "SSE2", "NEON"})
    if (chooseBlendPath(name)) {
      SCOPED_TRACE(name);
      f();
    }
  chooseBlendPath(best.c_str());
}

TEST(BlendRow, VectorPathsEqualThePlainOnesAtEveryLengthAndAlignment) {
  forEachVectorPath([] {
    uint32_t seed = 5;
    for (const Path& path : PATHS)
      for (int length = 0; length <= 70; ++length)
        for (int offset = 0; offset < 8; ++offset) {
          std::vector<uint32_t> source(length + 8), vector(length + 16), plain;
          for (int i = 0; i < length; ++i) source[offset + i] = sourcePixel(seed, i, path.pixels);
          for (uint32_t& p : vector) p = next(seed);
          plain = vector;
          int to = (offset * 3) % 8;  // destinations aligned otherwise than sources
          path.vector(source.data() + offset, vector.data() + to, length);
          path.plain(source.data() + offset, plain.data() + to, length);
          ASSERT_EQ(vector, plain) << path.name << ", " << length << " pixels from " << offset;
        }
  });
}

TEST(BlendRow, ModulatedRowsEqualThePlainOnesAtEveryLengthAndAlignment) {
  forEachVectorPath([] {
    uint32_t seed = 3;
    for (int length = 0; length <= 300; length += length < 40 ? 1 : 37)
      for (int offset = 0; offset < 4; ++offset) {
        uint32_t mod = next(seed);
        std::vector<uint32_t> source(length + 4), vector(length + 4), plain;
        for (int i = 0; i < length; ++i) source[offset + i] = sourcePixel(seed, i, Path::Any);
        for (uint32_t& p : vector) p = next(seed);
        plain = vector;
        blendModulatedRow(source.data() + offset, vector.data(), length, mod);
        blendplain::blendModulatedRow(source.data() + offset, plain.data(), length, mod);
        ASSERT_EQ(vector, plain) << "blend, " << length << " pixels from " << offset << std::hex
                                 << ", mod " << mod;
        multiplyModulatedRow(source.data() + offset, vector.data(), length, mod);
        blendplain::multiplyModulatedRow(source.data() + offset, plain.data(), length, mod);
        ASSERT_EQ(vector, plain) << "multiply, " << length << " pixels from " << offset << std::hex
                                 << ", mod " << mod;
      }
  });
}

TEST(BlendRow, EveryAlphaOverEveryDestinationEqualsTheFormula) {
  // All 65,536 pairs of a channel and an alpha, through the vector paths.
  std::vector<uint32_t> source(65536), out(65536), factors(65536), product(65536);
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t d = 0; d < 256; ++d) {
      uint32_t i = a << 8 | d, c = a / 2;  // a premultiplied channel
      source[i] = a << 24 | c << 16 | c << 8 | c;
      out[i] = d * 0x01010101u;
      factors[i] = a * 0x01010101u;
      product[i] = out[i];
    }
  const std::vector<uint32_t> destination = out;
  forEachVectorPath([&] {
    out = product = destination;
    blendPremultipliedRow(source.data(), out.data(), 65536);
    multiplyRow(factors.data(), product.data(), 65536);
    for (uint32_t i = 0; i < 65536; ++i) {
      uint32_t a = i >> 8, d = i & 0xFF, k = 255 - a;
      uint32_t colour = a / 2 + k * d / 255, alpha = a + k * d / 255;
      ASSERT_EQ(out[i], alpha << 24 | colour * 0x010101u) << a << " over " << d;
      ASSERT_EQ(product[i], (a * d / 255) * 0x01010101u) << a << " × " << d;
    }
  });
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

// A faded or tinted picture, blended, added or multiplied: what SDL's
// modulated blits draw, on every processor.
TEST(BlendRow, ModulatedAsSdlsBlitter) {
  const int n = 4096;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, n, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, n, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(source && target);
  auto* s = static_cast<uint32_t*>(source->pixels);
  auto* t = static_cast<uint32_t*>(target->pixels);
  struct Mode {
    SDL_BlendMode sdl;
    void (*ours)(const uint32_t*, uint32_t*, int, uint32_t);
  } modes[] = {{SDL_BLENDMODE_BLEND, blendModulatedRow},
               {SDL_BLENDMODE_ADD, addModulatedRow},
               {SDL_BLENDMODE_MUL, multiplyModulatedRow}};
  uint32_t seed = 21;
  for (const Mode& mode : modes)
    for (uint32_t mod : {0x80FFFFFFu, 0xFF808040u, 0x01FFFFFFu, 0xFEC0FF10u, 0xFFFFFFFFu}) {
      // Unmodulated, SDL blends with its own x86 code: blendRow's arithmetic.
      if (mode.sdl == SDL_BLENDMODE_BLEND && mod == 0xFFFFFFFFu) continue;
      std::vector<uint32_t> ours(n);
      for (int i = 0; i < n; ++i) {
        s[i] = next(seed), t[i] = ours[i] = next(seed);
        if (mode.sdl == SDL_BLENDMODE_MUL) {  // a premultiplied picture, as multiplied ones are
          uint32_t a = s[i] >> 24;
          s[i] = a << 24 | ((s[i] >> 16 & 0xFF) * a / 255) << 16 |
                 ((s[i] >> 8 & 0xFF) * a / 255) << 8 | (s[i] & 0xFF) * a / 255;
        }
      }
      SDL_SetSurfaceBlendMode(source, mode.sdl);
      SDL_SetSurfaceAlphaMod(source, Uint8(mod >> 24));
      SDL_SetSurfaceColorMod(source, Uint8(mod >> 16), Uint8(mod >> 8), Uint8(mod));
      SDL_BlitSurface(source, nullptr, target, nullptr);
      mode.ours(s, ours.data(), n, mod);
      EXPECT_EQ(ours, std::vector<uint32_t>(t, t + n)) << mode.sdl << std::hex << ", mod " << mod;
    }
  SDL_FreeSurface(source);
  SDL_FreeSurface(target);
}

}  // namespace
