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

namespace {

// One row of a texture variant from a bitmap's premultiplied pixels, or from
// the straight texture already made (premultiplying it again is exact).
void convertRow(const uint32_t* src, bool srcStraight, int variant, uint32_t* out, int n) {
  enum { Straight, Silhouette, Premultiplied, Coverage };
  switch (variant) {
    case Straight:
      for (int i = 0; i < n; ++i) out[i] = srcStraight ? src[i] : Bitmap::unpremultiply(src[i]);
      break;
    case Silhouette:
      for (int i = 0; i < n; ++i) out[i] = (src[i] & 0xFF000000u) | 0x00FFFFFFu;
      break;
    case Premultiplied:
      for (int i = 0; i < n; ++i) out[i] = srcStraight ? Bitmap::premultiply(src[i]) : src[i];
      break;
    default:
      for (int i = 0; i < n; ++i) out[i] = (src[i] >> 24) * 0x01010101u;
      break;
  }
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
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  budget_ = size_t(3) * 4 * std::max(0, outputWidth()) * std::max(0, outputHeight());
  Bitmap::watchFreed(this, [this](uint64_t id) { dropTextures(id); });
  Bitmap::watchRestore(this, [this](uint64_t id, uint64_t version, uint32_t* out) {
    return restorePixels(id, version, out);
  });
}

Renderer::~Renderer() {
  Bitmap::unwatchFreed(this);
  Bitmap::unwatchRestore(this);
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

bool Renderer::restorePixels(uint64_t id, uint64_t version, uint32_t* out) {
  // Only a software texture can be read back, and only one of that very picture.
  auto it = textures_.find(id);
  if (!software_ || it == textures_.end()) return false;
  SDL_Texture* straight = it->second.tex[Straight];
  if (!straight || it->second.version[Straight] != version) return false;
  if (!out) return true;
  int w = 0, h = 0;
  void* px = nullptr;
  int pitch = 0;
  if (SDL_QueryTexture(straight, nullptr, nullptr, &w, &h) != 0 ||
      SDL_LockTexture(straight, nullptr, &px, &pitch) != 0)
    return false;
  for (int y = 0; y < h; ++y)
    convertRow(reinterpret_cast<const uint32_t*>(static_cast<const char*>(px) +
                                                 static_cast<size_t>(y) * pitch),
               true, Premultiplied, out + static_cast<size_t>(y) * w, w);
  SDL_UnlockTexture(straight);
  return true;
}

void Renderer::dropTextures(uint64_t id) {
  auto it = textures_.find(id);
  if (it == textures_.end()) return;
  for (auto* t : it->second.tex)
    if (t) SDL_DestroyTexture(t);
  textureBytes_ -= it->second.bytes;
  textures_.erase(it);
}

Renderer::State Renderer::rootState(const Node& root) const {
  return {root.parent() ? root.parent()->globalMatrix() : Matrix{},
          {},
          1,
          false,
          true,
          {0, 0, outputWidth(), outputHeight()},
          false};
}

void Renderer::keepOnlyTexturesOf(const Node& root) {
  State s = rootState(root);
  std::vector<Op> shown;
  collect(root, s, shown);
  std::vector<uint64_t> keep;
  for (const Op& op : shown) keep.push_back(op.id);
  std::sort(keep.begin(), keep.end());
  std::vector<uint64_t> gone;
  for (auto& [id, e] : textures_)
    if (!std::binary_search(keep.begin(), keep.end(), id)) gone.push_back(id);
  for (uint64_t id : gone) dropTextures(id);
}

void Renderer::letIdleTexturesGo() {
  if (!budget_ || textureBytes_ <= budget_) return;
  std::vector<std::pair<uint64_t, uint64_t>> idle;  // last use, bitmap id
  for (auto& [id, e] : textures_)
    if (e.lastUsed + IDLE_FRAMES < frame_) idle.emplace_back(e.lastUsed, id);
  std::sort(idle.begin(), idle.end());
  for (auto& [lastUsed, id] : idle) {
    if (textureBytes_ <= budget_) break;
    dropTextures(id);
  }
}

SDL_Texture* Renderer::textureOf(const Bitmap& bmp, Variant v) {
  if (bmp.width() == 0 || bmp.height() == 0) return nullptr;
  Entry& e = textures_[bmp.id()];
  e.lastUsed = frame_;
  if (e.tex[v] && e.version[v] == bmp.version()) return e.tex[v];
  int w = bmp.width(), h = bmp.height();
  // A bitmap that let its pixels go after its straight upload gets its other
  // variants from that texture, rather than being painted again.
  SDL_Texture* straight = e.tex[Straight];
  bool fromStraight = software_ && v != Straight && !bmp.holdsPixels() && straight &&
                      e.version[Straight] == bmp.version();
  // Pixels another renderer holds are copied straight into the texture.
  bool fromHolder = software_ && !fromStraight && !bmp.holdsPixels() && bmp.copyFromHolder(nullptr);
  // Painted before the texture is made: what painting needs for itself
  // (large art draws through scratch surfaces) is gone by then.
  if (!fromStraight && !fromHolder) bmp.data();
  if (!e.tex[v]) {
    // A software texture is CPU memory that can be written and read in place.
    e.tex[v] =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                          software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!e.tex[v]) return nullptr;
    e.bytes += size_t(w) * h * 4;
    textureBytes_ += size_t(w) * h * 4;
  }
  // Known while the pixels pass by: an opaque picture is copied, not blended.
  bool opaque = true;
  auto scan = [&opaque](const uint32_t* row, int n) {
    for (int i = 0; opaque && i < n; ++i) opaque = (row[i] >> 24) == 0xFF;
  };
  if (software_) {
    void* dst = nullptr;
    int dstPitch = 0;
    if (SDL_LockTexture(e.tex[v], nullptr, &dst, &dstPitch) != 0) return nullptr;
    const uint32_t* src = nullptr;
    int srcPitch = w * 4;
    void* locked = nullptr;
    uint32_t* own = static_cast<uint32_t*>(dst);
    if (fromHolder && dstPitch == w * 4 && bmp.copyFromHolder(own)) {
      src = own;  // converted where it lies
    } else if (fromStraight && SDL_LockTexture(straight, nullptr, &locked, &srcPitch) == 0) {
      src = static_cast<const uint32_t*>(locked);
    } else {
      fromStraight = false;
      src = bmp.data();
    }
    for (int y = 0; y < h; ++y) {
      auto* out =
          reinterpret_cast<uint32_t*>(static_cast<char*>(dst) + static_cast<size_t>(y) * dstPitch);
      convertRow(reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(src) +
                                                   static_cast<size_t>(y) * srcPitch),
                 fromStraight, v, out, w);
      scan(out, w);
    }
    if (locked) SDL_UnlockTexture(straight);
    SDL_UnlockTexture(e.tex[v]);
  } else if (v == Premultiplied) {
    SDL_UpdateTexture(e.tex[v], nullptr, bmp.data(), w * 4);
    opaque = false;  // only the straight variant's is kept
  } else {
    // SDL blends straight alpha; the bitmap keeps Cairo's premultiplied
    // pixels. Converted a band at a time, so no second full-size copy exists.
    const uint32_t* src = bmp.data();
    int rows = std::max(1, 16384 / w);
    scratch_.resize(static_cast<size_t>(rows) * w);
    for (int y = 0; y < h; y += rows) {
      int n = std::min(rows, h - y);
      for (int r = 0; r < n; ++r) {
        uint32_t* out = scratch_.data() + static_cast<size_t>(r) * w;
        convertRow(src + static_cast<size_t>(y + r) * w, false, v, out, w);
        scan(out, w);
      }
      SDL_Rect band{0, y, w, n};
      SDL_UpdateTexture(e.tex[v], &band, scratch_.data(), w * 4);
    }
  }
  if (v == Straight) e.opaque = opaque;
  e.version[v] = bmp.version();
  // The texture now holds the picture: pixels that can be painted again go.
  bmp.releasePixels();
  return e.tex[v];
}

bool Renderer::renderFrame(Node& root, uint32_t clearRgb) {
  State s = rootState(root);
  ++frame_;
  nextOps_.clear();
  collect(root, s, nextOps_);
  // Nothing on screen changed: the picture already shown is the one this
  // frame would draw, bitmap versions included.
  if (!stale_ && clearRgb == shownClear_ && nextOps_ == shownOps_) {
    quads_ = 0;
    return false;
  }
  quads_ = 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  clipKnown_ = false;  // each target has its own clip
  setClip(nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, (clearRgb >> 16) & 0xFF, (clearRgb >> 8) & 0xFF,
                         clearRgb & 0xFF, 0xFF);
  SDL_RenderClear(renderer_);
  drawing_ = true;
  drawOps(nextOps_);
  drawing_ = false;
  setClip(nullptr);
  shownOps_.swap(nextOps_);
  shownClear_ = clearRgb;
  stale_ = false;
  letIdleTexturesGo();
  return true;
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
  bool hadBase = textures_.count(target.id()) && textures_[target.id()].tex[Premultiplied];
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
  std::vector<Op> ops;
  if (const Bitmap* bmp = node.contentBitmap()) ops.push_back({bmp, bmp->id(), bmp->version(), s});
  for (auto& c : node.children()) collect(*c, s, ops);
  bool outer = drawing_;
  drawing_ = true;
  drawOps(ops);
  drawing_ = outer;
  setClip(nullptr);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, target.data(),
                       target.width() * 4);
  target.markChanged();
  SDL_SetRenderTarget(renderer_, previous);
  clipKnown_ = false;
  SDL_DestroyTexture(rt);
  // The base copy served this drawing only: the target keeps its own pixels.
  if (!hadBase) dropTexture(target.id(), Premultiplied);
}

void Renderer::dropTexture(uint64_t id, Variant v) {
  auto it = textures_.find(id);
  if (it == textures_.end() || !it->second.tex[v]) return;
  int w = 0, h = 0;
  SDL_QueryTexture(it->second.tex[v], nullptr, nullptr, &w, &h);
  size_t bytes = size_t(w) * h * 4;
  it->second.bytes -= bytes;
  textureBytes_ -= bytes;
  SDL_DestroyTexture(it->second.tex[v]);
  it->second.tex[v] = nullptr;
  it->second.version[v] = 0;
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

void Renderer::collect(const Node& node, const State& parent, std::vector<Op>& out) {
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
    out.push_back({bmp, bmp->id(), bmp->version(), s});
  }
  for (auto& c : node.children()) collect(*c, s, out);
}

void Renderer::drawOps(const std::vector<Op>& ops) {
  for (const Op& op : ops) drawBitmap(*op.bmp, op.s);
}

bool Renderer::isOpaque(const Bitmap& bmp) const {
  auto it = textures_.find(bmp.id());
  return it != textures_.end() && it->second.opaque &&
         it->second.version[Straight] == bmp.version();
}

void Renderer::drawBitmap(const Bitmap& bmp, const State& s) {
  double a = s.alpha * s.ct.alphaMultiplier;
  if (a <= 0 || bmp.width() == 0 || bmp.height() == 0) return;
  setClip(s.clipped ? &s.clip : nullptr);
  bounds_ = s.clip;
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
    if (mod.r || mod.g || mod.b || !ct.hasOffsets()) {
      SDL_Texture* tex = textureOf(bmp, Straight);
      // Blending an opaque picture at full strength is a copy; copied, a
      // scaled picture needs no scratch surface in the software renderer.
      bool copy = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255 && isOpaque(bmp);
      drawQuad(tex, bmp, s.m, mod, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    } else  // a flat silhouette still covers what lies beneath
      drawQuad(textureOf(bmp, Straight), bmp, s.m, {0, 0, 0, toByte(a)}, SDL_BLENDMODE_BLEND);
  }
  if (ct.redOffset > 0 || ct.greenOffset > 0 || ct.blueOffset > 0) {
    // Offsets add offset × coverage: the bitmap's white silhouette, added.
    SDL_Color add{toByte(ct.redOffset / 255), toByte(ct.greenOffset / 255),
                  toByte(ct.blueOffset / 255), toByte(a)};
    drawQuad(textureOf(bmp, Silhouette), bmp, s.m, add, SDL_BLENDMODE_ADD);
  }
}

bool Renderer::fitToBounds(SDL_Rect& src, SDL_FRect& dst) const {
  // One axis: the source span [s0, s1) whose image covers what shows of
  // [d, d + dl) within [lo, hi).
  auto axis = [](int& s0, int& sl, float& d, float& dl, double lo, double hi) {
    if (d >= lo && d + dl <= hi) return true;
    double from = std::max<double>(d, lo), to = std::min<double>(d + dl, hi);
    if (to <= from) return false;
    double perSrc = dl / sl;
    int a = static_cast<int>(std::floor((from - d) / perSrc));
    int b = static_cast<int>(std::ceil((to - d) / perSrc));
    a = std::clamp(a, 0, sl), b = std::clamp(b, a, sl);
    if (b == a) return false;
    double d0 = std::max(lo, d + a * perSrc), d1 = std::min(hi, d + b * perSrc);
    s0 += a, sl = b - a;
    d = static_cast<float>(d0), dl = static_cast<float>(d1 - d0);
    return dl > 0;
  };
  return axis(src.x, src.w, dst.x, dst.w, bounds_.x, bounds_.x + bounds_.w) &&
         axis(src.y, src.h, dst.y, dst.h, bounds_.y, bounds_.y + bounds_.h);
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
    // Unflipped, a plain copy: the software renderer's copy-with-flip path
    // makes scratch surfaces of the whole quad on every draw.
    if (flip == SDL_FLIP_NONE) {
      SDL_Rect src{0, 0, bmp.width(), bmp.height()};
      // Scaled past the edges, the software renderer scales the whole quad
      // into a scratch surface first: only the source pixels that show are
      // sent, so the quad stays within the target (its scale kept to well
      // under a source pixel).
      if (software_ && (dst.w != w || dst.h != h) && !fitToBounds(src, dst)) return;
      SDL_RenderCopyF(renderer_, tex, &src, &dst);
    } else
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
