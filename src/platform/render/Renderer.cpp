#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace {

Uint8 toByte(double v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255), 0L, 255L)); }

SDL_Rect toSdl(const Rect& r) {
  int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
  int x1 = static_cast<int>(std::ceil(r.right())), y1 = static_cast<int>(std::ceil(r.bottom()));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  if (!SDL_IntersectRect(&a, &b, &out)) return {a.x, a.y, 0, 0};
  return out;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::createSoftware(int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(width, 1), std::max(height, 1),
                                                        32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  if (!r) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::unique_ptr<Renderer>(new Renderer(r, surface));
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window) {
  SDL_Renderer* r = SDL_CreateRenderer(
      window, -1,
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!r) return nullptr;
  return std::unique_ptr<Renderer>(new Renderer(r, nullptr));
}

Renderer::Renderer(SDL_Renderer* r, SDL_Surface* ownSurface) : renderer_(r), surface_(ownSurface) {
  Bitmap::watchFreed(this, [this](uint64_t id) { dropTextures(id); });
}

Renderer::~Renderer() {
  Bitmap::unwatchFreed(this);
  for (auto& [id, e] : textures_)
    for (auto* t : e.tex)
      if (t) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

int Renderer::outputWidth() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int Renderer::outputHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void Renderer::dropTextures(uint64_t id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  for (auto* t : it->second.tex)
    if (t) SDL_DestroyTexture(t);
  textures_.erase(it);
}

SDL_Texture* Renderer::textureOf(const Bitmap& bmp, Variant v) {
  if (bmp.width() == 0 || bmp.height() == 0) return nullptr;
  Entry& e = textures_[bmp.id()];
  if (e.tex[v] && e.version[v] == bmp.version()) return e.tex[v];
  if (!e.tex[v]) {
    e.tex[v] = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 bmp.width(), bmp.height());
    if (!e.tex[v]) return nullptr;
  }
  // SDL blends straight alpha; the bitmap keeps Cairo's premultiplied pixels.
  size_t n = static_cast<size_t>(bmp.width()) * bmp.height();
  const uint32_t* src = bmp.data();
  const uint32_t* upload = src;
  if (v != Premultiplied) {
    scratch_.resize(n);
    if (v == Straight) {
      for (size_t i = 0; i < n; ++i) scratch_[i] = Bitmap::unpremultiply(src[i]);
    } else if (v == Silhouette) {
      for (size_t i = 0; i < n; ++i) scratch_[i] = (src[i] & 0xFF000000u) | 0x00FFFFFFu;
    } else {
      for (size_t i = 0; i < n; ++i) scratch_[i] = (src[i] >> 24) * 0x01010101u;
    }
    upload = scratch_.data();
  }
  SDL_UpdateTexture(e.tex[v], nullptr, upload, bmp.width() * 4);
  e.version[v] = bmp.version();
  return e.tex[v];
}

void Renderer::renderFrame(Node& root, uint32_t clearRgb) {
  quads_ = 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  clipKnown_ = false;  // each target has its own clip
  setClip(nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, (clearRgb >> 16) & 0xFF, (clearRgb >> 8) & 0xFF,
                         clearRgb & 0xFF, 0xFF);
  SDL_RenderClear(renderer_);
  State s{root.parent() ? root.parent()->globalMatrix() : Matrix{},
          {},
          1,
          false,
          true,
          {0, 0, outputWidth(), outputHeight()},
          false};
  drawNode(root, s);
  setClip(nullptr);
}

void Renderer::present() { SDL_RenderPresent(renderer_); }

BitmapPtr Renderer::readOutput() {
  auto bmp = Bitmap::create(outputWidth(), outputHeight());
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, bmp->data(), bmp->width() * 4);
  bmp->markChanged();
  return bmp;
}

void Renderer::drawToBitmap(const Node& node, Bitmap& target, const Matrix& m, bool smoothing) {
  if (target.width() == 0 || target.height() == 0) return;
  quads_ = 0;
  SDL_Texture* rt = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      target.width(), target.height());
  if (!rt) return;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, rt);
  clipKnown_ = false;
  setClip(nullptr);
  // The target keeps premultiplied colour: blending straight sources over a
  // premultiplied destination gives premultiplied results.
  if (SDL_Texture* base = textureOf(target, Premultiplied)) {
    SDL_SetTextureBlendMode(base, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(base, 255, 255, 255);
    SDL_SetTextureAlphaMod(base, 255);
    SDL_RenderCopy(renderer_, base, nullptr, nullptr);
  }
  // As the node exists on its own: m replaces its transform, and its own
  // alpha, colour transform, blend mode and visibility do not apply.
  State s{m, {}, 1, false, smoothing, {0, 0, target.width(), target.height()}, false};
  if (const Bitmap* bmp = node.contentBitmap()) drawBitmap(*bmp, s);
  for (auto& c : node.children()) drawNode(*c, s);
  setClip(nullptr);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, target.data(),
                       target.width() * 4);
  target.markChanged();
  SDL_SetRenderTarget(renderer_, previous);
  clipKnown_ = false;
  SDL_DestroyTexture(rt);
}

void Renderer::setClip(const SDL_Rect* clip) {
  // Only a change is sent: each call would be a command of its own.
  bool same = clip ? clipped_ && SDL_RectEquals(clip, &clip_) : !clipped_;
  if (same && clipKnown_) return;
  SDL_RenderSetClipRect(renderer_, clip);
  clipped_ = clip != nullptr;
  if (clip) clip_ = *clip;
  clipKnown_ = true;
}

void Renderer::drawNode(const Node& node, const State& parent) {
  if (!node.visible) return;
  State s = parent;
  s.m = parent.m * node.localMatrix();
  s.alpha = parent.alpha * node.alpha;
  if (s.alpha <= 0) return;
  if (!node.colorTransform.isIdentity()) s.ct = parent.ct * node.colorTransform;
  s.multiply = parent.multiply || node.blendMode == BlendMode::Multiply;
  if (node.clipRect) {
    SDL_Rect r = toSdl(s.m.mapRect(*node.clipRect));
    s.clip = s.clipped ? intersect(s.clip, r) : r;
    s.clipped = true;
    if (s.clip.w == 0 || s.clip.h == 0) return;
  }
  if (const Bitmap* bmp = node.contentBitmap()) {
    s.smoothing = node.smoothing();
    drawBitmap(*bmp, s);
  }
  for (auto& c : node.children()) drawNode(*c, s);
}

void Renderer::drawBitmap(const Bitmap& bmp, const State& s) {
  double a = s.alpha * s.ct.alphaMultiplier;
  if (a <= 0 || bmp.width() == 0 || bmp.height() == 0) return;
  setClip(s.clipped ? &s.clip : nullptr);
  const ColorTransform& ct = s.ct;
  smoothing_ = s.smoothing;
  bool flat = ct.redMultiplier == 0 && ct.greenMultiplier == 0 && ct.blueMultiplier == 0;
  if (s.multiply && flat && ct.hasOffsets()) {
    // Multiplying by a flat colour (a full wash): the premultiplied coverage
    // tinted by the colour, in one exact pass.
    SDL_Color mod{toByte(ct.redOffset / 255 * a), toByte(ct.greenOffset / 255 * a),
                  toByte(ct.blueOffset / 255 * a), toByte(a)};
    drawQuad(textureOf(bmp, Coverage), bmp, s.m, mod, SDL_BLENDMODE_MUL);
    return;
  }
  if (s.multiply) {
    // Premultiplied source: dst × src + dst × (1 − srcA), the exact multiply.
    SDL_Color mod{toByte(ct.redMultiplier * a), toByte(ct.greenMultiplier * a),
                  toByte(ct.blueMultiplier * a), toByte(a)};
    drawQuad(textureOf(bmp, Premultiplied), bmp, s.m, mod, SDL_BLENDMODE_MUL);
  } else {
    SDL_Color mod{toByte(ct.redMultiplier), toByte(ct.greenMultiplier), toByte(ct.blueMultiplier),
                  toByte(a)};
    if (mod.r || mod.g || mod.b || !ct.hasOffsets())
      drawQuad(textureOf(bmp, Straight), bmp, s.m, mod, SDL_BLENDMODE_BLEND);
    else  // a flat silhouette still covers what lies beneath
      drawQuad(textureOf(bmp, Straight), bmp, s.m, {0, 0, 0, toByte(a)}, SDL_BLENDMODE_BLEND);
  }
  if (ct.redOffset > 0 || ct.greenOffset > 0 || ct.blueOffset > 0) {
    // Offsets add offset × coverage: the bitmap's white silhouette, added.
    SDL_Color add{toByte(ct.redOffset / 255), toByte(ct.greenOffset / 255),
                  toByte(ct.blueOffset / 255), toByte(a)};
    drawQuad(textureOf(bmp, Silhouette), bmp, s.m, add, SDL_BLENDMODE_ADD);
  }
}

void Renderer::drawQuad(SDL_Texture* tex, const Bitmap& bmp, const Matrix& m, SDL_Color mod,
                        SDL_BlendMode blend) {
  if (!tex) return;
  ++quads_;
  SDL_SetTextureBlendMode(tex, blend);
  SDL_SetTextureScaleMode(tex, smoothing_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  float w = static_cast<float>(bmp.width()), h = static_cast<float>(bmp.height());
  if (m.isAxisAligned()) {
    // Scaled and moved only: a plain copy, flipped for negative scales.
    SDL_SetTextureColorMod(tex, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(tex, mod.a);
    float dw = static_cast<float>(m.a) * w, dh = static_cast<float>(m.d) * h;
    int flip = SDL_FLIP_NONE;
    SDL_FRect dst{static_cast<float>(m.tx), static_cast<float>(m.ty), dw, dh};
    if (dw < 0) dst.x += dw, dst.w = -dw, flip |= SDL_FLIP_HORIZONTAL;
    if (dh < 0) dst.y += dh, dst.h = -dh, flip |= SDL_FLIP_VERTICAL;
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
    return;
  }
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  const double cx[4] = {0, w, w, 0}, cy[4] = {0, 0, h, h};
  const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
  SDL_Vertex vert[4];
  for (int k = 0; k < 4; ++k) {
    Point p = m.apply({cx[k], cy[k]});
    vert[k].position = {static_cast<float>(p.x), static_cast<float>(p.y)};
    vert[k].color = mod;
    vert[k].tex_coord = {u[k], v[k]};
  }
  static const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(renderer_, tex, vert, 4, indices, 6);
}
