#include "platform/render/Damage.h"

#include <algorithm>

namespace {

SDL_Rect united(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

bool near(const SDL_Rect& a, const SDL_Rect& b, int gap) {
  return a.x < b.x + b.w + gap && b.x < a.x + a.w + gap && a.y < b.y + b.h + gap &&
         b.y < a.y + a.h + gap;
}

long long areaOf(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

}  // namespace

void Damage::reset(SDL_Rect output) {
  output_ = output;
  rects_.clear();
}

void Damage::add(const SDL_Rect& r) {
  SDL_Rect cut;
  if (!SDL_IntersectRect(&r, &output_, &cut)) return;
  // A rectangle absorbs every one it meets or nearly meets, and grows with
  // each: what stays in the list never overlaps.
  for (size_t k = 0; k < rects_.size();) {
    if (near(rects_[k], cut, NEAR)) {
      cut = united(cut, rects_[k]);
      rects_[k] = rects_.back();
      rects_.pop_back();
      k = 0;
    } else {
      ++k;
    }
  }
  rects_.push_back(cut);
  limit();
}

void Damage::limit() {
  bool tooMany = rects_.size() > MAX_RECTS;
  if (!tooMany && area() <= WHOLE_SHARE * areaOf(output_)) return;
  SDL_Rect all = rects_.front();
  for (const SDL_Rect& r : rects_) all = united(all, r);
  // Most of the output: the whole of it costs no more and needs no clip.
  if (areaOf(all) > WHOLE_SHARE * areaOf(output_)) all = output_;
  rects_.assign(1, all);
}

long long Damage::area() const {
  long long sum = 0;
  for (const SDL_Rect& r : rects_) sum += areaOf(r);
  return sum;
}
