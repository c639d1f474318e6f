/*
 * Builds easing curves as closures; the random one draws its knots once, and later calls only
 * interpolate between them.
 */
#include "platform/tween/Ease.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/random/Random.h"

EaseFn Ease::linear() {
  return [](double t) { return t; };
}

EaseFn Ease::quadOut() {
  return [](double t) { return t * (2 - t); };
}

EaseFn Ease::backOut(double s) {
  return [s](double t) {
    // Counted back from the end: t = 0 becomes -1 and gives -1 + 1 = 0, while t = 1 becomes 0 and
    // gives 1.
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
  };
}

EaseFn Ease::rough(int points, double strength, Random& random) {
  struct Knot {
    double t, v;
  };
  auto knots = std::make_shared<std::vector<Knot>>();
  knots->push_back({0, 0});
  // A negative count leaves just the two end knots, a straight line.
  points = std::max(points, 0);
  for (int k = 0; k < points; ++k) {
    // Evenly spread in time with a random jitter, so no two knots coincide.
    double t = (k + 0.5 + (random.next() - 0.5) * 0.8) / points;
    double v = t + (random.next() - 0.5) * strength;
    knots->push_back({t, v});
  }
  knots->push_back({1, 1});
  return [knots](double t) {
    if (t <= 0) return 0.0;
    if (t >= 1) return 1.0;
    auto& k = *knots;
    size_t i = 1;
    while (i < k.size() - 1 && k[i].t < t) ++i;
    const Knot& a = k[i - 1];
    const Knot& b = k[i];
    double span = b.t - a.t;
    return span <= 0 ? b.v : a.v + (b.v - a.v) * (t - a.t) / span;
  };
}
