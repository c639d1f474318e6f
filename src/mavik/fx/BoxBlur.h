#pragma once

#include <vector>

class Bitmap;

// The box blur of the glows and the blurred backdrops: each pass a box of
// the given width (a fractional width weighs the outermost samples), the
// passes together close to a Gaussian.
class BoxBlur {
 public:
  // One plane of w × h values, in place; a width of 1 or less leaves that direction.
  static void blurPlane(std::vector<float>& plane, int w, int h, double blurX, double blurY,
                        int passes);
  // Every channel of a bitmap, in place; opaque skips the alpha (kept at 255).
  static void apply(Bitmap& bmp, double blurX, double blurY, int passes = 3, bool opaque = false);
};
