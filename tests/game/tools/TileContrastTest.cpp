#include "game/tools/TileContrast.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "game/Skin.h"
#include "mavik/utils/MvkArt.h"
#include "support/ScaleGuard.h"

namespace {

constexpr uint32_t TILE = 0x3A86FF;

void setRgb(cairo_t* cr, uint32_t rgb, double a = 1) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                        (rgb & 0xFF) / 255.0, a);
}

// Colours equal but for a few levels of a soft edge.
::testing::AssertionResult near(uint32_t got, uint32_t want) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 4)
      return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
  return ::testing::AssertionSuccess();
}

// A round "number" on a 40 × 40 picture: a disc of one colour, ringed (or
// not) by another, over an optional see-through halo like a soft shadow.
BitmapPtr disc(uint32_t fill, std::optional<uint32_t> ring, double haloAlpha = 0) {
  auto bmp = Bitmap::create(40, 40);
  bmp->paint([&](cairo_t* cr) {
    if (haloAlpha > 0) {
      setRgb(cr, 0x000000, haloAlpha);
      cairo_arc(cr, 20, 20, 16, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    cairo_arc(cr, 20, 20, 12, 0, 2 * M_PI);
    setRgb(cr, fill);
    if (ring) {
      cairo_fill_preserve(cr);
      setRgb(cr, *ring);
      cairo_set_line_width(cr, 5);
      cairo_stroke(cr);
    } else {
      cairo_fill(cr);
    }
  });
  return bmp;
}

// The tile alone, and the tile with the number drawn over it at (10, 10).
struct Drawn {
  BitmapPtr bare, drawn;
};
Drawn onTile(const BitmapPtr& number) {
  Drawn d{Bitmap::create(60, 60, Bitmap::premultiply(0xFF000000u | TILE)),
          Bitmap::create(60, 60, Bitmap::premultiply(0xFF000000u | TILE))};
  d.drawn->paint([&](cairo_t* cr) {
    cairo_surface_t* src = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(number->data()), CAIRO_FORMAT_ARGB32, number->width(),
        number->height(), number->width() * 4);
    cairo_set_source_surface(cr, src, 10, 10);
    cairo_paint(cr);
    cairo_surface_destroy(src);
  });
  return d;
}

TEST(TileContrast, TellsTheFillFromTheOutlineThatMeetsTheTile) {
  struct Case {
    const char* what;
    uint32_t inside;
    std::optional<uint32_t> ring;
    double halo;
    uint32_t fill;
    std::optional<uint32_t> outline;
  };
  for (const auto& c :
       {Case{"light, ringed dark", 0xFFFFFF, 0x1D1A2B, 0, 0xFFFFFF, 0x1D1A2B},
        Case{"dark, ringed light", 0x1D1A2B, 0xFFFFFF, 0, 0x1D1A2B, 0xFFFFFF},
        Case{"one tone", 0xFFFFFF, std::nullopt, 0, 0xFFFFFF, std::nullopt},
        // A soft shadow shows the tile through it: not an outline.
        Case{"one tone on a soft halo", 0xFFFFFF, std::nullopt, 0.3, 0xFFFFFF, std::nullopt},
        // Light grey round white is one tone too (a gradient's two ends),
        // whose median pixel lies in the wider ring.
        Case{"close tones", 0xFFFFFF, 0xE4E4E4, 0, 0xE4E4E4, std::nullopt}}) {
    auto number = disc(c.inside, c.ring, c.halo);
    auto tile = onTile(number);
    auto parts = TileContrast::measure(*number, 10, 10, *tile.drawn, *tile.bare);
    ASSERT_TRUE(parts) << c.what;
    EXPECT_TRUE(near(parts->fill, c.fill)) << c.what;
    EXPECT_EQ(parts->tileUnderFill, TILE) << c.what;
    ASSERT_EQ(parts->outline.has_value(), c.outline.has_value()) << c.what;
    if (c.outline) {
      EXPECT_TRUE(near(*parts->outline, *c.outline)) << c.what;
    }
    EXPECT_GT(parts->fillPixels, 0) << c.what;
    if (c.outline) {
      EXPECT_EQ(parts->tileUnderOutline, TILE) << c.what;
      EXPECT_GT(parts->outlinePixels, 0) << c.what;
    } else {
      EXPECT_EQ(parts->outlinePixels, 0) << c.what;
    }
  }
  auto nothing = Bitmap::create(40, 40);
  auto tile = onTile(nothing);
  EXPECT_FALSE(TileContrast::measure(*nothing, 10, 10, *tile.drawn, *tile.bare));
}

TEST(TileContrast, RelativeLuminanceAsWcagDefinesIt) {
  EXPECT_DOUBLE_EQ(TileContrast::relativeLuminance(0xFFFFFF), 1.0);
  EXPECT_DOUBLE_EQ(TileContrast::relativeLuminance(0x000000), 0.0);
  // #777777 on white is WCAG's well-known 4.48:1.
  double grey = TileContrast::relativeLuminance(0x777777);
  EXPECT_NEAR(1.05 / (grey + 0.05), 4.48, 0.01);
  EXPECT_NEAR(TileContrast::relativeLuminance(0x00FF00), 0.7152, 1e-9);
}

// The real tiles, drawn small: every combination once, each tile coloured
// by its palette under a light face, and the equipped skin kept.
TEST(TileContrast, MeasuresEveryCombinationOfTheRealArt) {
  ScaleGuard scale(1);
  MvkArt::resetForTests();
  Skin::setINumber(4);
  Skin::iColor = 2;
  Skin::iTile = 3;
  auto samples = TileContrast::measureAll(0.25);
  ASSERT_FALSE(Skin::colors.empty());
  EXPECT_EQ(samples.size(), Skin::colors.size() * Skin::skinName.size() * Skin::tiles.size() * 18);
  EXPECT_EQ(Skin::iNumber(), 4);
  EXPECT_EQ(Skin::iColor, 2);
  EXPECT_EQ(Skin::iTile, 3);
  EXPECT_EQ(MvkCore::scale, 1);
  for (const auto& s : samples) {
    if (s.numberStyle != 0 || s.tileStyle != 2 || s.selected) continue;
    // The flat face is near white: the tile under the digit is its palette
    // colour, a shade darker at most.
    uint32_t want = Skin::colors[s.palette][s.value - 1], got = s.parts.tileUnderFill;
    for (int shift : {16, 8, 0}) {
      int w = (want >> shift) & 0xFF, g = (got >> shift) & 0xFF;
      EXPECT_LE(g, w + 2) << "palette " << s.palette << " value " << s.value;
      EXPECT_GE(g, w * 0.85 - 2) << "palette " << s.palette << " value " << s.value;
    }
    EXPECT_TRUE(s.parts.outline) << "the plain digits are outlined";
  }
  EXPECT_FALSE(TileContrast::write("/nonexistent/dir/contrast.json", 0.25));
  Skin::colors.clear();
  MvkArt::resetForTests();
  Skin::setINumber(0);
  Skin::iColor = Skin::iTile = 0;
}

}  // namespace
