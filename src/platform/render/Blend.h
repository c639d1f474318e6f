#pragma once

#include <cstdint>

// Rows of ARGB pixels blended over others, each with the vector units the
// processor has (AVX2 where present, chosen at run time, else SSE2; NEON
// on arm64) and bit for bit the pixels of the plain C++ path beside it.

// Straight-alpha pixels with the arithmetic SDL's x86 blitter uses: each
// colour channel (source × alpha) >> 8 plus (destination × (255 − alpha)) >> 8,
// the alpha channel's own source taken as 255; an opaque pixel is copied, a
// transparent one leaves the destination. Done by our own code on every
// processor, a frame shows the same pixels on a phone's arm64 as on a
// desktop (SDL's portable blitter rounds otherwise), and it is faster than
// SDL's.
void blendRow(const uint32_t* source, uint32_t* destination, int count);

// Premultiplied pixels (each channel already source × alpha / 255, as SDL's
// blitters and fills premultiply a modulated pixel) over the destination:
// every channel, alpha included, source + destination × (255 − alpha) / 255,
// truncated: the very pixels SDL's modulated blend and blended fills give.
void blendPremultipliedRow(const uint32_t* source, uint32_t* destination, int count);

// Straight pixels modulated as SDL's blitter modulates them (each channel ×
// mod / 255, the colour then premultiplied) and blended as above: the very
// pixels SDL's modulated blend gives.
void blendModulatedRow(const uint32_t* source, uint32_t* destination, int count, uint32_t modArgb);

// Straight pixels modulated as SDL's blitter modulates them, then added (the
// colour premultiplied) or multiplied ((src × dst + dst × (255 − alpha)) / 255,
// held at 255, alpha kept) as SDL's additive and multiplying blits do.
void addModulatedRow(const uint32_t* source, uint32_t* destination, int count, uint32_t modArgb);
void multiplyModulatedRow(const uint32_t* source, uint32_t* destination, int count,
                          uint32_t modArgb);

// Each colour channel of the destination plus the source's, held at 255;
// the destination's alpha kept (the source's alpha must be 0).
void addRow(const uint32_t* source, uint32_t* destination, int count);

// Each channel of the destination × the source's / 255, truncated (a
// multiply's factors, 255 where a pixel is left alone).
void multiplyRow(const uint32_t* factors, uint32_t* destination, int count);

// count pixels set to one colour, by vector stores.
void fillRow(uint32_t* destination, uint32_t colour, int count);

// The plain C++ paths, the reference the vector ones are tested against.
namespace blendplain {
void blendRow(const uint32_t* source, uint32_t* destination, int count);
void blendPremultipliedRow(const uint32_t* source, uint32_t* destination, int count);
void blendModulatedRow(const uint32_t* source, uint32_t* destination, int count, uint32_t modArgb);
void multiplyModulatedRow(const uint32_t* source, uint32_t* destination, int count,
                          uint32_t modArgb);
void addRow(const uint32_t* source, uint32_t* destination, int count);
void multiplyRow(const uint32_t* factors, uint32_t* destination, int count);
}  // namespace blendplain

// Which vector path the rows above take here ("AVX2", "SSE2", "NEON", "none").
const char* blendPath();
// Makes them take that path (false where this processor has none such):
// a test runs each path there is.
bool chooseBlendPath(const char* path);
