#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Bitmap;

// The cosmetic skins: number styles, colour palettes, tile styles, and the
// equipped choice of each. The palettes are read out of the pixels of the
// art symbol `Colors`, so the colours live with the art.
class Skin {
 public:
  Skin() = delete;

  static inline const std::array<std::string, 9> skinName = {
      "Numbers", "Dominos", "Roman", "Marble", "Volume", "Squares", "Hands", "FlatDots", "Text"};
  static inline const std::array<int, 9> skinOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  static inline const std::array<int, 4> tiles = {0, 1, 2, 3};

  // One palette per frame of `Colors`; a palette holds 0xRRGGBB colours.
  static inline std::vector<std::vector<uint32_t>> colors;

  // Writing v stores skinOrder[v]; a v outside the order table is ignored.
  static int iNumber() { return iNumber_; }
  static void setINumber(int v);

  static inline int iColor = 0;
  static inline int iTile = 0;

  // Rebuilds `colors` from every frame of `Colors` at factor 1.
  static void populateColors(int nbColors = 9);

  // The colours of a palette frame at n points: the centres of n equal bands
  // on the middle row of a w × h picture (coordinates truncated), RGB only.
  // n <= 0 gives no colour.
  static std::vector<uint32_t> samplePalette(const Bitmap& frame, int w, int h, int n);

 private:
  static inline int iNumber_ = 0;
};
