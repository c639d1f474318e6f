#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

// Scales w × h pixels of ARGB (a part of a picture, rows pitch bytes apart)
// to dw × dh, bilinearly, with the very arithmetic of SDL_SoftStretchLinear:
// each output pixel's centre mapped into the source in 16.16 fixed point,
// weights of 7 bits, the two rows blended first and the two columns after,
// truncated once at the end, the edges held. The same pixels as SDL's, in
// about two thirds of its time: rows are blended once for every output row,
// not once for every output pixel.
//
// Any part of the output can be made on its own, a row at a time, with the
// pixels it has in the whole: a picture whose size changes every frame is
// scaled straight into the output, row by row, over only what is drawn.
class LinearStretch {
 public:
  LinearStretch(const uint32_t* src, int w, int h, int pitch, int dw, int dh);
  // False when the source is under 2 × 2 pixels (nothing made: let SDL scale it).
  bool ok() const { return ok_; }
  // Columns [x0, x1) of output row y into out.
  void row(int y, int x0, int x1, uint32_t* out);

 private:
  const uint32_t* src_;
  int w_, pitch_, dw_;
  bool ok_;
  std::vector<int> xi_, yi_, yw_;
  std::vector<uint32_t> pair_;  // each column's two weights, as 16-bit halves
  std::vector<uint16_t> blended_;
};

// The whole output at once (false as LinearStretch::ok).
bool stretchLinear(const uint32_t* src, int w, int h, int pitch, uint32_t* dst, int dw, int dh,
                   int dstPitch);

// Each pixel's alpha × alpha / 255 (a picture faded as a tint fades it).
void fadeAlpha(uint32_t* row, int n, uint8_t alpha);

// Part src of a picture (rows pitch bytes apart) scaled to the output
// rectangle d straight into out (rows outPitch bytes apart) over area
// (within d): each row scaled, faded by alpha and blended by blendRow (or
// copied, when opaque) in the same pass, the very pixels the whole picture
// scaled, faded and then blended gives. row is a scratch row.
void drawStretched(const uint32_t* picture, int pitch, const SDL_Rect& src, const SDL_Rect& d,
                   uint8_t alpha, bool opaque, uint32_t* out, int outPitch, const SDL_Rect& area,
                   std::vector<uint32_t>& row);
