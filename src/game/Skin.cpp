/*
 * Keeps the player's choice of skin and reads colour palettes out of the Colors art, one palette
 * for each frame.
 */
#include "game/Skin.h"

#include "game/ArtCatalogue.h"
#include "mavik/utils/MvkArt.h"
#include "platform/display/Bitmap.h"

void Skin::setINumber(int v) {
  // An index past the order table would read outside it: keep the choice.
  if (v < 0 || v >= static_cast<int>(skinOrder.size())) return;
  // v is a position in skinOrder; what is stored is the entry found there.
  iNumber_ = skinOrder[v];
}

std::vector<uint32_t> Skin::samplePalette(const Bitmap& frame, int w, int h, int n) {
  std::vector<uint32_t> palette;
  if (n <= 0) return palette;
  palette.reserve(n);
  int y = static_cast<int>(h / 2.0);
  for (int i = 0; i < n; ++i) {
    // Takes the middle of each of n equal bands: w = 100 and n = 5 give x = 10, 30, 50, 70, 90.
    // The mask then keeps the low 24 bits.
    int x = static_cast<int>(w / (2.0 * n) + i * (static_cast<double>(w) / n));
    palette.push_back(frame.straightPixel(x, y) & 0xFFFFFFu);
  }
  return palette;
}

void Skin::populateColors(int nbColors) {
  auto frames = MvkArt::getArtBitmaps(ArtCatalogue::Colors);
  colors.clear();
  if (frames.empty()) return;
  // The first frame's size serves for all the frames.
  int w = frames.front()->width();
  int h = frames.front()->height();
  for (const auto& frame : frames) colors.push_back(samplePalette(*frame, w, h, nbColors));
}
