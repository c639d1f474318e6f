/*
 * Measures the colours of numbers and of the tiles under them by drawing the same tiles twice,
 * with and without their numbers, and reading both pictures at the same places. For each palette,
 * measureAll lays the combinations out in a grid and hands each number to measure, which splits
 * its opaque pixels into a dark and a light tone. write turns the samples into JSON and, on
 * request, the sheets into PNGs. Scale and skin are global state, so measureAll changes them while
 * it draws and puts them back before it returns.
 */
#include "game/tools/TileContrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "game/Skin.h"
#include "game/tilemap/Tile.h"
#include "mavik/core/MvkCore.h"
#include "platform/render/Renderer.h"

namespace {

// A pixel counts as the number's own when it is all but opaque: the soft
// edge and the see-through shadows show the tile through them.
constexpr uint32_t OPAQUE_ALPHA = 243;
// A tone must cover this share of the number's pixels to count as a part.
constexpr double LEAST_SHARE = 0.05;
// Two tones closer than this contrast are one tone (a gradient, a vein).
constexpr double TWO_TONES = 2.0;
const unsigned BACKDROP = 0x6A6E7A;

double contrast(double la, double lb) {
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// x and y count from the corner of the number's own picture; medianColor adds the offset that
// leads to the sheet.
struct Pixel {
  int x, y;
  double lum;  // of the number's own colour
  bool edge;   // next to a pixel that is not the number's
};

// The pixel of median luminance in picture at the given places (offset).
uint32_t medianColor(const std::vector<const Pixel*>& at, const Bitmap& picture, int dx, int dy) {
  std::vector<std::pair<double, uint32_t>> seen;
  seen.reserve(at.size());
  for (const Pixel* p : at) {
    uint32_t rgb = picture.straightPixel(p->x + dx, p->y + dy) & 0xFFFFFFu;
    seen.emplace_back(TileContrast::relativeLuminance(rgb), rgb);
  }
  // Needs at least one pixel. With an even count this takes the upper middle, index 2 of 4. The
  // result is a colour that really occurs in the picture, not an average; equal luminances are
  // ordered by colour.
  auto mid = seen.begin() + seen.size() / 2;
  std::nth_element(seen.begin(), mid, seen.end());
  return mid->second;
}

// Otsu's threshold on 256 bins of luminance: the split that best separates
// the dark tone from the light one.
int darkestBinOfLightTone(const std::vector<Pixel>& px) {
  std::array<double, 256> hist{};
  for (const auto& p : px) hist[std::min(255, static_cast<int>(p.lum * 255))] += 1;
  double total = static_cast<double>(px.size()), sumAll = 0;
  for (int i = 0; i < 256; ++i) sumAll += i * hist[i];
  double wDark = 0, sumDark = 0, best = -1;
  // Stays at 255 when the pixels share one bin, because the loop then ends before it compares
  // anything. One of the two tones comes out empty, and measure treats the number as having a
  // single tone.
  int threshold = 255;
  for (int i = 0; i < 256; ++i) {
    wDark += hist[i];
    if (wDark == 0) continue;
    double wLight = total - wDark;
    if (wLight == 0) break;
    sumDark += i * hist[i];
    // The distance between the mean bins of the two sides. Squared and weighted by both pixel
    // counts, it is largest at the best split. With 30 pixels in bin 10 and 70 in bin 200, the
    // value at bin 10 is 30 * 70 * 190 * 190 = 75,810,000.
    double gap = sumDark / wDark - (sumAll - sumDark) / wLight;
    double between = wDark * wLight * gap * gap;
    // Bins 11 to 199 of that example only tie, and a tie does not replace the best, so the
    // threshold stays 11: the first bin that counts as light.
    if (between > best) best = between, threshold = i + 1;
  }
  return threshold;
}

}  // namespace

double TileContrast::relativeLuminance(uint32_t rgb) {
  // The table is filled on the first call and then reused, which spares a power function for each
  // pixel.
  static const auto linear = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      double c = i / 255.0;
      // The sRGB curve is a straight line near black: channel values 0 to 10 take the division, 11
      // and up the power.
      t[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return 0.2126 * linear[(rgb >> 16) & 0xFF] + 0.7152 * linear[(rgb >> 8) & 0xFF] +
         0.0722 * linear[rgb & 0xFF];
}

// The number's picture decides which pixels count and which tone they belong to; the reported
// colours come from drawn and bare. They can therefore differ from the number's own colours where
// something is drawn over or through it.
std::optional<TileContrast::Parts> TileContrast::measure(const Bitmap& number, int left, int top,
                                                         const Bitmap& drawn, const Bitmap& bare) {
  const int w = number.width(), h = number.height();
  // Places outside the picture are not the number's, so an opaque pixel on the picture's border
  // counts as edge.
  auto own = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < w && y < h && (number.straightPixel(x, y) >> 24) >= OPAQUE_ALPHA;
  };
  std::vector<Pixel> px;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!own(x, y)) continue;
      bool edge = !own(x - 1, y) || !own(x + 1, y) || !own(x, y - 1) || !own(x, y + 1);
      px.push_back({x, y, relativeLuminance(number.straightPixel(x, y) & 0xFFFFFFu), edge});
    }
  }
  if (px.empty()) return std::nullopt;

  int split = darkestBinOfLightTone(px);
  std::vector<const Pixel*> dark, light;
  // Must use the same binning as the histogram, or the threshold would not fit the pixels.
  for (const auto& p : px)
    (std::min(255, static_cast<int>(p.lum * 255)) < split ? dark : light).push_back(&p);
  // Takes the list by value, since nth_element reorders it.
  auto medianLum = [](std::vector<const Pixel*> tone) {
    auto mid = tone.begin() + tone.size() / 2;
    std::nth_element(tone.begin(), mid, tone.end(),
                     [](const Pixel* a, const Pixel* b) { return a->lum < b->lum; });
    return (*mid)->lum;
  };
  const double least = LEAST_SHARE * static_cast<double>(px.size());
  // Both sizes are tested first, so medianLum never gets an empty list. Of 200 pixels a tone needs
  // 10; with 9 the number counts as one tone.
  bool twoTones = dark.size() >= least && light.size() >= least &&
                  contrast(medianLum(dark), medianLum(light)) >= TWO_TONES;

  Parts parts;
  if (!twoTones) {
    std::vector<const Pixel*> all;
    for (const auto& p : px) all.push_back(&p);
    parts.fill = medianColor(all, drawn, left, top);
    parts.tileUnderFill = medianColor(all, bare, left, top);
    parts.fillPixels = static_cast<int>(all.size());
    return parts;
  }
  // The outline is the tone that meets the tile: the one along the edge.
  auto edges = [](const std::vector<const Pixel*>& tone) {
    return std::count_if(tone.begin(), tone.end(), [](const Pixel* p) { return p->edge; });
  };
  // With equal edge counts the dark tone is taken as the outline.
  const auto& outline = edges(dark) >= edges(light) ? dark : light;
  // Compares addresses, not contents: outline refers to one of the two lists, and fill takes the
  // other.
  const auto& fill = &outline == &dark ? light : dark;
  parts.fill = medianColor(fill, drawn, left, top);
  parts.tileUnderFill = medianColor(fill, bare, left, top);
  parts.outline = medianColor(outline, drawn, left, top);
  parts.tileUnderOutline = medianColor(outline, bare, left, top);
  parts.fillPixels = static_cast<int>(fill.size());
  parts.outlinePixels = static_cast<int>(outline.size());
  return parts;
}

std::vector<TileContrast::Sample> TileContrast::measureAll(double scale,
                                                           std::vector<BitmapPtr>* sheets) {
  const double savedScale = MvkCore::scale;
  const int savedNumber = Skin::iNumber(), savedColor = Skin::iColor, savedTile = Skin::iTile;
  MvkCore::scale = scale;
  Skin::populateColors(10);

  const int numberStyles = static_cast<int>(Skin::skinName.size());
  const int tileStyles = static_cast<int>(Skin::tiles.size());
  // At scale 1.25 a cell is 130 pixels wide. A whole number keeps the tiles on the pixel grid.
  const int cell = static_cast<int>(std::ceil(104 * scale));  // a tile and a small gap
  const int columns = 9 * 2, rows = numberStyles * tileStyles;
  std::vector<Sample> samples;

  for (int palette = 0; palette < static_cast<int>(Skin::colors.size()); ++palette) {
    auto root = Node::create();
    struct Placed {
      Sample sample;
      std::shared_ptr<Tile> tile;
    };
    std::vector<Placed> placed;
    Skin::iColor = palette;
    for (int n = 0; n < numberStyles; ++n) {
      Skin::setINumber(n);
      for (int t = 0; t < tileStyles; ++t) {
        // The tile is not told its skin, so the palette, number style and tile style are set
        // globally before it is built.
        Skin::iTile = t;
        for (int column = 0; column < columns; ++column) {
          // Columns 0 to 8 show the values 1 to 9 normally, 9 to 17 show them selected: column 10
          // is a selected 2.
          int value = column % 9 + 1;
          bool selected = column >= 9;
          auto tile = std::make_shared<Tile>();
          tile->x = column * cell + cell / 2;
          tile->y = (n * tileStyles + t) * cell + cell / 2;
          root->addChild(tile);
          tile->setValueWOScale(value);
          if (selected) tile->setSelected(true);
          placed.push_back({{palette, n, t, value, selected, {}}, tile});
        }
      }
    }
    auto renderer = Renderer::createSoftware(columns * cell, rows * cell);
    // Leaves the loop rather than the method, so that the skin and the scale are still restored.
    // The samples taken so far are returned.
    if (!renderer) break;
    renderer->renderFrame(*root, BACKDROP);
    auto drawn = renderer->readOutput();
    // Only the number layers are hidden; the tiles stay where they are, so a pixel of the second
    // picture is what lay under the number in the first.
    for (auto& p : placed) p.tile->numberLayer()->visible = false;
    renderer->renderFrame(*root, BACKDROP);
    auto bare = renderer->readOutput();
    if (sheets) sheets->push_back(drawn);

    for (auto& p : placed) {
      auto face = p.tile->numberLayer()->getBitmap();
      // Tiles without a number picture, or without an opaque pixel in it, give no sample, so the
      // list can be shorter than the grid.
      if (!face || !face->bitmap) continue;
      Point at = face->localToGlobal({0, 0});
      auto parts = measure(*face->bitmap, static_cast<int>(std::lround(at.x)),
                           static_cast<int>(std::lround(at.y)), *drawn, *bare);
      if (!parts) continue;
      p.sample.parts = *parts;
      samples.push_back(p.sample);
    }
  }

  Skin::setINumber(savedNumber);
  Skin::iColor = savedColor;
  Skin::iTile = savedTile;
  MvkCore::scale = savedScale;
  return samples;
}

bool TileContrast::write(const std::string& file, double scale, const std::string& sheetStem) {
  // Opening also empties an existing file, so it has lost its old content even when nothing can be
  // drawn.
  std::ofstream f(file);  // first, so that a bad path fails before the drawing
  if (!f) return false;
  std::vector<BitmapPtr> sheets;
  auto samples = measureAll(scale, sheetStem.empty() ? nullptr : &sheets);
  if (samples.empty()) return false;
  auto hex = [](uint32_t rgb) {
    // Room for the hash sign, six digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFFu);
    return std::string(text);
  };
  nlohmann::json out;
  out["scale"] = scale;
  out["palettes"] = Skin::colors.size();
  out["numberStyles"] = Skin::skinName;
  out["tileStyles"] = Skin::tiles.size();
  auto& list = out["samples"] = nlohmann::json::array();
  for (const auto& s : samples) {
    // The outline keys are present in each sample and stay null for a number of one tone, so a
    // reader can count on them.
    nlohmann::json j = {{"palette", s.palette},
                        {"numberStyle", s.numberStyle},
                        {"tileStyle", s.tileStyle},
                        {"value", s.value},
                        {"selected", s.selected},
                        {"fill", hex(s.parts.fill)},
                        {"tileUnderFill", hex(s.parts.tileUnderFill)},
                        {"fillPixels", s.parts.fillPixels},
                        {"outline", nullptr},
                        {"tileUnderOutline", nullptr},
                        {"outlinePixels", s.parts.outlinePixels}};
    if (s.parts.outline) {
      j["outline"] = hex(*s.parts.outline);
      j["tileUnderOutline"] = hex(*s.parts.tileUnderOutline);
    }
    list.push_back(std::move(j));
  }
  f << out.dump(1) << "\n";
  if (!f) return false;
  // Sheets were added in palette order, so k is the palette's index. Without a stem the list is
  // empty and nothing is written here.
  for (size_t k = 0; k < sheets.size(); ++k)
    if (!sheets[k]->writePng(sheetStem + "-" + std::to_string(k) + ".png")) return false;
  return true;
}
