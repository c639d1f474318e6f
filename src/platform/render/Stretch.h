#pragma once

#include <cstdint>

// Scales w × h pixels of ARGB (a part of a picture, rows pitch bytes apart)
// to dw × dh, bilinearly, with the very arithmetic of SDL_SoftStretchLinear:
// each output pixel's centre mapped into the source in 16.16 fixed point,
// weights of 7 bits, the two rows blended first and the two columns after,
// truncated once at the end, the edges held. The same pixels as SDL's, in
// about two thirds of its time: rows are blended once for every output row,
// not once for every output pixel. False when the source is under 2 × 2
// pixels (nothing drawn: let SDL scale it).
bool stretchLinear(const uint32_t* src, int w, int h, int pitch, uint32_t* dst, int dw, int dh,
                   int dstPitch);
