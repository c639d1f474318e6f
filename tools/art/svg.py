"""Small helpers for writing the game's art symbols as SVG documents.

Each symbol is one file: a top-level <defs>, then one top-level group per
frame with id frame1, frame2, ...  Every frame starts with an unpainted rect
covering the symbol's box, so that each frame's bounds are the whole box from
the origin and every frame of a symbol gives bitmaps of the same size.
"""

import math
import os

import fontforge

FONT_BLACK = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf"
# Digits keep open counters under a thick outline in this weight.
FONT_DIGITS = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf"
INK = "#120f1c"

_fonts = {}


def font(path=FONT_BLACK):
    if path not in _fonts:
        _fonts[path] = fontforge.open(path)
    return _fonts[path]


def fmt(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def _contour_d(points, sc, ox, oy):
    pts = [(ox + p.x * sc, oy - p.y * sc, p.on_curve) for p in points]
    if not pts:
        return ""
    # Start on an on-curve point.
    k = next((i for i, p in enumerate(pts) if p[2]), None)
    if k is None:
        return ""
    pts = pts[k:] + pts[:k]
    d = ["M%s %s" % (fmt(pts[0][0]), fmt(pts[0][1]))]
    i, n = 1, len(pts)
    while i <= n:
        p = pts[i % n]
        if p[2]:
            d.append("L%s %s" % (fmt(p[0]), fmt(p[1])))
            i += 1
        else:
            c1, c2, e = pts[i % n], pts[(i + 1) % n], pts[(i + 2) % n]
            d.append("C%s %s %s %s %s %s" % tuple(fmt(v) for v in (c1[0], c1[1], c2[0], c2[1], e[0], e[1])))
            i += 3
    d.append("Z")
    return "".join(d)


def text_path(text, size, cx, cy, spacing=0.0, path=FONT_BLACK, anchor="middle"):
    """Outline of a text, its ink box centred on (cx, cy). Returns (d, width, height)."""
    f = font(path)
    sc = size / f.em
    x = 0.0
    parts = []
    xmin = ymin = 1e9
    xmax = ymax = -1e9
    for ch in text:
        if ch == " ":
            x += f["space"].width * sc
            continue
        g = f[ord(ch)]
        # Merged outlines: the glyphs are built of overlapping parts whose
        # seams would show through an outline.
        layer = g.foreground.dup()
        if layer.is_quadratic:
            layer.is_quadratic = False
        layer.removeOverlap()
        bx0, by0, bx1, by1 = g.boundingBox()
        xmin = min(xmin, x + bx0 * sc)
        xmax = max(xmax, x + bx1 * sc)
        ymin = min(ymin, -by1 * sc)
        ymax = max(ymax, -by0 * sc)
        parts.append((layer, x))
        x += g.width * sc + spacing
    w, h = xmax - xmin, ymax - ymin
    if anchor == "middle":
        ox = cx - (xmin + w / 2)
    elif anchor == "start":
        ox = cx - xmin
    else:
        ox = cx - xmax
    oy = cy - (ymin + h / 2)
    d = []
    for layer, gx in parts:
        for contour in layer:
            d.append(_contour_d(list(contour), sc, ox + gx, oy))
    return "".join(d), w, h


def rrect(x, y, w, h, r, **attrs):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s"%s/>' % (
        fmt(x), fmt(y), fmt(w), fmt(h), fmt(r), _attrs(attrs))


def _attrs(attrs):
    out = []
    for k, v in attrs.items():
        out.append(' %s="%s"' % (k.rstrip("_").replace("_", "-"), v))
    return "".join(out)


def el(tag, **attrs):
    return "<%s%s/>" % (tag, _attrs(attrs))


def path(d, **attrs):
    return el("path", d=d, **attrs)


def circle(cx, cy, r, **attrs):
    return el("circle", cx=fmt(cx), cy=fmt(cy), r=fmt(r), **attrs)


def group(content, **attrs):
    return "<g%s>%s</g>" % (_attrs(attrs), "".join(content) if isinstance(content, list) else content)


def lin(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
        fmt(o), c, (' stop-opacity="%s"' % fmt(a)) if a != 1 else "") for o, c, a in _stops(stops))
    return '<linearGradient id="%s" x1="%s" y1="%s" x2="%s" y2="%s">%s</linearGradient>' % (
        gid, fmt(x1), fmt(y1), fmt(x2), fmt(y2), s)


def rad(gid, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
    s = "".join('<stop offset="%s" stop-color="%s"%s/>' % (
        fmt(o), c, (' stop-opacity="%s"' % fmt(a)) if a != 1 else "") for o, c, a in _stops(stops))
    return '<radialGradient id="%s" cx="%s" cy="%s" r="%s" fx="%s" fy="%s">%s</radialGradient>' % (
        gid, fmt(cx), fmt(cy), fmt(r), fmt(cx if fx is None else fx), fmt(cy if fy is None else fy), s)


def _stops(stops):
    for s in stops:
        if len(s) == 2:
            yield s[0], s[1], 1
        else:
            yield s


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_polygon(pts, radius):
    """Path of a polygon whose corners are rounded by quadratic curves."""
    n = len(pts)
    d = []
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1, l2 = math.hypot(*v1), math.hypot(*v2)
        r = min(radius, l1 / 2.2, l2 / 2.2)
        a = (p1[0] + v1[0] / l1 * r, p1[1] + v1[1] / l1 * r)
        b = (p1[0] + v2[0] / l2 * r, p1[1] + v2[1] / l2 * r)
        d.append(("M" if i == 0 else "L") + "%s %s" % (fmt(a[0]), fmt(a[1])))
        d.append("Q%s %s %s %s" % (fmt(p1[0]), fmt(p1[1]), fmt(b[0]), fmt(b[1])))
    d.append("Z")
    return "".join(d)


def star_path(cx, cy, r_out, r_in=None, n=5, round_=0.0, rot=-90):
    if r_in is None:
        r_in = r_out * 0.48
    pts = star_points(cx, cy, r_out, r_in, n, rot)
    if round_ > 0:
        return rounded_polygon(pts, round_)
    return "M" + "L".join("%s %s" % (fmt(x), fmt(y)) for x, y in pts) + "Z"


class Symbol:
    def __init__(self, name, w, h, reason, role):
        self.name, self.w, self.h = name, w, h
        self.reason, self.role = reason, role
        self.defs = []
        self.frames = []

    def frame(self, *content):
        body = []
        for c in content:
            body.extend(c if isinstance(c, list) else [c])
        self.frames.append(body)

    def svg(self):
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">'
               % (fmt(self.w), fmt(self.h), fmt(self.w), fmt(self.h))]
        if self.defs:
            out.append("<defs>" + "".join(self.defs) + "</defs>")
        for i, body in enumerate(self.frames, 1):
            out.append('<g id="frame%d">' % i)
            out.append('<rect width="%s" height="%s" fill="none"/>' % (fmt(self.w), fmt(self.h)))
            out.extend(body)
            out.append("</g>")
        out.append("</svg>")
        return "\n".join(out) + "\n"

    def write(self, folder):
        with open(os.path.join(folder, self.name + ".svg"), "w", encoding="utf-8") as f:
            f.write(self.svg())
