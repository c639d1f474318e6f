// Drawing on the CPU: the passes of a quad as copies, fills, stretches and
// turned quads, written straight into a software output by our own rows
// (Blend.h, Stretch.h, TurnedQuad.h), else through SDL; and pictures
// composed into bitmaps.
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Blend.h"
#include "platform/render/Stretch.h"
#include "platform/render/TurnedQuad.h"

#include "platform/render/RendererParts.h"

using namespace renderparts;

void Renderer::composeInto(Bitmap& target, const Bitmap& picture, const Matrix& m, double alpha,
                           Renderer* holder) {
  int w = picture.width(), h = picture.height();
  if (w == 0 || h == 0 || target.width() == 0 || target.height() == 0 || !m.isAxisAligned() ||
      m.a <= 0 || m.d <= 0)
    return;
  auto trunc = [](double v) { return static_cast<int>(std::clamp(float(v), -1e8f, 1e8f)); };
  SDL_Rect d{trunc(m.tx), trunc(m.ty), trunc(float(m.a) * float(w)), trunc(float(m.d) * float(h))};
  if (d.w <= 0 || d.h <= 0) return;
  // The straight pixels a texture of it holds: the holder's own texture
  // where it has one (no copy made), else converted from the picture.
  std::vector<uint32_t> own, shown(size_t(d.w) * d.h);
  SDL_Texture* texture = nullptr;
  void* px = nullptr;
  int pitch = w * 4;
  if (holder && holder->software_) {
    auto it = holder->textures_.find(picture.id());
    if (it != holder->textures_.end() && it->second.tex[Straight] &&
        it->second.version[Straight] == picture.version() &&
        SDL_LockTexture(it->second.tex[Straight], nullptr, &px, &pitch) == 0)
      texture = it->second.tex[Straight];
  }
  if (!texture) {
    own.resize(size_t(w) * h);
    if (picture.holdsPixels() || !picture.copyFromHolder(own.data()))
      std::copy(picture.data(), picture.data() + own.size(), own.data());
    for (int y = 0; y < h; ++y) {
      uint32_t* row = own.data() + size_t(y) * w;
      convertRow(row, false, Straight, row, w);
    }
    px = own.data();
    picture.releasePixels();  // what was painted again for this goes again
  }
  if (d.w == w && d.h == h) {
    for (int y = 0; y < h; ++y)
      std::memcpy(shown.data() + size_t(y) * w, static_cast<char*>(px) + size_t(y) * pitch,
                  size_t(w) * 4);
  } else if (!stretchLinear(static_cast<const uint32_t*>(px), w, h, pitch, shown.data(), d.w, d.h,
                            d.w * 4)) {
    SDL_Surface* from = wrap(px, w, h, pitch);
    SDL_Surface* to = wrap(shown.data(), d.w, d.h, d.w * 4);
    if (from && to) SDL_SoftStretchLinear(from, nullptr, to, nullptr);
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
  }
  if (texture) SDL_UnlockTexture(texture);
  // SDL's blend of a modulated picture: source alpha × mod, source colour
  // premultiplied, then source + destination × (255 − alpha), each / 255.
  uint32_t mod = toByte(alpha);
  uint32_t* out = target.data();
  for (int y = std::max(0, -d.y); y < d.h && d.y + y < target.height(); ++y)
    for (int x = std::max(0, -d.x); x < d.w && d.x + x < target.width(); ++x) {
      uint32_t s = shown[size_t(y) * d.w + x];
      uint32_t& t = out[size_t(d.y + y) * target.width() + d.x + x];
      uint32_t sa = (s >> 24) * mod / 255;
      auto channel = [&](int shift) {
        uint32_t c = s >> shift & 0xFF;
        if (sa < 255) c = c * sa / 255;
        return c + (255 - sa) * (t >> shift & 0xFF) / 255;
      };
      t = (sa + (255 - sa) * (t >> 24) / 255) << 24 | channel(16) << 16 | channel(8) << 8 |
          channel(0);
    }
  target.markChanged();
}

void Renderer::drawPass(const Op& op, const Pass& p) {
  const Bitmap& bmp = *op.bmp;
  const Matrix& m = op.s.m;
  SDL_Texture* base = textureOf(bmp, p.v);
  if (!base) return;
  if (!m.isAxisAligned() || !software_) {
    // Turned (or on a GPU): SDL draws it, modulated; offsets are the
    // picture's own colour, tinted once.
    uint64_t picture = textures_[bmp.id()].picture[p.v];
    SDL_Color mod = p.mod;
    float u = 1, v = 1;
    if (!isNone(p.add)) {
      SDL_Rect whole{0, 0, bmp.width(), bmp.height()};
      SDL_Color tint{p.mod.r, p.mod.g, p.mod.b, 255};
      Shown* s = software_ ? shownOf(bmp, p.v, whole, bmp.width(), bmp.height(), SDL_FLIP_NONE,
                                     !op.s.smoothing, tint, p.add)
                           : nullptr;
      if (!s) return;
      base = s->tex, picture = s->picture;
      mod = {255, 255, 255, p.mod.a};
      u = float(s->w) / float(s->texW), v = float(s->h) / float(s->texH);
    }
    if (m.isAxisAligned())
      drawGpuQuad(base, bmp, m, mod, p.blend, !op.s.smoothing);
    else
      drawGeometry(base, bmp, picture, m, mod, p.blend, !op.s.smoothing, u, v);
    return;
  }
  // Scaled and moved only: a copy, flipped for negative scales, at the
  // whole pixels SDL would draw a scaled copy at.
  float w = static_cast<float>(bmp.width()), h = static_cast<float>(bmp.height());
  float dw = static_cast<float>(m.a) * w, dh = static_cast<float>(m.d) * h;
  SDL_FRect f{static_cast<float>(m.tx), static_cast<float>(m.ty), dw, dh};
  int flip = SDL_FLIP_NONE;
  if (dw < 0) f.x += dw, f.w = -dw, flip |= SDL_FLIP_HORIZONTAL;
  if (dh < 0) f.y += dh, f.h = -dh, flip |= SDL_FLIP_VERTICAL;
  SDL_Rect src{0, 0, bmp.width(), bmp.height()};
  // Scaled past its clip or the target's edges, only the source pixels that
  // show are scaled: a clip of the quad's own, not of the damage, so the same
  // quad always gives the same pixels.
  if (flip == SDL_FLIP_NONE && (f.w != w || f.h != h) &&
      !fitToBounds(src, f, op.s.clipped ? op.s.clip : target_))
    return;
  auto trunc = [](float v) { return static_cast<int>(std::clamp(v, -1e8f, 1e8f)); };
  SDL_Rect d{trunc(f.x), trunc(f.y), trunc(f.w), trunc(f.h)};
  if (d.w <= 0 || d.h <= 0) return;
  copyShown(bmp, p, src, d, flip, !op.s.smoothing);
}

void Renderer::copyShown(const Bitmap& bmp, const Pass& p, const SDL_Rect& src, const SDL_Rect& d,
                         int flip, bool nearest) {
  Entry& e = textures_[bmp.id()];
  // A picture of one colour: a filled rectangle of it, tinted.
  if (p.v == Straight && e.uniform && e.version[Straight] == bmp.version() &&
      p.blend == SDL_BLENDMODE_BLEND) {
    uint32_t c = Tint(p.mod, p.add)(e.uniformArgb);
    SDL_Color col{Uint8(c >> 16), Uint8(c >> 8), Uint8(c), Uint8(c >> 24)};
    if (col.a == 0) return;
    ++quads_;
    fill(d, col, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return;
  }
  bool whole = src.x == 0 && src.y == 0 && src.w == bmp.width() && src.h == bmp.height();
  bool scaled = !whole || d.w != src.w || d.h != src.h || flip != SDL_FLIP_NONE;
  SDL_Texture* tex = e.tex[p.v];
  bool opaque = p.v == Straight && e.opaque;
  uint64_t picture = e.picture[p.v];
  SDL_Rect part{0, 0, d.w, d.h};  // of the texture drawn
  // Unscaled and only modulated, SDL modulates it as it copies, exactly
  // however it is clipped: no copy of a picture fading in frame by frame.
  SDL_Color mod{255, 255, 255, 255};
  if (!scaled && isNone(p.add)) {
    mod = p.mod;
  } else if (scaled || !isWhite(p.mod) || !isNone(p.add)) {
    if (stretchStraight(bmp, p, src, d, flip, nearest)) return;
    long long pixels = static_cast<long long>(d.w) * d.h;
    Shown* s = pixels <= MAX_SHOWN_PIXELS
                   ? shownOf(bmp, p.v, src, d.w, d.h, flip, nearest, p.mod, p.add)
                   : nullptr;
    if (!s) {
      // Too large to make at its size: SDL scales it as it draws.
      SDL_SetTextureBlendMode(tex, p.blend);
      SDL_SetTextureScaleMode(tex, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      SDL_SetTextureColorMod(tex, p.mod.r, p.mod.g, p.mod.b);
      SDL_SetTextureAlphaMod(tex, p.mod.a);
      ++quads_;
      SDL_RenderCopyEx(renderer_, tex, &src, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
      return;
    }
    tex = s->tex, opaque = s->opaque, picture = s->picture;
  }
  // Blending an opaque picture at full strength is a copy.
  SDL_BlendMode blend =
      p.blend == SDL_BLENDMODE_BLEND && opaque && isWhite(mod) ? SDL_BLENDMODE_NONE : p.blend;
  ++quads_;
  if (!copyOntoOutput(tex, part, d, blend, mod)) {
    SDL_SetTextureBlendMode(tex, blend);
    SDL_SetTextureColorMod(tex, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(tex, mod.a);
    SDL_RenderCopy(renderer_, tex, &part, &d);
  }
  DrawCall call;
  call.kind = DrawCall::Copy;
  call.texture = tex;
  call.picture = picture;
  call.dst = d;
  call.blend = blend;
  call.color = mod;
  noteCall(call);
}

bool Renderer::stretchStraight(const Bitmap& bmp, const Pass& p, const SDL_Rect& src,
                               const SDL_Rect& d, int flip, bool nearest) {
  // Scaled smoothly, upright, faded at most, at a size it was not drawn at
  // lately: scaled straight into the output over the part drawn, row by
  // row, and blended in the same pass.
  SDL_Surface* out = pixelsOfOutput();
  if (!out || flip != SDL_FLIP_NONE || nearest || !isNone(p.add) ||
      p.blend != SDL_BLENDMODE_BLEND || p.mod.r != 255 || p.mod.g != 255 || p.mod.b != 255 ||
      (d.w == src.w && d.h == src.h) || src.w < 2 || src.h < 2)
    return false;
  Entry& e = textures_[bmp.id()];
  uint64_t key = uint64_t(uint32_t(src.x)) << 48 ^ uint64_t(uint32_t(src.y)) << 32 ^
                 uint64_t(uint32_t(src.w)) << 24 ^ uint64_t(uint32_t(src.h)) << 16 ^
                 uint64_t(uint32_t(d.w)) << 8 ^ uint64_t(uint32_t(d.h)) ^ uint64_t(p.v) << 60 ^
                 uint64_t(p.mod.a) << 40;
  if (findShown(bmp, p.v, src, d.w, d.h, flip, nearest, tintKey(p.mod, p.add))) return false;
  // A size seen before (a panel trembling between a few) is made once and
  // kept; a new one (a tile growing back, a particle shrinking) is not.
  auto asked = std::find(e.asked.begin(), e.asked.end(), key);
  if (asked != e.asked.end()) return false;
  if (e.asked.size() == ASKED_SIZES) e.asked.erase(e.asked.begin());
  e.asked.push_back(key);
  SDL_Texture* tex = e.tex[p.v];
  SDL_Rect area = d;
  ++quads_;
  DrawCall call;
  call.kind = DrawCall::Stretch;
  call.texture = tex;
  call.picture = e.picture[p.v];
  call.src = src;
  call.dst = d;
  call.color = p.mod;
  bool opaque = p.v == Straight && e.opaque && p.mod.a == 255;
  call.blend = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
  noteCall(call);
  if (!drawnPart(area, out)) return true;
  void* texPx = nullptr;
  int texPitch = 0;
  if (SDL_LockTexture(tex, nullptr, &texPx, &texPitch) != 0) return true;
  drawStretched(static_cast<const uint32_t*>(texPx), texPitch, src, d, p.mod.a, opaque,
                static_cast<uint32_t*>(out->pixels), out->pitch, area, stretchRow_);
  SDL_UnlockTexture(tex);
  return true;
}

void Renderer::fill(const SDL_Rect& r, SDL_Color c, SDL_BlendMode blend) {
  if (!fillOntoOutput(r, c, blend)) {
    SDL_SetRenderDrawBlendMode(renderer_, blend);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(renderer_, &r);
  }
  DrawCall call;
  call.kind = DrawCall::Fill;
  call.dst = r;
  call.blend = blend;
  call.color = c;
  noteCall(call);
}

void Renderer::noteCall(DrawCall call) {
  if (!record_ || !drawingOutput_) return;
  call.clipped = clipped_;
  call.clip = clip_;
  record_->push_back(call);
}

void Renderer::drawGpuQuad(SDL_Texture* tex, const Bitmap& bmp, const Matrix& m, SDL_Color mod,
                           SDL_BlendMode blend, bool nearest) {
  ++quads_;
  // Blending an opaque picture at full strength is a copy.
  if (blend == SDL_BLENDMODE_BLEND && isWhite(mod) && isOpaque(bmp)) blend = SDL_BLENDMODE_NONE;
  SDL_SetTextureBlendMode(tex, blend);
  SDL_SetTextureScaleMode(tex, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetTextureColorMod(tex, mod.r, mod.g, mod.b);
  SDL_SetTextureAlphaMod(tex, mod.a);
  float w = static_cast<float>(bmp.width()), h = static_cast<float>(bmp.height());
  float dw = static_cast<float>(m.a) * w, dh = static_cast<float>(m.d) * h;
  int flip = SDL_FLIP_NONE;
  SDL_FRect dst{static_cast<float>(m.tx), static_cast<float>(m.ty), dw, dh};
  if (dw < 0) dst.x += dw, dst.w = -dw, flip |= SDL_FLIP_HORIZONTAL;
  if (dh < 0) dst.y += dh, dst.h = -dh, flip |= SDL_FLIP_VERTICAL;
  if (flip == SDL_FLIP_NONE)
    SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
  else
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void Renderer::drawGeometry(SDL_Texture* tex, const Bitmap& bmp, uint64_t picture, const Matrix& m,
                            SDL_Color mod, SDL_BlendMode blend, bool nearest, float uMax,
                            float vMax) {
  ++quads_;
  SDL_SetTextureBlendMode(tex, blend);
  SDL_SetTextureScaleMode(tex, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  float w = static_cast<float>(bmp.width()), h = static_cast<float>(bmp.height());
  const double cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
  const float u[4] = {0, uMax, uMax, 0}, v[4] = {0, 0, vMax, vMax};
  DrawCall call;
  call.kind = DrawCall::Geometry;
  call.texture = tex;
  call.picture = picture;
  call.blend = blend;
  call.transform = m;
  call.width = bmp.width(), call.height = bmp.height();
  call.color = mod;
  for (int k = 0; k < 4; ++k) {
    Point p = m.apply({cx[k], cy[k]});
    call.vertices[k].position = {static_cast<float>(p.x), static_cast<float>(p.y)};
    call.vertices[k].color = mod;
    call.vertices[k].tex_coord = {u[k], v[k]};
  }
  if (!drawTurned(tex, bmp.width(), bmp.height(), m, mod, blend)) {
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, call.vertices.data(), 4, indices, 6);
  }
  noteCall(call);
}

SDL_Surface* Renderer::pixelsOfOutput() const {
  // On the output of a software renderer only, whose pixels are at hand.
  if (!software_ || !drawingOutput_) return nullptr;
  SDL_Surface* out = surface_ ? surface_ : window_ ? SDL_GetWindowSurface(window_) : nullptr;
  if (!out || out->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(out)) return nullptr;
  return out;
}

bool Renderer::drawnPart(SDL_Rect& area, const SDL_Surface* out) const {
  SDL_Rect whole{0, 0, out->w, out->h};
  if (clipped_ && !SDL_IntersectRect(&area, &clip_, &area)) return false;
  return SDL_IntersectRect(&area, &whole, &area);
}

bool Renderer::copyOntoOutput(SDL_Texture* tex, const SDL_Rect& part, const SDL_Rect& d,
                              SDL_BlendMode blend, SDL_Color mod) {
  SDL_Surface* out = pixelsOfOutput();
  if (!out || (blend == SDL_BLENDMODE_NONE && !isWhite(mod)) ||
      (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_NONE && blend != SDL_BLENDMODE_ADD &&
       blend != SDL_BLENDMODE_MUL))
    return false;
  Uint32 format = 0;
  if (SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr) != 0 ||
      format != SDL_PIXELFORMAT_ARGB8888)
    return false;
  SDL_Rect area = d;
  if (!drawnPart(area, out)) return true;
  void* texPx = nullptr;
  int texPitch = 0;
  if (SDL_LockTexture(tex, nullptr, &texPx, &texPitch) != 0) return false;
  const bool plain = isWhite(mod);
  const uint32_t argb =
      uint32_t(mod.a) << 24 | uint32_t(mod.r) << 16 | uint32_t(mod.g) << 8 | mod.b;
  for (int y = 0; y < area.h; ++y) {
    const auto* from =
        reinterpret_cast<const uint32_t*>(static_cast<const char*>(texPx) +
                                          size_t(part.y + area.y - d.y + y) * texPitch) +
        (part.x + area.x - d.x);
    auto* to = reinterpret_cast<uint32_t*>(static_cast<char*>(out->pixels) +
                                           size_t(area.y + y) * out->pitch) +
               area.x;
    if (blend == SDL_BLENDMODE_NONE)
      std::memcpy(to, from, size_t(area.w) * 4);
    else if (blend == SDL_BLENDMODE_ADD)
      addModulatedRow(from, to, area.w, argb);
    else if (blend == SDL_BLENDMODE_MUL)
      multiplyModulatedRow(from, to, area.w, argb);
    else if (plain)
      blendRow(from, to, area.w);
    else
      blendModulatedRow(from, to, area.w, argb);
  }
  SDL_UnlockTexture(tex);
  return true;
}

bool Renderer::fillOntoOutput(const SDL_Rect& r, SDL_Color c, SDL_BlendMode blend) {
  SDL_Surface* out = pixelsOfOutput();
  if (!out || (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_NONE)) return false;
  SDL_Rect area = r;
  if (!drawnPart(area, out)) return true;
  // SDL's blended fill: the colour premultiplied, then blended over.
  uint32_t a = c.a;
  bool over = blend == SDL_BLENDMODE_BLEND && a < 255;
  uint32_t argb = over ? a << 24 | (c.r * a / 255) << 16 | (c.g * a / 255) << 8 | c.b * a / 255
                       : a << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  if (over) fillRow_.assign(size_t(area.w), argb);
  for (int y = 0; y < area.h; ++y) {
    auto* to = reinterpret_cast<uint32_t*>(static_cast<char*>(out->pixels) +
                                           size_t(area.y + y) * out->pitch) +
               area.x;
    if (over)
      blendPremultipliedRow(fillRow_.data(), to, area.w);
    else
      fillRow(to, argb, area.w);
  }
  return true;
}

bool Renderer::drawTurned(SDL_Texture* tex, int w, int h, const Matrix& m, SDL_Color mod,
                          SDL_BlendMode blend) {
  SDL_Surface* out = pixelsOfOutput();
  if (!out) return false;
  SDL_Rect area = toSdl(m.mapRect({0, 0, double(w), double(h)}));
  if (!drawnPart(area, out)) return true;
  void* texPx = nullptr;
  int texPitch = 0;
  if (SDL_LockTexture(tex, nullptr, &texPx, &texPitch) != 0) return false;
  drawTurnedQuad(static_cast<const uint32_t*>(texPx), texPitch, w, h, m, mod, blend,
                 static_cast<uint32_t*>(out->pixels), out->pitch, {0, 0}, area);
  SDL_UnlockTexture(tex);
  return true;
}
