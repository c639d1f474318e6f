#include "platform/render/TurnedQuad.h"

#include <algorithm>
#include <cmath>

void drawTurnedQuad(const uint32_t* picture, int pitch, int w, int h, const Matrix& m,
                    SDL_Color mod, SDL_BlendMode blend, uint32_t* out, int outPitch,
                    SDL_Point origin, const SDL_Rect& area) {
  double det = m.a * m.d - m.b * m.c;
  if (!(std::abs(det) > 1e-12)) return;  // a quad turned edge on shows nothing
  Matrix inv = m.inverted();
  auto fixed = [](double v) { return static_cast<int64_t>(std::llround(v * 65536)); };
  int64_t ua = fixed(inv.a), uc = fixed(inv.c), ut = fixed(inv.a * 0.5 + inv.c * 0.5 + inv.tx);
  int64_t vb = fixed(inv.b), vd = fixed(inv.d), vt = fixed(inv.b * 0.5 + inv.d * 0.5 + inv.ty);
  const int64_t uw = int64_t(w) << 16, vh = int64_t(h) << 16;
  uint32_t ma = mod.a, mr = mod.r, mg = mod.g, mb = mod.b;
  // A picture blended unmodulated: its opaque pixels are copied, its bare
  // ones left, and only the rest blended.
  const bool plain =
      blend == SDL_BLENDMODE_BLEND && ma == 255 && mr == 255 && mg == 255 && mb == 255;
  // The columns of a row whose centres may map into the picture (a pixel
  // of margin each side; each is still tested): the bare corners of the
  // turned quad's bounds are not walked.
  auto within = [](int64_t at0, int64_t step, int64_t limit, double& lo, double& hi) {
    if (step == 0) {
      if (at0 < 0 || at0 >= limit) lo = 1, hi = 0;
      return;
    }
    double a = double(-at0) / double(step), b = double(limit - at0) / double(step);
    lo = std::max(lo, std::min(a, b) - 1), hi = std::min(hi, std::max(a, b) + 1);
  };
  const auto* texels = reinterpret_cast<const char*>(picture);
  for (int y = area.y; y < area.y + area.h; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(out) +
                                                size_t(y - origin.y) * outPitch) -
                    origin.x;
    int64_t u0 = ua * area.x + uc * y + ut, v0 = vb * area.x + vd * y + vt;
    double lo = 0, hi = area.w - 1;
    within(u0, ua, uw, lo, hi);
    within(v0, vb, vh, lo, hi);
    if (hi < lo) continue;
    int first = int(std::ceil(lo)), last = int(std::floor(hi));
    int64_t u = u0 + ua * first, v = v0 + vb * first;
    for (int x = area.x + first; x <= area.x + last; ++x, u += ua, v += vb) {
      if (u < 0 || v < 0 || u >= uw || v >= vh) continue;
      uint32_t p = reinterpret_cast<const uint32_t*>(texels + size_t(v >> 16) * pitch)[u >> 16];
      if (plain) {
        uint32_t sa = p >> 24;
        if (sa == 0) continue;
        if (sa == 255) {
          row[x] = p;
          continue;
        }
      }
      // Modulated, then blended, as SDL's blitters do (each product / 255).
      uint32_t sa = (p >> 24) * ma / 255;
      if (sa == 0 && blend != SDL_BLENDMODE_MUL) continue;
      uint32_t sr = (p >> 16 & 0xFF) * mr / 255, sg = (p >> 8 & 0xFF) * mg / 255,
               sb = (p & 0xFF) * mb / 255;
      uint32_t d = row[x], dr = d >> 16 & 0xFF, dg = d >> 8 & 0xFF, db = d & 0xFF, da = d >> 24;
      if (blend == SDL_BLENDMODE_MUL) {
        auto mul = [sa](uint32_t sc, uint32_t dc) {
          return std::min(255u, (sc * dc + dc * (255 - sa)) / 255);
        };
        row[x] = da << 24 | mul(sr, dr) << 16 | mul(sg, dg) << 8 | mul(sb, db);
        continue;
      }
      if (sa < 255) sr = sr * sa / 255, sg = sg * sa / 255, sb = sb * sa / 255;
      if (blend == SDL_BLENDMODE_ADD) {
        row[x] = da << 24 | std::min(255u, sr + dr) << 16 | std::min(255u, sg + dg) << 8 |
                 std::min(255u, sb + db);
      } else {
        uint32_t k = 255 - sa;
        row[x] = (sa + k * da / 255) << 24 | (sr + k * dr / 255) << 16 | (sg + k * dg / 255) << 8 |
                 (sb + k * db / 255);
      }
    }
  }
}
