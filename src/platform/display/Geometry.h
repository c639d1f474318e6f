#pragma once

#include <algorithm>
#include <cmath>

// Plain 2D geometry shared by the display tree and the renderer.

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;

  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  // Smallest rectangle holding both; an empty side is ignored.
  Rect united(const Rect& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
  }
  Rect intersected(const Rect& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
  }
};

// A 2D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

  // The transform of a node placed at (x, y), scaled, then turned by degrees.
  static Matrix compose(double x, double y, double sx, double sy, double degrees) {
    if (degrees == 0) return {sx, 0, 0, sy, x, y};
    double r = degrees * M_PI / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }

  // this ∘ o: apply o first, then this.
  Matrix operator*(const Matrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  Matrix inverted() const {
    double det = a * d - b * c;
    if (det == 0) return {0, 0, 0, 0, -tx, -ty};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }

  // Axis-aligned bounds of a transformed rectangle.
  Rect mapRect(const Rect& r) const {
    Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                  apply({r.right(), r.bottom()})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) {
      l = std::min(l, q.x), t = std::min(t, q.y);
      rr = std::max(rr, q.x), bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }

  bool isAxisAligned() const { return b == 0 && c == 0; }
};

// Per-pixel colour transform: channel' = channel × multiplier + offset, offsets in 0–255 units.
struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

  // A flat silhouette of one 0xRRGGBB colour.
  static ColorTransform fromColor(unsigned rgb) {
    ColorTransform t;
    t.redMultiplier = t.greenMultiplier = t.blueMultiplier = 0;
    t.redOffset = (rgb >> 16) & 0xFF;
    t.greenOffset = (rgb >> 8) & 0xFF;
    t.blueOffset = rgb & 0xFF;
    return t;
  }

  bool isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 &&
           alphaMultiplier == 1 && redOffset == 0 && greenOffset == 0 && blueOffset == 0 &&
           alphaOffset == 0;
  }
  bool hasOffsets() const {
    return redOffset != 0 || greenOffset != 0 || blueOffset != 0 || alphaOffset != 0;
  }

  // this ∘ inner: inner is applied first (a child's transform under its parent's).
  ColorTransform operator*(const ColorTransform& in) const {
    ColorTransform t;
    t.redMultiplier = redMultiplier * in.redMultiplier;
    t.greenMultiplier = greenMultiplier * in.greenMultiplier;
    t.blueMultiplier = blueMultiplier * in.blueMultiplier;
    t.alphaMultiplier = alphaMultiplier * in.alphaMultiplier;
    t.redOffset = redMultiplier * in.redOffset + redOffset;
    t.greenOffset = greenMultiplier * in.greenOffset + greenOffset;
    t.blueOffset = blueMultiplier * in.blueOffset + blueOffset;
    t.alphaOffset = alphaMultiplier * in.alphaOffset + alphaOffset;
    return t;
  }

  bool operator==(const ColorTransform&) const = default;
};
