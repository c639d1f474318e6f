/*
 * Paints a square icon with cairo: a rounded gradient backdrop with a rim, then one SVG symbol
 * scaled and centred over it. AppIcon::draw loads the symbol and creates the bitmap, and drawIcon
 * does the painting in the bitmap's context.
 */
#include "game/AppIcon.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/art/SvgSymbol.h"
#include "platform/display/CairoPath.h"

namespace {

void drawIcon(cairo_t* cr, const SvgSymbol& symbol, double fill, int size) {
  double side = size;
  // The backdrop: the sky of the game's first background, with a dark rim.
  double rim = std::max(1.0, side / 48);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, side);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0x5e / 255.0, 0xc8 / 255.0, 1);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0xff / 255.0, 0xf6 / 255.0, 0xd8 / 255.0);
  cairo_save(cr);
  // A stroke straddles its path, so the path is inset by half the rim: at size 96 the rim is 2 and
  // its outer edge falls exactly on the border.
  cairo_translate(cr, rim / 2, rim / 2);
  roundedRectangle(cr, 0, 0, side - rim, side - rim, side * 0.22);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0x1d / 255.0, 0x1a / 255.0, 0x2b / 255.0);
  cairo_set_line_width(cr, rim);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(sky);

  // The symbol, as large as the square allows with a margin, centred on what it draws.
  int frame = symbol.hasTimeline() ? 1 : 0;
  Rect b = symbol.frameBounds(frame);
  // The longer side sets the scale: bounds of 200 by 100 at size 100 and fill 0.86 give 0.43,
  // drawn 86 by 43.
  double k = side * fill / std::max(b.width, b.height);
  // Moving before scaling keeps the offset in icon pixels; taking off b.x and b.y cancels bounds
  // that do not start at the origin.
  cairo_translate(cr, (side - b.width * k) / 2 - b.x * k, (side - b.height * k) / 2 - b.y * k);
  cairo_scale(cr, k, k);
  symbol.draw(cr, frame);
}

}  // namespace

BitmapPtr AppIcon::draw(const Kind& kind, const std::string& artDir, int size) {
  auto symbol = SvgSymbol::fromFile(artDir + "/" + kind.symbol + ".svg");
  auto icon = Bitmap::create(size, size);
  icon->paint([&](cairo_t* cr) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    drawIcon(cr, *symbol, kind.fill, size);
  });
  return icon;
}
