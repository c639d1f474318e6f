/*
 * Moves node properties, colours and plain numbers over time from one shared list of tweens. The
 * factory functions fill in a tween and put it on the list, stamped with the frame clock's time.
 * Each update steps the list: a tween waits out its delay, reads its starting values, renders once
 * per step, then finishes and runs its completion. Killing only marks a tween dead; entries are
 * erased when no update is running, so callbacks may add or kill tweens during a pass.
 */
#include "platform/tween/Tweens.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/time/FrameClock.h"

namespace {
std::vector<std::shared_ptr<Tween>>& all() {
  static std::vector<std::shared_ptr<Tween>> tweens;
  return tweens;
}
int updateDepth = 0;
size_t sizeAfterSweep = 0;

// Killed tweens leave at the next update; many tweens made and killed
// between two updates are swept here too, so the list stays short.
void sweepIfCrowded() {
  auto& list = all();
  // Erasing during an update would shift the indexes its loop relies on. With 10 tweens left after
  // the last sweep, the next one waits for 84 entries, so the cost stays small per tween added.
  if (updateDepth != 0 || list.size() < 2 * sizeAfterSweep + 64) return;
  std::erase_if(list, [](auto& t) { return !t->active(); });
  sizeAfterSweep = list.size();
}

double lerp(double a, double b, double e) { return a + (b - a) * e; }
}  // namespace

Tween& Tween::ease(EaseFn e) {
  ease_ = std::move(e);
  return *this;
}
Tween& Tween::delay(double seconds) {
  delay_ = std::max(seconds, 0.0);
  return *this;
}
Tween& Tween::repeat(int count) {
  // Any negative count becomes -1, the value countEnding() tests for.
  repeat_ = count < 0 ? -1 : count;
  return *this;
}
Tween& Tween::yoyo(bool on) {
  yoyo_ = on;
  return *this;
}
Tween& Tween::then(std::function<void()> fn) {
  onComplete_ = std::move(fn);
  return *this;
}
Tween& Tween::onUpdate(std::function<void()> fn) {
  onUpdate_ = std::move(fn);
  return *this;
}

double Tween::endTime() const {
  if (repeat_ < 0) return std::numeric_limits<double>::infinity();
  // Made at 10 s with a delay of 1, a duration of 0.5 and 2 repeats, it ends at 10 + 1 + 0.5 * 3 =
  // 12.5.
  return created_ + delay_ + duration_ * (repeat_ + 1);
}

double Tween::nextEvent() const {
  if (dead_) return std::numeric_limits<double>::infinity();
  return started_ ? endTime() : created_ + delay_;
}

void Tween::start() {
  started_ = true;
  if (auto node = nodeRef_.lock()) {
    for (auto& c : channels_) {
      // Starting values are read when the delay is over, not when the tween is made, so a relative
      // move adds to wherever the node is by then. The raw field pointers are used only while the
      // node is locked.
      c.from = *c.field;
      c.to = c.relative ? c.from + c.delta : c.delta;
    }
    if (colorTo_) colorFrom_ = node->colorTransform;
    // The node's own point that lies under the pivot now; render() keeps bringing it back there.
    if (pivot_) pivotLocal_ = node->localMatrix().inverted().apply(*pivot_);
  }
}

void Tween::render(double progress) {
  // The ends bypass the curve, so a tween lands exactly on its target whatever the easing function
  // returns.
  double e = progress <= 0 ? 0 : progress >= 1 ? 1 : ease_(progress);
  if (apply_) {
    apply_(lerp(valueFrom_, valueTo_, e));
    return;
  }
  auto node = nodeRef_.lock();
  if (!node) return;
  for (auto& c : channels_) *c.field = lerp(c.from, c.to, e);
  if (colorTo_) {
    const ColorTransform &a = colorFrom_, &b = *colorTo_;
    ColorTransform& t = node->colorTransform;
    t.redMultiplier = lerp(a.redMultiplier, b.redMultiplier, e);
    t.greenMultiplier = lerp(a.greenMultiplier, b.greenMultiplier, e);
    t.blueMultiplier = lerp(a.blueMultiplier, b.blueMultiplier, e);
    t.redOffset = lerp(a.redOffset, b.redOffset, e);
    t.greenOffset = lerp(a.greenOffset, b.greenOffset, e);
    t.blueOffset = lerp(a.blueOffset, b.blueOffset, e);
  }
  if (pivot_) {
    // Runs after the channels, since it needs the new scale and rotation. With the pivot at x =
    // 100 and a local point at 20, scale 2 moves that point to 40, so x becomes 60. Any x or y
    // channel of the same tween is overwritten here.
    Matrix m = Matrix::compose(0, 0, node->scaleX, node->scaleY, node->rotation);
    Point moved = m.apply(pivotLocal_);
    node->x = pivot_->x - moved.x;
    node->y = pivot_->y - moved.y;
  }
}

void Tween::finish() {
  // Marked dead first, so a callback that kills this node's tweens with completion does not finish
  // this one again.
  dead_ = true;
  // A tween completed during its delay has no starting or target values yet.
  if (!started_) start();
  // An odd number of yoyo repeats ends back at the start: one repeat is out and back. A repeat of
  // -1 gives a remainder of -1, so it ends at 1.
  render(yoyo_ && repeat_ % 2 == 1 ? 0 : 1);
  if (onUpdate_) onUpdate_();
  if (onComplete_) {
    auto done = std::move(onComplete_);
    done();
  }
}

void Tween::step(double now) {
  if (dead_) return;
  // A value tween has no node and watches its owner instead; an empty owner counts as gone at the
  // first step.
  bool gone = node_ ? nodeRef_.expired() : guard_.expired();
  if (gone) {
    dead_ = true;
    return;
  }
  double begin = created_ + delay_;
  if (now < begin) return;
  if (!started_) start();
  // The duration test also keeps the division below from dividing by zero, and ends a zero-length
  // tween that repeats for ever.
  if (now >= endTime() || duration_ <= 0) {
    finish();
    return;
  }
  double elapsed = now - begin;
  // With a duration of 0.5 and 0.7 elapsed, this is cycle 1 at progress 0.4; yoyo turns that into
  // 0.6.
  double cycle = std::floor(elapsed / duration_);
  double p = (elapsed - cycle * duration_) / duration_;
  if (yoyo_ && static_cast<long long>(cycle) % 2 == 1) p = 1 - p;
  render(p);
  if (onUpdate_) onUpdate_();
}

Tween& Tweens::add(std::shared_ptr<Tween> t) {
  t->created_ = FrameClock::main().now();
  if (!t->ease_) t->ease_ = Ease::quadOut();
  sweepIfCrowded();
  all().push_back(t);
  return *t;
}

Tween& Tweens::to(const NodePtr& node, double duration, std::vector<TweenVar> vars) {
  if (!node) throw std::invalid_argument("Tween of a null node");
  auto t = std::make_shared<Tween>();
  t->node_ = node.get();
  t->nodeRef_ = node;
  t->duration_ = std::max(duration, 0.0);
  for (auto& v : vars) {
    double* field = node->numericProperty(v.property);
    // Thrown before add(), so a rejected tween never reaches the list.
    if (!field) throw std::invalid_argument("Unknown tween property: " + v.property);
    t->channels_.push_back({field, 0, 0, v.value, v.relative});
  }
  return add(std::move(t));
}

Tween& Tweens::wash(const NodePtr& node, double duration, unsigned color, double strength) {
  Tween& t = to(node, duration, {});
  double s = std::clamp(strength, 0.0, 1.0);
  ColorTransform target = node->colorTransform;
  // At strength 0.5 towards 0xFF0000 the multipliers become 0.5 and the red offset 127.5; at 0 the
  // multipliers are 1 and the offsets 0.
  target.redMultiplier = target.greenMultiplier = target.blueMultiplier = 1 - s;
  target.redOffset = s * ((color >> 16) & 0xFF);
  target.greenOffset = s * ((color >> 8) & 0xFF);
  target.blueOffset = s * (color & 0xFF);
  t.colorTo_ = target;
  return t;
}

Tween& Tweens::aroundPoint(const NodePtr& node, double duration, Point parentPoint,
                           std::vector<TweenVar> vars) {
  Tween& t = to(node, duration, std::move(vars));
  t.pivot_ = parentPoint;
  return t;
}

Tween& Tweens::value(std::weak_ptr<const void> owner, double from, double to, double duration,
                     std::function<void(double)> apply) {
  auto t = std::make_shared<Tween>();
  t->guard_ = std::move(owner);
  t->duration_ = std::max(duration, 0.0);
  t->valueFrom_ = from;
  t->valueTo_ = to;
  t->apply_ = std::move(apply);
  return add(std::move(t));
}

void Tweens::killTweensOf(const Node* node, bool complete) {
  if (!node) return;
  auto& list = all();
  // Completions may start new tweens (appended): only those there now are killed.
  size_t count = list.size();
  for (size_t k = 0; k < count && k < list.size(); ++k) {
    // A copy of the pointer, because a completion may grow or clear the list while this tween is
    // still finishing.
    auto t = list[k];
    // The node is compared by address only and never dereferenced, so a pointer to a destroyed
    // node does no harm here.
    if (t->node_ != node || t->dead_) continue;
    if (complete && !t->nodeRef_.expired())
      t->finish();
    else
      t->dead_ = true;
  }
}

bool Tweens::isTweening(const Node* node) {
  for (auto& t : all())
    if (t->node_ == node && !t->dead_) return true;
  return false;
}

int Tweens::count() {
  int n = 0;
  for (auto& t : all()) n += !t->dead_;
  return n;
}

int Tweens::countEnding() {
  int n = 0;
  for (auto& t : all()) n += !t->dead_ && t->repeat_ != -1;
  return n;
}

void Tweens::killAll() {
  for (auto& t : all()) t->dead_ = true;
  // During an update the dead entries stay until the outermost pass drops them.
  if (updateDepth == 0) all().clear();
}

void Tweens::update(double now) {
  // Updates may nest through callbacks; only the outermost one erases, so the indexes of the
  // passes around it stay valid.
  ++updateDepth;
  auto& list = all();
  // Tweens made by a callback during this pass are stepped in it too.
  for (size_t i = 0; i < list.size(); ++i) {
    // Holds the tween through its step even if a callback makes the list reallocate.
    auto t = list[i];
    t->step(now);
  }
  --updateDepth;
  if (updateDepth == 0) {
    std::erase_if(list, [](auto& t) { return t->dead_; });
    sizeAfterSweep = list.size();
  }
}

double Tweens::nextEventTime() {
  double next = std::numeric_limits<double>::infinity();
  for (auto& t : all()) next = std::min(next, t->nextEvent());
  return next;
}

double Tweens::nextChange(double now) {
  double next = std::numeric_limits<double>::infinity();
  for (auto& t : all()) {
    if (t->dead_) continue;
    if (t->started_) return now;  // it moves at every step
    next = std::min(next, t->created_ + t->delay_);
  }
  return next;
}
