#pragma once

#include <cstdint>

// A row of straight-alpha ARGB pixels blended over another, with the
// arithmetic SDL's x86 blitter uses: each colour channel (source × alpha) >> 8
// plus (destination × (255 − alpha)) >> 8, the alpha channel's own source
// taken as 255; an opaque pixel is copied, a transparent one leaves the
// destination. Done by our own code on every processor, a frame shows the
// same pixels on a phone's arm64 as on a desktop (SDL's portable blitter
// rounds otherwise), and it is faster than SDL's.
void blendRow(const uint32_t* source, uint32_t* destination, int count);
