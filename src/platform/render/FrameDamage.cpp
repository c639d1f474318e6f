// The frame's damage: the quads a tree draws, paired with those the output
// shows, and the rectangles where they differ.
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/RendererParts.h"

using namespace renderparts;

Renderer::State Renderer::rootState(const Node& root) const {
  return {root.parent() ? root.parent()->globalMatrix() : Matrix{},
          {},
          1,
          false,
          true,
          {0, 0, outputWidth(), outputHeight()},
          false};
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
