// The pictures a renderer keeps: each bitmap's textures, and copies of them
// made at the size they are shown (tinted, flipped), kept while they are
// shown alike and let go when idle.
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Stretch.h"

#include "platform/render/RendererParts.h"

using namespace renderparts;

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
  // A spare nobody took for a few frames is no longer wanted at its size:
  // what changed size every frame has settled or gone.
  while (!spare_.empty() && spare_.front().given + SPARE_FRAMES < frame_) dropOldestSpare();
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
  spare_.push_back({tex, tw, th, frame_});
  spareBytes_ += size_t(tw) * th * 4;
  // Spares are kept up to the output's own size, the oldest going first: a
  // panel made at a new size every frame (pulsing) then finds the one it
  // made the frame before, beside the many small ones of the tiles around.
  size_t cap = size_t(4) * std::max(target_.w, 1) * std::max(target_.h, 1);
  while (spareBytes_ > cap && !spare_.empty()) dropOldestSpare();
}

void Renderer::dropOldestSpare() {
  Spare& old = spare_.front();
  size_t bytes = size_t(old.w) * old.h * 4;
  SDL_DestroyTexture(old.tex);
  spareBytes_ -= bytes;
  textureBytes_ -= bytes;
  spare_.erase(spare_.begin());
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

bool Renderer::isOpaque(const Bitmap& bmp) const {
  auto it = textures_.find(bmp.id());
  return it != textures_.end() && it->second.opaque &&
         it->second.version[Straight] == bmp.version();
}
