/*
 * Stores premultiplied pixels, made at once for a filled bitmap or on first read for one with a
 * painter. Reads go through ensurePixels, which copies from a registered holder or runs the
 * painter; writes go through own, which does the same and then drops the painter, so written
 * pixels can no longer be released. Both first wait for a painting started by paintAhead. The
 * writing methods raise version_, data() leaving that to markChanged, except while the painter
 * runs. The byte count, the id counter and the two watcher lists are shared by all bitmaps.
 */
#include "platform/display/Bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include <utility>

#include "platform/files/RegularFile.h"

namespace {
uint64_t nextBitmapId = 1;
std::atomic<size_t> bytesHeld = 0;  // a bitmap painting ahead counts from its own thread

std::vector<std::pair<const void*, std::function<void(uint64_t)>>>& freedWatchers() {
  static std::vector<std::pair<const void*, std::function<void(uint64_t)>>> watchers;
  return watchers;
}

// Rounds to nearest before limiting: 127.5 gives 128, -4 gives 0 and 300 gives 255. The L suffixes
// match lround's long, as std::clamp needs a single type.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }
std::vector<std::pair<const void*, Bitmap::Restorer>>& restorers() {
  static std::vector<std::pair<const void*, Bitmap::Restorer>> all;
  return all;
}

}  // namespace

Bitmap::Bitmap(int width, int height, uint32_t fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      id_(nextBitmapId++),
      pixels_(static_cast<size_t>(width_) * height_, fill) {
  bytesHeld += pixels_.size() * 4;
}

Bitmap::Bitmap(int width, int height, Painter painter)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      id_(nextBitmapId++),
      painter_(std::make_shared<const Painter>(std::move(painter))) {}

Bitmap::~Bitmap() {
  // The wait comes first: the painting thread works on this object and changes the pixels_ whose
  // size is subtracted next.
  settle();
  bytesHeld -= pixels_.size() * 4;
  // A callback must not add or remove watchers, since that would upset the vector being walked
  // here.
  for (auto& [key, onFreed] : freedWatchers()) onFreed(id_);
}

size_t Bitmap::pixelBytesHeld() { return bytesHeld; }

bool Bitmap::holdsPixels() const {
  settle();
  return !pixels_.empty();
}

bool Bitmap::canReleasePixels() const {
  settle();
  return painter_ && !pixels_.empty();
}

namespace {
thread_local const Bitmap* paintingAhead = nullptr;  // on the thread painting it
}

void Bitmap::settle() const {
  // The painter calls methods that settle too; on its own thread it must pass, or it would wait
  // for itself. get() leaves the future invalid, so later calls return at once.
  if (paintingAhead != this && ahead_.valid()) ahead_.get();
}

void Bitmap::paintAhead() {
  settle();
  if (!pixels_.empty() || !painter_ || width_ == 0 || height_ == 0) return;
  // Painted from scratch: a holder of the pixels (a renderer) is asked from
  // this thread only.
  ahead_ = std::async(std::launch::async, [this] {
    paintingAhead = this;
    paintNow(false);
    paintingAhead = nullptr;
  });
}

void Bitmap::ensurePixels() const {
  settle();
  paintNow(true);
}

void Bitmap::paintNow(bool fromHolder) const {
  // painting_ stops the recursion when the painter reads or writes the bitmap it is filling.
  if (!pixels_.empty() || !painter_ || painting_ || width_ == 0 || height_ == 0) return;
  pixels_.assign(static_cast<size_t>(width_) * height_, 0);
  bytesHeld += pixels_.size() * 4;
  // A copy held elsewhere is had back far faster than painting again.
  if (fromHolder && copyFromHolder(pixels_.data())) return;
  // The same picture as before: painting it again is not a change (its
  // writes leave the version as it is).
  painting_ = true;
  (*painter_)(const_cast<Bitmap&>(*this));
  painting_ = false;
}

bool Bitmap::copyFromHolder(uint32_t* out) const {
  settle();
  for (auto& [key, restore] : restorers())
    if (restore(id_, version_, out)) return true;
  return false;
}

void Bitmap::own() {
  settle();
  // The painter's own writes arrive here too; they must neither start a second painting nor drop
  // the painter.
  if (painting_) return;
  ensurePixels();
  painter_.reset();
}

void Bitmap::releasePixels() const {
  settle();
  // While painting the pixels are the painter's work in progress (a painter
  // may draw through a renderer, which uploads what it draws into).
  if (!canReleasePixels() || painting_) return;
  bytesHeld -= pixels_.size() * 4;
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint32_t>().swap(pixels_);
}

uint32_t* Bitmap::data() {
  own();
  return pixels_.data();
}

const uint32_t* Bitmap::data() const {
  ensurePixels();
  return pixels_.data();
}

void Bitmap::markChanged() {
  own();
  if (!painting_) ++version_;  // painting the same picture again is no change
}

void Bitmap::watchFreed(const void* key, std::function<void(uint64_t)> onFreed) {
  freedWatchers().emplace_back(key, std::move(onFreed));
}

void Bitmap::unwatchFreed(const void* key) {
  std::erase_if(freedWatchers(), [key](auto& w) { return w.first == key; });
}

void Bitmap::watchRestore(const void* key, Restorer restorer) {
  restorers().emplace_back(key, std::move(restorer));
}

void Bitmap::unwatchRestore(const void* key) {
  std::erase_if(restorers(), [key](auto& r) { return r.first == key; });
}

uint32_t Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  ensurePixels();
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Bitmap::setPixel(int x, int y, uint32_t v) {
  // Tested before own(), so a write outside the bitmap neither paints it nor drops its painter.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  own();
  pixels_[static_cast<size_t>(y) * width_ + x] = v;
  if (!painting_) ++version_;
}

uint32_t Bitmap::straightPixel(int x, int y) const { return unpremultiply(pixel(x, y)); }

void Bitmap::fill(uint32_t v) {
  own();
  std::fill(pixels_.begin(), pixels_.end(), v);
  if (!painting_) ++version_;
}

void Bitmap::fillRect(const Rect& r, uint32_t v) {
  own();
  // Widened to whole pixels: x 1.2 with width 2 gives x0 = 1 and x1 = ceil(3.2) = 4, so columns 1
  // to 3 are filled.
  int x0 = std::max(0, static_cast<int>(std::floor(r.x)));
  int y0 = std::max(0, static_cast<int>(std::floor(r.y)));
  int x1 = std::min(width_, static_cast<int>(std::ceil(r.right())));
  int y1 = std::min(height_, static_cast<int>(std::ceil(r.bottom())));
  for (int y = y0; y < y1; ++y)
    std::fill(pixels_.begin() + static_cast<size_t>(y) * width_ + x0,
              pixels_.begin() + static_cast<size_t>(y) * width_ + std::max(x0, x1), v);
  if (!painting_) ++version_;
}

void Bitmap::copyPixels(const Bitmap& src, const Rect& srcRect, Point dest) {
  own();
  src.ensurePixels();
  // Fractions are cut toward zero, each value by itself: x 2.9 gives column 2 and width 3.9 gives
  // 3 columns.
  int sx = static_cast<int>(srcRect.x), sy = static_cast<int>(srcRect.y);
  int w = static_cast<int>(srcRect.width), h = static_cast<int>(srcRect.height);
  int dx = static_cast<int>(dest.x), dy = static_cast<int>(dest.y);
  for (int row = 0; row < h; ++row) {
    int ys = sy + row, yd = dy + row;
    if (ys < 0 || ys >= src.height_ || yd < 0 || yd >= height_) continue;
    for (int col = 0; col < w; ++col) {
      int xs = sx + col, xd = dx + col;
      if (xs < 0 || xs >= src.width_ || xd < 0 || xd >= width_) continue;
      pixels_[static_cast<size_t>(yd) * width_ + xd] =
          src.pixels_[static_cast<size_t>(ys) * src.width_ + xs];
    }
  }
  if (!painting_) ++version_;
}

void Bitmap::applyColorTransform(const ColorTransform& t) {
  own();
  for (auto& p : pixels_) {
    // The transform works on straight colour, so offsets do not depend on alpha. Example:
    // 0x80404040 becomes 0x80808080, since (64 × 255 + 64) / 128 = 128; a red offset of 16 then
    // gives 0x80908080, which premultiply scales back by 128 / 255.
    uint32_t s = unpremultiply(p);
    double a = (s >> 24) & 0xFF, r = (s >> 16) & 0xFF, g = (s >> 8) & 0xFF, b = s & 0xFF;
    uint32_t out = uint32_t(clampByte(a * t.alphaMultiplier + t.alphaOffset)) << 24 |
                   uint32_t(clampByte(r * t.redMultiplier + t.redOffset)) << 16 |
                   uint32_t(clampByte(g * t.greenMultiplier + t.greenOffset)) << 8 |
                   uint32_t(clampByte(b * t.blueMultiplier + t.blueOffset));
    p = premultiply(out);
  }
  if (!painting_) ++version_;
}

void Bitmap::paint(const std::function<void(cairo_t*)>& draw) {
  if (width_ == 0 || height_ == 0) return;
  own();
  // The surface borrows pixels_ without copying, so the buffer must stay put while draw runs. It
  // does: after own() there is either no painter or a painting under way, and releasePixels does
  // nothing in both cases.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels_.data()),
                                          CAIRO_FORMAT_ARGB32, width_, height_, width_ * 4);
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (!painting_) ++version_;
}

std::shared_ptr<Bitmap> Bitmap::createStretched(const Bitmap& plate, int width, int height,
                                                int corner) {
  auto out = create(std::max(1, width), std::max(1, height));
  int sw = plate.width(), sh = plate.height();
  if (sw == 0 || sh == 0) return out;
  // Each side's cut: the corner, or half the side when the plate or the
  // picture is too small for two.
  auto cut = [corner](int side, int target) { return std::min({corner, side / 2, target / 2}); };
  // The same cut serves plate and result, so corners keep scale 1. A 30 × 30 plate with corner 10
  // drawn at 100 × 40 has source columns at 0, 10, 20, 30 and target columns at 0, 10, 90, 100:
  // the middle is stretched 80 / 10 = 8 times across.
  int cx = cut(sw, out->width()), cy = cut(sh, out->height());
  const double sx[4] = {0, double(cx), double(sw - cx), double(sw)};
  const double sy[4] = {0, double(cy), double(sh - cy), double(sh)};
  const double dx[4] = {0, double(cx), double(out->width() - cx), double(out->width())};
  const double dy[4] = {0, double(cy), double(out->height() - cy), double(out->height())};
  const uint32_t* px = plate.data();
  // Cairo only reads the plate's pixels.
  cairo_surface_t* source = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(px)), CAIRO_FORMAT_ARGB32, sw, sh,
      sw * 4);
  out->paint([&](cairo_t* cr) {
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        double sW = sx[col + 1] - sx[col], sH = sy[row + 1] - sy[row];
        double dW = dx[col + 1] - dx[col], dH = dy[row + 1] - dy[row];
        // A band is empty when the target is exactly two cuts wide; skipping it avoids a division
        // by zero and a zero scale, which would put the Cairo context in an error state.
        if (sW <= 0 || sH <= 0 || dW <= 0 || dH <= 0) continue;
        cairo_save(cr);
        cairo_rectangle(cr, dx[col], dy[row], dW, dH);
        // cairo_paint fills the whole clip, so the clip is what confines the scaled plate to this
        // cell.
        cairo_clip(cr);
        cairo_translate(cr, dx[col], dy[row]);
        cairo_scale(cr, dW / sW, dH / sH);
        cairo_set_source_surface(cr, source, -sx[col], -sy[row]);
        // The plate's outer edges do not fade into nothing when stretched.
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_restore(cr);
      }
  });
  cairo_surface_destroy(source);
  return out;
}

bool Bitmap::writePng(const std::string& path) const {
  std::string error;
  if (width_ == 0 || height_ == 0 || !RegularFile::writable(path, error)) return false;
  ensurePixels();
  // Cairo only reads the pixels while writing; the cast does not lead to writes.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels_.data())), CAIRO_FORMAT_ARGB32,
      width_, height_, width_ * 4);
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return status == CAIRO_STATUS_SUCCESS;
}

uint32_t Bitmap::premultiply(uint32_t s) {
  uint32_t a = s >> 24;
  if (a == 255) return s;
  if (a == 0) return 0;
  // Adding 127 rounds the division by 255 to nearest: with alpha 128, a channel of 255 gives 32767
  // / 255 = 128.
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | mul((s >> 16) & 0xFF) << 16 | mul((s >> 8) & 0xFF) << 8 | mul(s & 0xFF);
}

uint32_t Bitmap::unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  // Limited to 255 because a channel above its alpha would give more and spill into the next one:
  // with alpha 1, a value of 2 gives 510.
  auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return a << 24 | div((p >> 16) & 0xFF) << 16 | div((p >> 8) & 0xFF) << 8 | div(p & 0xFF);
}
