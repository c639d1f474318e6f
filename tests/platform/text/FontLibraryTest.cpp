/*
 * Sets real text with Pango, draws it through cairo onto a bitmap and judges the result three
 * ways: glyphs the font lacks, the family that drew the text and the number of separate blobs of
 * ink. The drawing tests go through the process-wide carried library, while the loading test
 * builds its own library over a temporary folder of good and bad files. Counting blobs lets a test
 * tell a star from a fraction without a reference picture.
 */
#include "platform/text/FontLibrary.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/DataDir.h"
#include "platform/display/Bitmap.h"
#include "support/SaveTestDir.h"

namespace {

// What one drawing leaves to check. The family stays empty when the layout yields no run, so a
// comparison with a family name then fails.
struct Rendered {
  BitmapPtr bitmap;
  int unknownGlyphs = 0;
  std::string family;  // of the font that drew the first run
};

Rendered render(const std::string& text, const char* family, double px) {
  FontLibrary& fonts = FontLibrary::carried();
  Rendered out;
  out.bitmap = Bitmap::create(static_cast<int>(px * text.size()), static_cast<int>(px * 1.6));
  out.bitmap->paint([&](cairo_t* cr) {
    // Each Pango object here is owned by the caller and needs its own release function, hence the
    // explicit deleters. They run in reverse order, the layout before its context.
    std::unique_ptr<PangoContext, void (*)(gpointer)> context(
        pango_font_map_create_context(fonts.fontMap()), g_object_unref);
    std::unique_ptr<PangoLayout, void (*)(gpointer)> layout(pango_layout_new(context.get()),
                                                            g_object_unref);
    std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)> desc(
        pango_font_description_new(), pango_font_description_free);
    pango_font_description_set_family(desc.get(), family);
    // An absolute size is in device units, so no screen resolution enters into it as it would with
    // points. Pango counts in 1/PANGO_SCALE of a unit.
    pango_font_description_set_absolute_size(desc.get(), px * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), desc.get());
    pango_layout_set_text(layout.get(), text.c_str(), -1);
    out.unknownGlyphs = pango_layout_get_unknown_glyphs_count(layout.get());
    // The line and its runs belong to the layout and must not be freed here.
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
    if (line && line->runs) {
      auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
      // The description is a new one to free, and the family string lives inside it, so it is
      // copied into out before used goes away.
      std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)> used(
          pango_font_describe(run->item->analysis.font), pango_font_description_free);
      out.family = pango_font_description_get_family(used.get());
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, layout.get());
  });
  return out;
}

// Separate blobs of ink: a star is one, a fraction is a numeral, a bar and a numeral.
int inkComponents(const Bitmap& bmp) {
  int w = bmp.width(), h = bmp.height();
  // Pixels are marked when pushed, not when popped, so none enters the stack twice.
  std::vector<int> seen(w * h, 0);
  int count = 0;
  for (int start = 0; start < w * h; ++start) {
    // Values under 128 count as empty, so faint antialiased edges do not join two neighbouring
    // shapes.
    if (seen[start] || (bmp.straightPixel(start % w, start / w) >> 24) < 128) continue;
    ++count;
    std::vector<int> stack{start};
    seen[start] = 1;
    while (!stack.empty()) {
      int p = stack.back();
      stack.pop_back();
      int x = p % w, y = p / w;
      // Only side neighbours connect; shapes that touch at a corner count as two.
      const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
      for (int k = 0; k < 4; ++k) {
        // Without the x checks a step left from the start of a row would land on the end of the
        // row above: with w = 10, pixel 20 would reach pixel 19.
        if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
        int q = ny[k] * w + nx[k];
        if (!seen[q] && (bmp.straightPixel(nx[k], ny[k]) >> 24) >= 128) {
          seen[q] = 1;
          stack.push_back(q);
        }
      }
    }
  }
  return count;
}

// A font folder with a FIFO, an empty and a garbage file: each is left out
// and named, and requiring a family they should carry names the file.
TEST(FontLibrary, LeavesOutWhatIsNoFontAndSaysWhichFile) {
  SaveTestDir dir;
  // A plain blocking open of a FIFO for reading waits for a writer, and none ever comes here.
  ASSERT_EQ(::mkfifo(dir.file("Pipe.otf").c_str(), 0600), 0);  // must not hang
  SaveTestDir::write(dir.file("Empty.ttf"), "");
  SaveTestDir::write(dir.file("Noise.otf"), "garbage, not a font");
  // One real font among the bad files shows that they do not spoil the rest of the folder.
  std::filesystem::copy(DataDir::path("fonts/Station.otf"), dir.file("Station.otf"));
  FontLibrary fonts(dir.path);
  EXPECT_EQ(fonts.families(), std::vector<std::string>{"_Station"});
  EXPECT_EQ(fonts.refused().at(dir.file("Pipe.otf")), "is a FIFO, not a file");
  EXPECT_EQ(fonts.refused().at(dir.file("Empty.ttf")), "holds no font that can be read");
  EXPECT_EQ(fonts.refused().at(dir.file("Noise.otf")), "holds no font that can be read");
  EXPECT_NO_THROW(fonts.require("_Station", dir.file("Station.otf")));
  struct Case {
    std::string file, error;
  };
  // Heavitas.otf was never put in the folder, so it is the missing case; Station.otf loads but is
  // asked for a family it does not hold.
  for (auto c : {Case{dir.file("Noise.otf"), "the game's font file holds no font that can be read"},
                 Case{dir.file("Pipe.otf"), "the game's font file is a FIFO, not a file"},
                 Case{dir.file("Heavitas.otf"), "the game's font file is missing"},
                 Case{dir.file("Station.otf"), "the game's font file does not hold the font _X"}}) {
    try {
      fonts.require(c.file == dir.file("Station.otf") ? "_X" : "_Heavitas", c.file);
      // Reached only when require() did not throw; it records the failure and lets the remaining
      // cases run.
      ADD_FAILURE() << c.file;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.file + ": " + c.error);
    }
  }
}

TEST(FontLibrary, CarriesTheGameFamiliesAndOnlyThem) {
  const auto& families = FontLibrary::carried().families();
  EXPECT_TRUE(FontLibrary::carried().hasFamily("_Heavitas"));
  EXPECT_TRUE(FontLibrary::carried().hasFamily("_Station"));
  EXPECT_EQ(families.size(), 2u);
}

TEST(FontLibrary, TheDisplayFontDrawsAStarForOneQuarter) {
  auto line = render("10 = \u00BC", "_Heavitas", 48);
  EXPECT_EQ(line.unknownGlyphs, 0);
  EXPECT_EQ(line.family, "_Heavitas");
  // 1, 0, the two bars of "=" and the star.
  EXPECT_EQ(inkComponents(*line.bitmap), 5);

  auto star = render("\u00BC", "_Heavitas", 96);
  EXPECT_EQ(inkComponents(*star.bitmap), 1);
  // The counter itself tells a fraction apart: one half stays three pieces.
  auto half = render("\u00BD", "_Heavitas", 96);
  EXPECT_EQ(half.unknownGlyphs, 0);
  // At least three, so a numeral drawn in several pieces would still pass.
  EXPECT_GE(inkComponents(*half.bitmap), 3);
}

TEST(FontLibrary, TheRulesFontSetsAccentedText) {
  auto text = render("Règles : fusionner 2 tuiles = +1 point", "_Station", 20);
  EXPECT_EQ(text.unknownGlyphs, 0);
  EXPECT_EQ(text.family, "_Station");
}

}  // namespace
