#pragma once

#include "platform/display/Bitmap.h"

// Plain opaque pictures standing in for art in widget tests.
inline BitmapPtr picture(int w, int h, uint32_t argb = 0xFF3366CC) {
  return Bitmap::create(w, h, Bitmap::premultiply(argb));
}
