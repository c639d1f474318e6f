#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Node.h"
#include "platform/tween/Ease.h"

// One animated property: to an absolute value, or by a delta (relative).
struct TweenVar {
  std::string property;
  double value;
  bool relative = false;
};
inline TweenVar by(std::string property, double delta) {
  return {std::move(property), delta, true};
}

// A running animation, made by Tweens and configured by chaining:
//   Tweens::to(tile, 0.3, {{"x", 40}}).ease(Ease::backOut(2)).delay(0.1).then([] { ... });
class Tween : public std::enable_shared_from_this<Tween> {
 public:
  Tween& ease(EaseFn e);
  Tween& delay(double seconds);
  Tween& repeat(int count);  // extra cycles; −1 repeats for ever
  Tween& yoyo(bool on = true);
  Tween& then(std::function<void()> onComplete);
  Tween& onUpdate(std::function<void()> fn);

  void kill() { dead_ = true; }
  // A handle that does not keep the tween alive, to kill it later.
  std::weak_ptr<Tween> handle() { return weak_from_this(); }
  bool active() const { return !dead_; }
  double duration() const { return duration_; }

 private:
  friend class Tweens;
  struct Channel {
    double* field;
    double from, to, delta;
    bool relative;
  };
  void start();
  void render(double progress);  // progress in [0, 1] of the current cycle, before easing
  double endTime() const;
  double nextEvent() const;
  void step(double now);
  void finish();

  std::weak_ptr<const void> guard_;
  const Node* node_ = nullptr;
  std::weak_ptr<Node> nodeRef_;
  double created_ = 0, delay_ = 0, duration_ = 0;
  int repeat_ = 0;
  bool yoyo_ = false, started_ = false, dead_ = false;
  EaseFn ease_;
  std::vector<TweenVar> vars_;
  std::vector<Channel> channels_;
  std::optional<ColorTransform> colorTo_;
  ColorTransform colorFrom_;
  std::optional<Point> pivot_;  // parent-space point kept fixed while scaling
  Point pivotLocal_;
  std::function<void(double)> apply_;  // value tweens
  double valueFrom_ = 0, valueTo_ = 0;
  std::function<void()> onComplete_, onUpdate_;
};

// The tweening engine, driven by the frame clock. Tweens hold their nodes
// weakly: a tween whose node is gone stops without running its callbacks.
class Tweens {
 public:
  // Animates numeric properties of a node (see Node::numericProperty);
  // an unknown property name is an argument error.
  static Tween& to(const NodePtr& node, double duration, std::vector<TweenVar> vars);
  // Washes a node towards a 0xRRGGBB colour at a strength from 0 (none) to 1 (flat colour).
  static Tween& wash(const NodePtr& node, double duration, unsigned color, double strength);
  // Like to(), keeping a point of the parent's space fixed under the node
  // while it scales or turns (x and y follow).
  static Tween& aroundPoint(const NodePtr& node, double duration, Point parentPoint,
                            std::vector<TweenVar> vars);
  // Animates a plain number; stops when owner is gone.
  static Tween& value(std::weak_ptr<const void> owner, double from, double to, double duration,
                      std::function<void(double)> apply);

  // Stops every tween of a node; with complete, each first jumps to its end
  // and runs its completion.
  static void killTweensOf(const Node* node, bool complete = false);
  static bool isTweening(const Node* node);
  static int count();
  // The tweens under way that will end: those repeating for ever left out.
  static int countEnding();
  static void killAll();

  // Driven by the frame clock.
  static void update(double now);
  static double nextEventTime();
  // When the next tween changes something: now while one runs, else the
  // start of the next one waiting out its delay (infinity: none).
  static double nextChange(double now);

 private:
  static Tween& add(std::shared_ptr<Tween> t);
};
