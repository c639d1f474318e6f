#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/display/Geometry.h"

// A picture turned (any affine transform) drawn on the CPU, pixel by pixel:
// each output pixel's centre mapped back into the picture in 16.16 fixed
// point, from its own coordinates, so the same texel shows wherever a row
// starts and however the quad is clipped. Its w × h straight-ARGB pixels
// (rows pitch bytes apart) are modulated by mod and drawn with blend into
// out, whose pixel (0, 0) is the output's origin and whose rows are
// outPitch bytes apart, within area (output pixels, inside out). The
// arithmetic is SDL's blitters' (each product / 255), several times faster
// than SDL's own triangles.
void drawTurnedQuad(const uint32_t* picture, int pitch, int w, int h, const Matrix& m,
                    SDL_Color mod, SDL_BlendMode blend, uint32_t* out, int outPitch,
                    SDL_Point origin, const SDL_Rect& area);
