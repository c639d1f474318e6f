/*
 * Rasterises the chosen catalogue symbols and lays them out as captioned blocks on a single PNG.
 * The work runs in two passes: the first draws the frames into bitmaps and records where they and
 * the headings go, the second paints them. The height of the sheet is known only after the first
 * pass, so the size check and the creation of the sheet sit between the two. Positions are in
 * sheet pixels; the scale affects the frames and the sheet's width, not the text.
 */
#include "game/tools/ArtGallery.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "game/ArtCatalogue.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Bitmap.h"
#include "platform/text/FontLibrary.h"

namespace {

// Used twice: while a block is built, x and y count from the block's corner; once the block has
// its shelf, they count from the sheet's corner.
struct Placed {
  BitmapPtr bitmap;
  std::string label;
  double x, y;
};

struct Heading {
  std::string text;
  double x, y;
};

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct ContextDeleter {
  void operator()(PangoContext* c) const { g_object_unref(c); }
};
struct FontDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// x and y give the top-left corner of the text, not its baseline, because Pango shows a layout
// from its top. The size is in pixels.
void drawText(cairo_t* cr, PangoContext* context, const std::string& text, double x, double y,
              double size, bool bold, uint32_t rgb) {
  std::unique_ptr<PangoLayout, LayoutDeleter> layout(pango_layout_new(context));
  std::unique_ptr<PangoFontDescription, FontDeleter> font(pango_font_description_new());
  pango_font_description_set_family(font.get(), bold ? "_Heavitas" : "_Station");
  // Absolute sizes are in Pango units, so 18 pixels are passed as 18 * 1024 = 18432, and the font
  // map's resolution plays no part.
  pango_font_description_set_absolute_size(font.get(), size * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), text.c_str(), -1);
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
  cairo_move_to(cr, x, y);
  pango_cairo_update_layout(cr, layout.get());
  pango_cairo_show_layout(cr, layout.get());
}

}  // namespace

// A side of exactly MAX_SIDE passes. The sizes are rounded up in the message alone, not in the
// test.
void checkSheetSize(const std::string& file, double scale, double width, double height) {
  if (width <= Bitmap::MAX_SIDE && height <= Bitmap::MAX_SIDE) return;
  throw std::runtime_error(
      file + ": the sheet at scale " + MvkArt::formatNumber(scale) + " would be " +
      MvkArt::formatNumber(std::ceil(width)) + " x " + MvkArt::formatNumber(std::ceil(height)) +
      " pixels, past the largest picture (" + std::to_string(Bitmap::MAX_SIDE) +
      " pixels a side); a smaller scale fits");
}

bool writeArtGallery(const std::string& file, double scale, const std::vector<std::string>& only) {
  const double pad = 12, labelH = 18, headH = 30;
  // At scale 1 the minimum of 1400 wins; at scale 2 the width is 2200.
  const double sheetW = std::max(1400.0, std::ceil(1100 * scale));
  std::vector<Placed> placed;
  std::vector<Heading> headings;
  // Each symbol is a block (its heading over its frames); blocks fill shelves
  // left to right.
  double shelfX = pad, shelfY = pad, shelfH = 0;
  for (const auto& entry : ArtCatalogue::entries()) {
    // An empty list selects the whole catalogue. If the filter leaves nothing, the sheet is still
    // made, just 24 pixels high.
    if (!only.empty() && std::find(only.begin(), only.end(), entry.name) == only.end()) continue;
    MvkArtClass symbol(entry.name);
    int frames = symbol.create()->totalFrames();
    std::vector<BitmapPtr> bitmaps;
    for (int f = 1; f <= frames; ++f) {
      bitmaps.push_back(MvkArt::getBmpAtFrame(symbol, f, scale, true, std::nullopt, true));
    }
    std::string title =
        entry.name + " (" + std::to_string(frames) + (frames == 1 ? " frame, " : " frames, ") +
        MvkArt::formatNumber(entry.width) + " x " + MvkArt::formatNumber(entry.height) + ")";
    // Frames of the block, wrapped at the sheet's width.
    std::vector<Placed> block;
    // The title is not measured: 10 pixels a byte estimate its width, so that a symbol with narrow
    // frames still reserves room for its heading. Frames start below the heading, at headH.
    double x = 0, y = headH, rowH = 0, blockW = title.size() * 10.0;
    for (size_t i = 0; i < bitmaps.size(); ++i) {
      double w = std::max<double>(bitmaps[i]->width(), 24);
      // The test for x > 0 places the first frame of a row even when it is wider than the sheet,
      // instead of leaving an empty row above it. At a sheet width of 1400, a row holds 1376
      // pixels.
      if (x > 0 && x + w > sheetW - 2 * pad) {
        x = 0;
        y += rowH + labelH + pad / 2;
        rowH = 0;
      }
      block.push_back({bitmaps[i], std::to_string(i + 1), x, y});
      x += w + pad / 2;
      blockW = std::max(blockW, x);
      rowH = std::max<double>(rowH, bitmaps[i]->height());
    }
    double blockH = y + rowH + labelH;
    // Like the rows, a shelf takes its first block whatever its width. A new shelf starts below
    // the tallest block of the previous one.
    if (shelfX > pad && shelfX + blockW > sheetW - pad) {
      shelfX = pad;
      shelfY += shelfH + 2 * pad;
      shelfH = 0;
    }
    headings.push_back({title, shelfX, shelfY});
    for (auto& p : block) placed.push_back({p.bitmap, p.label, shelfX + p.x, shelfY + p.y});
    shelfX += blockW + 3 * pad;
    shelfH = std::max(shelfH, blockH);
  }
  double y = shelfY + shelfH + pad;
  int width = static_cast<int>(sheetW), height = static_cast<int>(std::ceil(y));
  // Comes before the bitmap is created, so an oversized sheet ends in a clear message rather than
  // a huge allocation.
  checkSheetSize(file, scale, width, height);
  auto sheet = Bitmap::create(width, height, 0xFF6A6E7Au);
  FontLibrary& fonts = FontLibrary::carried();
  sheet->paint([&](cairo_t* cr) {
    // A light checker under each frame shows its transparent parts and its box.
    std::unique_ptr<PangoContext, ContextDeleter> context(
        pango_font_map_create_context(fonts.fontMap()));
    for (const auto& h : headings)
      drawText(cr, context.get(), h.text, h.x, h.y, 18, true, 0xFFFFFF);
    for (const auto& p : placed) {
      int w = p.bitmap->width(), h = p.bitmap->height();
      for (int cy = 0; cy < h; cy += 8) {
        for (int cx = 0; cx < w; cx += 8) {
          // Squares whose column and row add up to an odd number are dark: the one at (8, 0) is
          // dark, the one at (8, 8) light.
          bool dark = ((cx / 8) + (cy / 8)) % 2;
          cairo_set_source_rgb(cr, dark ? 0.55 : 0.62, dark ? 0.57 : 0.64, dark ? 0.62 : 0.69);
          // The last squares are trimmed to the frame, so the checker shows its exact box: a width
          // of 20 gives 8, 8 and 4.
          cairo_rectangle(cr, p.x + cx, p.y + cy, std::min(8, w - cx), std::min(8, h - cy));
          cairo_fill(cr);
        }
      }
      // The surface borrows the bitmap's pixels without copying them; placed keeps the bitmap
      // alive until painting ends. The stride of w * 4 requires rows without padding, and Cairo
      // reads ARGB32 as premultiplied.
      std::unique_ptr<cairo_surface_t, SurfaceDeleter> src(cairo_image_surface_create_for_data(
          reinterpret_cast<unsigned char*>(p.bitmap->data()), CAIRO_FORMAT_ARGB32, w, h, w * 4));
      cairo_set_source_surface(cr, src.get(), p.x, p.y);
      cairo_paint(cr);
      drawText(cr, context.get(), p.label, p.x, p.y + h + 1, 13, false, 0xFFFFFF);
    }
  });
  return sheet->writePng(file);
}
