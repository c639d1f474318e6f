#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/render/Stretch.h"

namespace {

// A part of a picture of noise scaled by stretchLinear and by SDL: the very
// same pixels, whether grown, shrunk, squashed, kept, or cut from within.
TEST(Stretch, ScalesToTheVeryPixelsSdlScalesTo) {
  struct Case {
    int pw, ph;  // the picture
    SDL_Rect part;
    int dw, dh;
  };
  const Case cases[] = {
      {1049, 740, {0, 0, 1049, 740}, 1080, 764},  // a panel growing
      {225, 225, {0, 0, 225, 225}, 150, 150},     // a tile at two thirds
      {162, 162, {0, 0, 162, 162}, 401, 399},     // blown up
      {315, 185, {0, 0, 298, 185}, 331, 206},     // the part within a clip
      {64, 48, {5, 7, 40, 30}, 41, 77},           // cut from within, squashed
      {7, 9, {0, 0, 7, 9}, 3, 2},                 // rounding of the first centre
      {2, 2, {0, 0, 2, 2}, 9, 9},                 // the smallest source
      {50, 50, {0, 0, 50, 50}, 50, 51},           // one axis kept
      {30, 3, {0, 0, 30, 3}, 1, 1},               // one pixel
  };
  std::mt19937 noise(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.part.w << "x" << c.part.h << " -> " << c.dw << "x" << c.dh);
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, c.pw, c.ph, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(picture && sdl);
    auto* px = static_cast<uint32_t*>(picture->pixels);
    for (int i = 0; i < c.pw * c.ph; ++i) px[i] = noise();
    ASSERT_EQ(SDL_SoftStretchLinear(picture, &c.part, sdl, nullptr), 0);
    std::vector<uint32_t> ours(size_t(c.dw) * c.dh + 1, 0xDEADBEEF);
    const auto* from = reinterpret_cast<const uint32_t*>(static_cast<char*>(picture->pixels) +
                                                         c.part.y * picture->pitch) +
                       c.part.x;
    ASSERT_TRUE(
        stretchLinear(from, c.part.w, c.part.h, picture->pitch, ours.data(), c.dw, c.dh, c.dw * 4));
    int differ = 0;
    for (int y = 0; y < c.dh; ++y)
      for (int x = 0; x < c.dw; ++x)
        differ += ours[size_t(y) * c.dw + x] !=
                  reinterpret_cast<uint32_t*>(static_cast<char*>(sdl->pixels) + y * sdl->pitch)[x];
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(ours.back(), 0xDEADBEEFu);  // nothing written past the output
    SDL_FreeSurface(picture);
    SDL_FreeSurface(sdl);
  }
}

TEST(Stretch, LeavesASourceUnderTwoByTwoToSdl) {
  uint32_t one[3] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00}, out[4] = {};
  EXPECT_FALSE(stretchLinear(one, 1, 3, 4, out, 2, 2, 8));
  EXPECT_FALSE(stretchLinear(one, 3, 1, 12, out, 2, 2, 8));
}

}  // namespace

namespace {

// Any part of the output made on its own, row by row, has the pixels it has
// in the whole (a picture scaled straight into the damaged part of a frame).
TEST(Stretch, APartMadeAloneHasThePixelsOfTheWhole) {
  std::mt19937 noise(3);
  std::vector<uint32_t> picture(97 * 61);
  for (uint32_t& p : picture) p = noise();
  for (auto [dw, dh] : {std::pair{150, 90}, std::pair{60, 40}, std::pair{333, 201}}) {
    std::vector<uint32_t> whole(size_t(dw) * dh);
    ASSERT_TRUE(stretchLinear(picture.data(), 97, 61, 97 * 4, whole.data(), dw, dh, dw * 4));
    LinearStretch stretch(picture.data(), 97, 61, 97 * 4, dw, dh);
    for (int k = 0; k < 40; ++k) {
      int x0 = int(noise() % dw), x1 = x0 + 1 + int(noise() % (dw - x0)), y = int(noise() % dh);
      std::vector<uint32_t> part(x1 - x0);
      stretch.row(y, x0, x1, part.data());
      ASSERT_EQ(part, std::vector<uint32_t>(whole.begin() + size_t(y) * dw + x0,
                                            whole.begin() + size_t(y) * dw + x1))
          << dw << "x" << dh << ", row " << y << " columns " << x0 << " to " << x1;
    }
  }
}

}  // namespace
