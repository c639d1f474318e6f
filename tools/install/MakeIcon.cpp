// Draws the program's icon from the game's own logo art: the logo centred on
// a rounded square of the game's sky, written as one PNG per size. The build
// runs it, so the icon always follows the logo and is made the same way on
// every machine.
//
//   ondrix_icon LOGO.svg OUT_DIR SIZE...   writes OUT_DIR/ondrix-SIZE.png
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/art/SvgSymbol.h"
#include "platform/display/Bitmap.h"

namespace {

void roundedSquare(cairo_t* cr, double side, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, side - radius, radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, side - radius, side - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, radius, side - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, radius, radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void drawIcon(cairo_t* cr, const SvgSymbol& logo, int size) {
  double side = size;
  // The backdrop: the sky of the game's first background, with a dark rim.
  double rim = std::max(1.0, side / 48);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, side);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0x5e / 255.0, 0xc8 / 255.0, 1);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0xff / 255.0, 0xf6 / 255.0, 0xd8 / 255.0);
  cairo_save(cr);
  cairo_translate(cr, rim / 2, rim / 2);
  roundedSquare(cr, side - rim, side * 0.22);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0x1d / 255.0, 0x1a / 255.0, 0x2b / 255.0);
  cairo_set_line_width(cr, rim);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(sky);

  // The logo, as large as the square allows with a margin, centred on what it draws.
  int frame = logo.hasTimeline() ? 1 : 0;
  Rect b = logo.frameBounds(frame);
  double k = side * 0.86 / std::max(b.width, b.height);
  cairo_translate(cr, (side - b.width * k) / 2 - b.x * k, (side - b.height * k) / 2 - b.y * k);
  cairo_scale(cr, k, k);
  logo.draw(cr, frame);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ondrix_icon LOGO.svg OUT_DIR SIZE...\n");
    return 2;
  }
  try {
    auto logo = SvgSymbol::fromFile(argv[1]);
    std::filesystem::create_directories(argv[2]);
    for (int a = 3; a < argc; ++a) {
      int size = std::stoi(argv[a]);
      if (size < 16 || size > 1024) throw std::invalid_argument(std::string("bad size ") + argv[a]);
      auto icon = Bitmap::create(size, size);
      icon->paint([&](cairo_t* cr) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
        drawIcon(cr, *logo, size);
      });
      std::string out = std::string(argv[2]) + "/ondrix-" + std::to_string(size) + ".png";
      if (!icon->writePng(out)) throw std::runtime_error("can not write " + out);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ondrix_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
