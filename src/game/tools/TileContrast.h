#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Bitmap.h"

// How a number reads on its tile, measured on tiles drawn by the game's own
// renderer: the colour of the number's fill and of its outline, each with
// the tile colour under it. tools/art/check_contrast.py turns the colours
// into contrast ratios and holds every skin to a minimum.
class TileContrast {
 public:
  TileContrast() = delete;

  // The parts of one drawn number: the tone of its opaque pixels that its
  // inside shows (fill) and the tone along its edge (outline), each the
  // pixel of median luminance, with the median tile pixel under the same
  // places. A number drawn in one tone has no outline.
  struct Parts {
    uint32_t fill = 0, tileUnderFill = 0;  // 0xRRGGBB
    std::optional<uint32_t> outline, tileUnderOutline;
    int fillPixels = 0, outlinePixels = 0;
  };

  // number: the number's own picture, whose top-left corner lies at (left,
  // top) of drawn (the tile with its number) and bare (the same tile without
  // it). No opaque pixel: nullopt.
  static std::optional<Parts> measure(const Bitmap& number, int left, int top, const Bitmap& drawn,
                                      const Bitmap& bare);

  struct Sample {
    int palette, numberStyle, tileStyle, value;
    bool selected;
    Parts parts;
  };

  // Every palette × number style × tile style × value 1–9, normal and
  // selected, drawn at scale device pixels per point. The equipped skin is
  // left as it was. With sheets, also the drawn tiles, one picture per palette.
  static std::vector<Sample> measureAll(double scale, std::vector<BitmapPtr>* sheets = nullptr);

  // Writes measureAll as JSON to file, and each palette's sheet to
  // <sheetStem>-<palette index>.png when sheetStem is given. False when a
  // file cannot be written or nothing could be drawn.
  static bool write(const std::string& file, double scale, const std::string& sheetStem = "");

  // WCAG 2 relative luminance of a 0xRRGGBB colour.
  static double relativeLuminance(uint32_t rgb);
};
