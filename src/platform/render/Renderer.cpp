#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/render/Blend.h"
#include "platform/render/RendererChoice.h"
#include "platform/render/Stretch.h"
#include "platform/render/TurnedQuad.h"

namespace {

Uint8 toByte(double v) { return static_cast<Uint8>(std::clamp(std::lround(v * 255), 0L, 255L)); }

// Coordinates far past any output are held where int arithmetic is safe.
int toInt(double v, bool up) {
  v = std::clamp(up ? std::ceil(v) : std::floor(v), -1e8, 1e8);
  return static_cast<int>(v);
}

SDL_Rect toSdl(const Rect& r) {
  int x0 = toInt(r.x, false), y0 = toInt(r.y, false);
  int x1 = toInt(r.right(), true), y1 = toInt(r.bottom(), true);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  if (!SDL_IntersectRect(&a, &b, &out)) return {a.x, a.y, 0, 0};
  return out;
}

bool containsRect(const SDL_Rect& outer, const SDL_Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool isWhite(SDL_Color c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }
bool isNone(SDL_Color add) { return !add.r && !add.g && !add.b; }
uint32_t packed(SDL_Color c) {
  return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a;
}

void mix(size_t& h, uint64_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }
void mix(size_t& h, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  mix(h, bits);
}

uint64_t nextPicture = 1;  // names the pixels of every texture made, for recorded calls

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

// A surface over pixels someone else owns (a locked texture).
SDL_Surface* wrap(void* pixels, int w, int h, int pitch) {
  return SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
}

// Modulation as SDL's blitters apply it (channel × mod / 255, truncated),
// done once into the pixels: blitting them unmodulated gives the same.
// Offsets (add) are added after: the colour transform whole, in one pass,
// by a table for each channel.
struct Tint {
  uint8_t ta[256], tr[256], tg[256], tb[256];
  Tint(SDL_Color m, SDL_Color add) {
    for (uint32_t c = 0; c < 256; ++c) {
      ta[c] = static_cast<uint8_t>(c * m.a / 255);
      tr[c] = static_cast<uint8_t>(std::min(255u, c * m.r / 255 + add.r));
      tg[c] = static_cast<uint8_t>(std::min(255u, c * m.g / 255 + add.g));
      tb[c] = static_cast<uint8_t>(std::min(255u, c * m.b / 255 + add.b));
    }
  }
  uint32_t operator()(uint32_t p) const {
    return uint32_t(ta[p >> 24]) << 24 | uint32_t(tr[p >> 16 & 0xFF]) << 16 |
           uint32_t(tg[p >> 8 & 0xFF]) << 8 | tb[p & 0xFF];
  }
  void apply(uint32_t* row, int n) const {
    for (int i = 0; i < n; ++i) row[i] = (*this)(row[i]);
  }
};

uint64_t tintKey(SDL_Color mod, SDL_Color add) {
  return uint64_t(packed(mod)) << 24 | uint64_t(add.r) << 16 | uint64_t(add.g) << 8 | add.b;
}

// GL_RENDERER of the current OpenGL context (SDL's GL renderers make theirs
// current), empty when the renderer is no OpenGL one.
std::string glRendererName(const char* sdlName) {
  if (!sdlName || std::strncmp(sdlName, "opengl", 6) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned GL_RENDERER_NAME = 0x1F01;  // GL_RENDERER
  const unsigned char* name = get ? get(GL_RENDERER_NAME) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// Narrows a scaled quad to the part within bounds (only the source pixels
// that show are scaled); false when none shows. One axis: the source span
// [s0, s1) whose image covers what shows of [d, d + dl) within [lo, hi).
bool fitToBounds(SDL_Rect& src, SDL_FRect& dst, const SDL_Rect& bounds) {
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
  return axis(src.x, src.w, dst.x, dst.w, bounds.x, bounds.x + bounds.w) &&
         axis(src.y, src.h, dst.y, dst.h, bounds.y, bounds.y + bounds.h);
}

// The largest picture made at its shown size: past it (a picture blown up
// far beyond the output) SDL scales it as it draws.
constexpr long long MAX_SHOWN_PIXELS = 1ll << 24;
// Sizes of a picture kept besides those the frame drew.
constexpr size_t KEPT_SMALL_SIZES = 2, KEPT_LARGE_SIZES = 1;
constexpr size_t LARGE_SHOWN_BYTES = 256 << 10;
// Sizes a picture scaled straight into the output remembers.
constexpr size_t ASKED_SIZES = 8;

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
  auto out = std::unique_ptr<Renderer>(new Renderer(r, surface));
  out->description_ = "SDL's software renderer, off screen";
  return out;
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window) {
  RendererChoice choice = RendererChoice::beforeProbe(std::getenv("ONDRIX_RENDERER"),
                                                      RendererChoice::gpuDeviceReachable());
  SDL_Renderer* r = nullptr;
  if (choice.gpu) {
    r = SDL_CreateRenderer(
        window, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (r) {
      SDL_RendererInfo info{};
      SDL_GetRendererInfo(r, &info);
      choice = RendererChoice::afterProbe(choice, info.name ? info.name : "?",
                                          (info.flags & SDL_RENDERER_SOFTWARE) != 0,
                                          glRendererName(info.name));
      if (!choice.gpu) {
        SDL_DestroyRenderer(r);
        r = nullptr;
      }
    } else {
      choice.gpu = false;
      choice.why =
          std::string("SDL's software renderer (no accelerated one: ") + SDL_GetError() + ")";
    }
  }
  if (!r) {
    // The window's own pixels, shown through the desktop's shared memory:
    // SDL would otherwise show them through a hidden OpenGL texture, and so
    // load the CPU rasteriser anyway.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) return nullptr;
  auto out = std::unique_ptr<Renderer>(new Renderer(r, nullptr));
  out->window_ = window;
  out->description_ = choice.why;
  return out;
}

Renderer::Renderer(SDL_Renderer* r, SDL_Surface* ownSurface) : renderer_(r), surface_(ownSurface) {
  SDL_RendererInfo info;
  bool known = SDL_GetRendererInfo(r, &info) == 0;
  software_ = known && (info.flags & SDL_RENDERER_SOFTWARE);
  // SDL's software renderer says it waits for the display, but shows a window's
  // surface at once.
  vsync_ = known && !software_ && (info.flags & SDL_RENDERER_PRESENTVSYNC);
  budget_ = size_t(3) * 4 * std::max(0, outputWidth()) * std::max(0, outputHeight());
  Bitmap::watchFreed(this, [this](uint64_t id) { dropTextures(id); });
  Bitmap::watchRestore(this, [this](uint64_t id, uint64_t version, uint32_t* out) {
    return restorePixels(id, version, out);
  });
}

Renderer::~Renderer() {
  Bitmap::unwatchFreed(this);
  Bitmap::unwatchRestore(this);
  for (auto& [id, e] : textures_) {
    for (auto* t : e.tex)
      if (t) SDL_DestroyTexture(t);
    for (auto& s : e.shown) SDL_DestroyTexture(s.tex);
  }
  for (auto& sp : spare_) SDL_DestroyTexture(sp.tex);
  if (kept_) SDL_DestroyTexture(kept_);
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
  Entry& e = it->second;
  for (const Shown& s : e.shown) dropShown(e, s);
  for (auto* t : e.tex)
    if (t) SDL_DestroyTexture(t);
  textureBytes_ -= e.bytes;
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
  SDL_Rect target = target_;
  target_ = s.clip;
  std::vector<Op> shown;
  collect(root, s, shown);
  target_ = target;
  std::vector<uint64_t> keep;
  for (const Op& op : shown) keep.push_back(op.id);
  std::sort(keep.begin(), keep.end());
  std::vector<uint64_t> gone;
  for (auto& [id, e] : textures_)
    if (!std::binary_search(keep.begin(), keep.end(), id)) gone.push_back(id);
  for (uint64_t id : gone) dropTextures(id);
}

void Renderer::letIdleTexturesGo() {
  // A picture shown at ever other sizes (a particle shrinking, a popup
  // growing in, a backdrop fading in) keeps the sizes this frame drew, and
  // of the others the two last small ones and the last large one (one a
  // frame drew only once, none).
  for (auto& [id, e] : textures_) {
    if (e.shown.empty()) continue;
    others_.clear();
    for (const Shown& s : e.shown)
      if (s.lastUsed != frame_) others_.push_back(&s);
    if (others_.empty()) continue;
    std::sort(others_.begin(), others_.end(),
              [](const Shown* a, const Shown* b) { return a->lastUsed > b->lastUsed; });
    size_t small = 0, large = 0, gone = 0;
    for (const Shown*& s : others_) {
      bool isLarge = s->bytes > LARGE_SHOWN_BYTES;
      bool keep = isLarge ? s->firstUsed != s->lastUsed && large++ < KEPT_LARGE_SIZES
                          : small++ < KEPT_SMALL_SIZES;
      if (keep)
        s = nullptr;
      else
        ++gone;
    }
    if (!gone) continue;
    std::erase_if(e.shown, [this, &e](const Shown& s) {
      if (std::find(others_.begin(), others_.end(), &s) == others_.end()) return false;
      dropShown(e, s);
      return true;
    });
  }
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
  // Known while the pixels pass by: an opaque picture is copied, not
  // blended; a picture of one colour is a filled rectangle.
  bool opaque = true, uniform = true;
  uint32_t first = 0;
  auto scan = [&](const uint32_t* row, int n, bool firstRow) {
    if (firstRow) first = row[0];
    for (int i = 0; opaque && i < n; ++i) opaque = (row[i] >> 24) == 0xFF;
    for (int i = 0; uniform && i < n; ++i) uniform = row[i] == first;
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
      scan(out, w, y == 0);
    }
    if (locked) SDL_UnlockTexture(straight);
    SDL_UnlockTexture(e.tex[v]);
  } else if (v == Premultiplied) {
    SDL_UpdateTexture(e.tex[v], nullptr, bmp.data(), w * 4);
    opaque = uniform = false;  // only the straight variant's are kept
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
        scan(out, w, y + r == 0);
      }
      SDL_Rect band{0, y, w, n};
      SDL_UpdateTexture(e.tex[v], &band, scratch_.data(), w * 4);
    }
  }
  if (v == Straight) {
    e.opaque = opaque;
    e.uniform = uniform;
    e.uniformArgb = first;
  }
  e.version[v] = bmp.version();
  e.picture[v] = nextPicture++;
  // The texture now holds the picture: pixels that can be painted again go.
  bmp.releasePixels();
  return e.tex[v];
}

SDL_Texture* Renderer::takeTexture(int w, int h, int& tw, int& th) {
  // A spare of about the size asked for is taken (its top-left part is
  // drawn), rather than a new one allocated and cleared.
  int best = -1;
  long long need = static_cast<long long>(w) * h, bestArea = 0;
  for (int k = 0; k < static_cast<int>(spare_.size()); ++k) {
    const Spare& sp = spare_[k];
    long long area = static_cast<long long>(sp.w) * sp.h;
    if (sp.w >= w && sp.h >= h && area <= 2 * need + 4096 && (best < 0 || area < bestArea))
      best = k, bestArea = area;
  }
  if (best >= 0) {
    Spare sp = spare_[best];
    spare_.erase(spare_.begin() + best);
    spareBytes_ -= size_t(sp.w) * sp.h * 4;
    tw = sp.w, th = sp.h;
    return sp.tex;
  }
  tw = w, th = h;
  SDL_Texture* tex =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (tex) textureBytes_ += size_t(w) * h * 4;
  return tex;
}

void Renderer::giveBack(SDL_Texture* tex, int tw, int th) {
  spare_.push_back({tex, tw, th});
  spareBytes_ += size_t(tw) * th * 4;
  // Spares are kept up to the output's own size, the oldest going first: a
  // panel made at a new size every frame (pulsing) then finds the one it
  // made the frame before, beside the many small ones of the tiles around.
  size_t cap = size_t(4) * std::max(target_.w, 1) * std::max(target_.h, 1);
  while (spareBytes_ > cap && !spare_.empty()) {
    Spare& old = spare_.front();
    size_t bytes = size_t(old.w) * old.h * 4;
    SDL_DestroyTexture(old.tex);
    spareBytes_ -= bytes;
    textureBytes_ -= bytes;
    spare_.erase(spare_.begin());
  }
}

void Renderer::dropShown(Entry& e, const Shown& s) {
  e.bytes -= s.bytes;
  giveBack(s.tex, s.texW, s.texH);
}

Renderer::Shown* Renderer::findShown(const Bitmap& bmp, Variant v, const SDL_Rect& src, int w,
                                     int h, int flip, bool nearest, uint64_t tint) {
  for (Shown& s : textures_[bmp.id()].shown)
    if (s.version == bmp.version() && s.variant == v && s.w == w && s.h == h && s.flip == flip &&
        s.nearest == nearest && s.tint == tint && SDL_RectEquals(&s.src, &src))
      return &s;
  return nullptr;
}

Renderer::Shown* Renderer::shownOf(const Bitmap& bmp, Variant v, const SDL_Rect& src, int w, int h,
                                   int flip, bool nearest, SDL_Color mod, SDL_Color add) {
  Entry& e = textures_[bmp.id()];
  uint64_t t = tintKey(mod, add);
  if (Shown* s = findShown(bmp, v, src, w, h, flip, nearest, t)) {
    s->lastUsed = frame_;
    return s;
  }
  // Copies of an older picture are of no more use.
  std::erase_if(e.shown, [this, &e, &bmp](const Shown& s) {
    if (s.version == bmp.version()) return false;
    dropShown(e, s);
    return true;
  });
  SDL_Texture* base = e.tex[v];
  if (!base || !software_) return nullptr;
  int tw = 0, th = 0;
  SDL_Texture* tex = takeTexture(w, h, tw, th);
  if (!tex) return nullptr;
  void *srcPx = nullptr, *dstPx = nullptr;
  int srcPitch = 0, dstPitch = 0;
  if (SDL_LockTexture(base, nullptr, &srcPx, &srcPitch) != 0) {
    giveBack(tex, tw, th);
    return nullptr;
  }
  SDL_LockTexture(tex, nullptr, &dstPx, &dstPitch);
  auto row = [&](int y) {
    return reinterpret_cast<uint32_t*>(static_cast<char*>(dstPx) +
                                       static_cast<size_t>(y) * dstPitch);
  };
  int bw = bmp.width(), bh = bmp.height();
  if (w == src.w && h == src.h) {
    for (int y = 0; y < h; ++y)
      std::memcpy(row(y),
                  static_cast<char*>(srcPx) + static_cast<size_t>(y + src.y) * srcPitch +
                      static_cast<size_t>(src.x) * 4,
                  static_cast<size_t>(w) * 4);
  } else {
    // Scaled whole, as SDL scales a quad into its scratch surface before
    // blending it: the same pixels, whatever part of it is drawn later.
    const auto* part = reinterpret_cast<const uint32_t*>(
        static_cast<const char*>(srcPx) + size_t(src.y) * srcPitch + size_t(src.x) * 4);
    if (nearest || !stretchLinear(part, src.w, src.h, srcPitch, static_cast<uint32_t*>(dstPx), w, h,
                                  dstPitch)) {
      SDL_Surface* from = wrap(srcPx, bw, bh, srcPitch);
      SDL_Surface* to = wrap(dstPx, w, h, dstPitch);
      if (from && to) {
        if (nearest)
          SDL_SoftStretch(from, &src, to, nullptr);
        else
          SDL_SoftStretchLinear(from, &src, to, nullptr);
      }
      SDL_FreeSurface(from);
      SDL_FreeSurface(to);
    }
  }
  SDL_UnlockTexture(base);
  bool plain = isWhite(mod) && !add.r && !add.g && !add.b;
  if (flip & SDL_FLIP_HORIZONTAL)
    for (int y = 0; y < h; ++y) std::reverse(row(y), row(y) + w);
  if (!plain) {
    Tint tint(mod, add);
    for (int y = 0; y < h; ++y) tint.apply(row(y), w);
  }
  if (flip & SDL_FLIP_VERTICAL)
    for (int y = 0; y < h / 2; ++y) std::swap_ranges(row(y), row(y) + w, row(h - 1 - y));
  SDL_UnlockTexture(tex);
  Shown s;
  s.tex = tex;
  s.texW = tw, s.texH = th;
  s.version = bmp.version();
  s.variant = v, s.w = w, s.h = h, s.flip = flip, s.nearest = nearest, s.tint = t, s.src = src;
  // Scaled, an opaque picture stays opaque; tinted, as opaque as its tint.
  s.opaque = v == Straight && e.opaque && mod.a == 255;
  s.firstUsed = s.lastUsed = frame_;
  s.picture = nextPicture++;
  s.bytes = size_t(tw) * th * 4;
  e.bytes += s.bytes;
  e.shown.push_back(s);
  return &e.shown.back();
}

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

bool Renderer::keepTarget() {
  if (software_) return true;  // the surface keeps its pixels
  if (keptFailed_) return false;
  int w = outputWidth(), h = outputHeight();
  if (kept_) {
    int kw = 0, kh = 0;
    SDL_QueryTexture(kept_, nullptr, nullptr, &kw, &kh);
    if (kw != w || kh != h) {
      SDL_DestroyTexture(kept_);
      kept_ = nullptr;
    }
  }
  if (!kept_) {
    kept_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              std::max(w, 1), std::max(h, 1));
    if (!kept_) {
      keptFailed_ = true;  // every frame is then drawn whole
      return false;
    }
    stale_ = true;
  }
  SDL_SetRenderTarget(renderer_, kept_);
  return true;
}

bool Renderer::renderFrame(Node& root, uint32_t clearRgb) {
  State s = rootState(root);
  ++frame_;
  target_ = s.clip;
  nextOps_.clear();
  collect(root, s, nextOps_);
  quads_ = 0;
  bool kept = keepTarget();
  damage_.reset(target_);
  if (stale_ || !kept || clearRgb != shownClear_)
    damage_.addWhole();
  else
    findDamage();
  // Nothing on screen changed: the picture already shown is the one this
  // frame would draw, bitmap versions included.
  if (damage_.empty()) return false;
  if (!kept_) SDL_SetRenderTarget(renderer_, nullptr);
  clipKnown_ = false;  // each target has its own clip
  drawingOutput_ = true;
  SDL_Color clear{Uint8(clearRgb >> 16), Uint8(clearRgb >> 8), Uint8(clearRgb), 255};
  drawing_ = true;
  if (damage_.rects().size() == 1 && SDL_RectEquals(&damage_.rects()[0], &target_)) {
    // Drawn whole (the first frame): pictures are made the last drawn first,
    // so one painting ahead (the backdrop, drawn first) is waited for last.
    for (auto op = nextOps_.rbegin(); op != nextOps_.rend(); ++op) {
      Pass passes[2];
      for (int k = 0, n = passesOf(*op, passes); k < n; ++k) textureOf(*op->bmp, passes[k].v);
    }
  }
  // Under the topmost quad that covers a rectangle opaquely nothing shows:
  // neither the clear nor the quads beneath are drawn there.
  coverFrom_.assign(damage_.rects().size(), 0);
  for (size_t k = 0; k < damage_.rects().size(); ++k) {
    const SDL_Rect& r = damage_.rects()[k];
    for (size_t i = nextOps_.size(); i-- > 0;)
      if (containsRect(nextOps_[i].bounds, r) && coversWithCopy(nextOps_[i], r)) {
        coverFrom_[k] = i + 1;
        break;
      }
    if (coverFrom_[k]) continue;
    setClip(&r);
    fill(r, clear, SDL_BLENDMODE_NONE);
  }
  drawOps(nextOps_, damage_.rects(), coverFrom_.data());
  drawing_ = false;
  drawingOutput_ = false;
  setClip(nullptr);
  shownOps_.swap(nextOps_);
  shownClear_ = clearRgb;
  stale_ = false;
  if (!window_ && !firstShown_) firstShown_ = std::chrono::steady_clock::now();
  letIdleTexturesGo();
  return true;
}

void Renderer::findDamage() {
  // Quads of the shown frame and of this one are paired in drawing order;
  // where every quad under a pixel is paired, the same quads draw it in the
  // same order, so it shows the same. What is left over is damage.
  const std::vector<Op>& old = shownOps_;
  // The shown quads by hash, in drawing order within each hash.
  byHash_.clear();
  for (int i = 0; i < static_cast<int>(old.size()); ++i) byHash_.push_back({old[i].hash, i});
  std::sort(byHash_.begin(), byHash_.end());
  paired_.assign(old.size(), 0);
  int last = -1;
  for (const Op& op : nextOps_) {
    int found = -1;
    auto it =
        std::lower_bound(byHash_.begin(), byHash_.end(), std::pair<size_t, int>{op.hash, last + 1});
    for (; it != byHash_.end() && it->first == op.hash; ++it)
      if (!paired_[it->second] && old[it->second] == op) {
        found = it->second;
        break;
      }
    if (found >= 0) {
      paired_[found] = 1;
      last = found;
    } else {
      damage_.add(op.bounds);
    }
  }
  for (size_t i = 0; i < old.size(); ++i)
    if (!paired_[i]) damage_.add(old[i].bounds);
}

void Renderer::present() {
  struct FirstShown {
    Renderer& r;
    ~FirstShown() {
      if (!r.firstShown_) r.firstShown_ = std::chrono::steady_clock::now();
    }
  } first{*this};
  if (kept_) {
    // The kept picture onto the back buffer, which is undefined after each present.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, kept_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    clipKnown_ = false;
    return;
  }
  if (window_ && software_) {
    // The window's surface already holds the frame: only what changed is sent.
    SDL_RenderFlush(renderer_);
    const auto& rects = damage_.rects();
    if (rects.empty() ||
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0)
      SDL_RenderPresent(renderer_);
    return;
  }
  SDL_RenderPresent(renderer_);
}

BitmapPtr Renderer::readOutput() {
  auto bmp = Bitmap::create(outputWidth(), outputHeight());
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (kept_) SDL_SetRenderTarget(renderer_, kept_);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, bmp->data(), bmp->width() * 4);
  if (kept_) SDL_SetRenderTarget(renderer_, previous);
  clipKnown_ = false;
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
  SDL_Rect outerTarget = target_;
  bool outerOutput = drawingOutput_;
  drawingOutput_ = false;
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
  target_ = {0, 0, target.width(), target.height()};
  State s{m, {}, 1, false, smoothing, target_, false};
  std::vector<Op> ops;
  if (const Bitmap* bmp = node.contentBitmap()) ops.push_back(makeOp(bmp, s));
  for (auto& c : node.children()) collect(*c, s, ops);
  bool outer = drawing_;
  drawing_ = true;
  drawOps(ops, {target_});
  drawing_ = outer;
  setClip(nullptr);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, target.data(),
                       target.width() * 4);
  target.markChanged();
  SDL_SetRenderTarget(renderer_, previous);
  clipKnown_ = false;
  target_ = outerTarget;
  drawingOutput_ = outerOutput;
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

Renderer::Op Renderer::makeOp(const Bitmap* bmp, const State& s) const {
  Op op{bmp, bmp->id(), bmp->version(), s, {}, 0};
  // A pixel of margin: neither SDL's truncation nor filtering reaches further.
  SDL_Rect b = toSdl(s.m.mapRect({0, 0, double(bmp->width()), double(bmp->height())}));
  b.x -= 1, b.y -= 1, b.w += 2, b.h += 2;
  if (s.clipped) b = intersect(b, s.clip);
  op.bounds = intersect(b, target_);
  size_t h = 0;
  mix(h, op.id);
  mix(h, op.version);
  for (double v : {s.m.a, s.m.b, s.m.c, s.m.d, s.m.tx, s.m.ty, s.alpha, s.ct.redMultiplier,
                   s.ct.greenMultiplier, s.ct.blueMultiplier, s.ct.alphaMultiplier, s.ct.redOffset,
                   s.ct.greenOffset, s.ct.blueOffset, s.ct.alphaOffset})
    mix(h, v);
  mix(h, uint64_t(s.multiply) | uint64_t(s.smoothing) << 1 | uint64_t(s.clipped) << 2);
  if (s.clipped) {
    mix(h, uint64_t(uint32_t(s.clip.x)) << 32 | uint32_t(s.clip.y));
    mix(h, uint64_t(uint32_t(s.clip.w)) << 32 | uint32_t(s.clip.h));
  }
  op.hash = h;
  return op;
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
    if (bmp->width() > 0 && bmp->height() > 0 && s.alpha * s.ct.alphaMultiplier > 0)
      out.push_back(makeOp(bmp, s));
  }
  for (auto& c : node.children()) collect(*c, s, out);
}

int Renderer::passesOf(const Op& op, Pass out[2]) const {
  const ColorTransform& ct = op.s.ct;
  double a = op.s.alpha * ct.alphaMultiplier;
  if (a <= 0) return 0;
  const SDL_Color none{0, 0, 0, 0};
  bool flat = ct.redMultiplier == 0 && ct.greenMultiplier == 0 && ct.blueMultiplier == 0;
  if (op.s.multiply && flat && ct.hasOffsets()) {
    // Multiplying by a flat colour (a full wash): the premultiplied coverage
    // tinted by the colour, in one exact pass.
    out[0] = {Coverage,
              {toByte(ct.redOffset / 255 * a), toByte(ct.greenOffset / 255 * a),
               toByte(ct.blueOffset / 255 * a), toByte(a)},
              none,
              SDL_BLENDMODE_MUL};
    return 1;
  }
  int n = 0;
  SDL_Color add{toByte(std::max(0.0, ct.redOffset) / 255),
                toByte(std::max(0.0, ct.greenOffset) / 255),
                toByte(std::max(0.0, ct.blueOffset) / 255), 0};
  if (op.s.multiply) {
    // Premultiplied source: dst × src + dst × (1 − srcA), the exact multiply.
    out[n++] = {Premultiplied,
                {toByte(ct.redMultiplier * a), toByte(ct.greenMultiplier * a),
                 toByte(ct.blueMultiplier * a), toByte(a)},
                none,
                SDL_BLENDMODE_MUL};
  } else {
    SDL_Color mod{toByte(ct.redMultiplier), toByte(ct.greenMultiplier), toByte(ct.blueMultiplier),
                  toByte(a)};
    // Offsets that can not carry a channel past white are the picture's own
    // colour, tinted: one pass draws both.
    if (software_ && add.r + mod.r <= 255 && add.g + mod.g <= 255 && add.b + mod.b <= 255) {
      out[0] = {Straight, mod, add, SDL_BLENDMODE_BLEND};
      return 1;
    }
    if (mod.r || mod.g || mod.b || !ct.hasOffsets())
      out[n++] = {Straight, mod, none, SDL_BLENDMODE_BLEND};
    else  // a flat silhouette still covers what lies beneath
      out[n++] = {Straight, {0, 0, 0, toByte(a)}, none, SDL_BLENDMODE_BLEND};
  }
  if (!isNone(add)) {
    // Offsets add offset × coverage: the bitmap's white silhouette, added.
    out[n++] = {Silhouette, {add.r, add.g, add.b, toByte(a)}, none, SDL_BLENDMODE_ADD};
  }
  return n;
}

bool Renderer::coversWithCopy(const Op& op, const SDL_Rect& r) {
  // Only a plain opaque picture, drawn upright and unflipped over all of r.
  const Matrix& m = op.s.m;
  if (!m.isAxisAligned() || m.a <= 0 || m.d <= 0) return false;
  Pass p[2];
  if (passesOf(op, p) != 1 || p[0].v != Straight || !isWhite(p[0].mod) || !isNone(p[0].add))
    return false;
  if (op.s.clipped && !containsRect(op.s.clip, r)) return false;
  if (!textureOf(*op.bmp, Straight) || !isOpaque(*op.bmp)) return false;
  float dx = float(m.tx), dy = float(m.ty);
  float dw = float(m.a) * float(op.bmp->width()), dh = float(m.d) * float(op.bmp->height());
  if (software_) {
    SDL_Rect d{int(dx), int(dy), int(dw), int(dh)};
    return containsRect(d, r);
  }
  return dx <= r.x && dy <= r.y && dx + dw >= r.x + r.w && dy + dh >= r.y + r.h;
}

void Renderer::drawOps(const std::vector<Op>& ops, const std::vector<SDL_Rect>& rects,
                       const size_t* from) {
  for (size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    Pass passes[2];
    int n = passesOf(op, passes);
    for (size_t k = 0; k < rects.size(); ++k) {
      const SDL_Rect& r = rects[k];
      if ((from && i + 1 < from[k]) || !SDL_HasIntersection(&op.bounds, &r)) continue;
      SDL_Rect c = op.s.clipped ? intersect(r, op.s.clip) : r;
      if (c.w <= 0 || c.h <= 0) continue;
      setClip(SDL_RectEquals(&c, &target_) ? nullptr : &c);
      for (int p = 0; p < n; ++p) drawPass(op, passes[p]);
    }
  }
}

bool Renderer::isOpaque(const Bitmap& bmp) const {
  auto it = textures_.find(bmp.id());
  return it != textures_.end() && it->second.opaque &&
         it->second.version[Straight] == bmp.version();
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
  SDL_Rect area = d, whole{0, 0, out->w, out->h};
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
  if (clipped_ && !SDL_IntersectRect(&area, &clip_, &area)) return true;
  if (!SDL_IntersectRect(&area, &whole, &area)) return true;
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

bool Renderer::copyOntoOutput(SDL_Texture* tex, const SDL_Rect& part, const SDL_Rect& d,
                              SDL_BlendMode blend, SDL_Color mod) {
  SDL_Surface* out = pixelsOfOutput();
  if (!out || (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_NONE) ||
      (blend == SDL_BLENDMODE_NONE && !isWhite(mod)))
    return false;
  Uint32 format = 0;
  if (SDL_QueryTexture(tex, &format, nullptr, nullptr, nullptr) != 0 ||
      format != SDL_PIXELFORMAT_ARGB8888)
    return false;
  SDL_Rect area = d, whole{0, 0, out->w, out->h};
  if (clipped_ && !SDL_IntersectRect(&area, &clip_, &area)) return true;
  if (!SDL_IntersectRect(&area, &whole, &area)) return true;
  void* texPx = nullptr;
  int texPitch = 0;
  if (SDL_LockTexture(tex, nullptr, &texPx, &texPitch) != 0) return false;
  const bool plain = isWhite(mod);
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
    else if (plain)
      blendRow(from, to, area.w);
    else
      blendModulatedRow(
          from, to, area.w,
          uint32_t(mod.a) << 24 | uint32_t(mod.r) << 16 | uint32_t(mod.g) << 8 | mod.b);
  }
  SDL_UnlockTexture(tex);
  return true;
}

bool Renderer::fillOntoOutput(const SDL_Rect& r, SDL_Color c, SDL_BlendMode blend) {
  SDL_Surface* out = pixelsOfOutput();
  if (!out || (blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_NONE)) return false;
  SDL_Rect area = r, whole{0, 0, out->w, out->h};
  if (clipped_ && !SDL_IntersectRect(&area, &clip_, &area)) return true;
  if (!SDL_IntersectRect(&area, &whole, &area)) return true;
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
  SDL_Rect bounds = clipped_ ? clip_ : SDL_Rect{0, 0, out->w, out->h};
  SDL_Rect whole{0, 0, out->w, out->h};
  if (!SDL_IntersectRect(&area, &bounds, &area) || !SDL_IntersectRect(&area, &whole, &area))
    return true;
  void* texPx = nullptr;
  int texPitch = 0;
  if (SDL_LockTexture(tex, nullptr, &texPx, &texPitch) != 0) return false;
  drawTurnedQuad(static_cast<const uint32_t*>(texPx), texPitch, w, h, m, mod, blend,
                 static_cast<uint32_t*>(out->pixels), out->pitch, {0, 0}, area);
  SDL_UnlockTexture(tex);
  return true;
}
