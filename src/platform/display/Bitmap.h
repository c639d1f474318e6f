#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Geometry.h"

typedef struct _cairo cairo_t;

// CPU pixels, premultiplied ARGB32 in native byte order (the layout of a Cairo
// ARGB32 image surface, stride = width × 4). The renderer uploads a texture
// lazily and again whenever version() changes.
//
// A bitmap made with a painter (art drawn from vector data) makes its pixels
// when they are first read, and may let them go again once a renderer holds
// its own copy: read later, they are copied back from a renderer that still
// holds them exactly, else painted afresh, identical. Writing to such a
// bitmap makes its pixels its own for good.
class Bitmap {
 public:
  using Painter = std::function<void(Bitmap&)>;
  // The largest side a picture may have (Cairo's limit for an image).
  static constexpr int MAX_SIDE = 32767;

  Bitmap(int width, int height, uint32_t premultipliedFill = 0);
  Bitmap(int width, int height, Painter painter);
  ~Bitmap();
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  static std::shared_ptr<Bitmap> create(int width, int height, uint32_t premultipliedFill = 0) {
    return std::make_shared<Bitmap>(width, height, premultipliedFill);
  }
  // Pixels made by painter (on a transparent bitmap) when first read.
  static std::shared_ptr<Bitmap> createPainted(int width, int height, Painter painter) {
    return std::make_shared<Bitmap>(width, height, std::move(painter));
  }

  // A plate drawn at another size: its corners (corner pixels square) kept
  // as they are, its edges and middle stretched between them. A size below
  // two corners squeezes the corners too.
  static std::shared_ptr<Bitmap> createStretched(const Bitmap& plate, int width, int height,
                                                 int corner);

  int width() const { return width_; }
  int height() const { return height_; }
  uint64_t id() const { return id_; }
  uint64_t version() const { return version_; }  // a painting does not change it

  uint32_t* data();  // for writing: the pixels become the bitmap's own
  const uint32_t* data() const;
  uint32_t pixel(int x, int y) const;  // 0 outside
  void setPixel(int x, int y, uint32_t premultiplied);

  // Straight 0xAARRGGBB of a pixel, for tests and tools.
  uint32_t straightPixel(int x, int y) const;

  void fill(uint32_t premultiplied);
  void fillRect(const Rect& r, uint32_t premultiplied);
  // Copies (no blending) a rectangle of src to dest, clipped to both bitmaps.
  void copyPixels(const Bitmap& src, const Rect& srcRect, Point dest);
  void applyColorTransform(const ColorTransform& t);

  // Draws with Cairo straight into the pixels, then marks the bitmap changed.
  void paint(const std::function<void(cairo_t*)>& draw);

  // Call after writing data() by hand.
  void markChanged();

  // Whether the CPU pixels are held now, and whether they can be let go
  // (painted again when read).
  bool holdsPixels() const;
  bool canReleasePixels() const;
  // Starts painting on a thread of its own (a large picture the next frame
  // shows, painted while the program does other work); whatever reads or
  // writes the bitmap next waits for it. Nothing when it holds its pixels.
  void paintAhead();
  // Lets the pixels go when they can be painted again; else does nothing.
  // Const: what the bitmap shows does not change.
  void releasePixels() const;
  // The pixels, copied into out (width × height) from a holder of an exact
  // copy, without this bitmap holding them; false when nobody holds one.
  // With out null, only whether somebody does.
  bool copyFromHolder(uint32_t* out) const;
  // Bytes of CPU pixels held by every bitmap alive (for memory figures).
  static size_t pixelBytesHeld();

  // Writes a PNG file; false when it can not be written, or when a FIFO, a
  // device or a folder stands at the path (nothing waits on a pipe).
  bool writePng(const std::string& path) const;

  // Called with a bitmap's id when it is freed, so that caches of textures
  // made from it (one per renderer) can drop them. key identifies the watcher.
  static void watchFreed(const void* key, std::function<void(uint64_t)> onFreed);
  static void unwatchFreed(const void* key);
  // Asked, before pixels that were let go are painted again, whether it holds
  // an exact copy of them (a renderer's texture): fills out (width × height
  // premultiplied pixels; null: only answers) and answers true if so. key
  // identifies the holder.
  using Restorer = std::function<bool(uint64_t id, uint64_t version, uint32_t* out)>;
  static void watchRestore(const void* key, Restorer restorer);
  static void unwatchRestore(const void* key);

  static uint32_t premultiply(uint32_t straightArgb);
  static uint32_t unpremultiply(uint32_t premultiplied);

 private:
  void ensurePixels() const;
  void paintNow(bool fromHolder) const;
  void settle() const;  // a painting ahead finished
  void own();           // before a write: pixels made, painter forgotten

  int width_, height_;
  uint64_t id_;
  uint64_t version_ = 1;
  mutable std::vector<uint32_t> pixels_;
  std::shared_ptr<const Painter> painter_;
  mutable bool painting_ = false;
  mutable std::future<void> ahead_;
};

using BitmapPtr = std::shared_ptr<Bitmap>;
