// Bitmaps painted when first read: they may let their pixels go and paint
// them again, identical, and become ordinary bitmaps once written.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/Bitmap.h"

namespace {

// A 6 × 4 picture with a half-transparent right half; counts its paintings.
BitmapPtr counted(int& paintings) {
  return Bitmap::createPainted(6, 4, [&paintings](Bitmap& b) {
    ++paintings;
    b.paint([](cairo_t* cr) {
      cairo_set_source_rgba(cr, 1, 0.5, 0, 1);
      cairo_rectangle(cr, 0, 0, 3, 4);
      cairo_fill(cr);
      cairo_set_source_rgba(cr, 0, 0.2, 1, 0.5);
      cairo_rectangle(cr, 3, 0, 3, 4);
      cairo_fill(cr);
    });
  });
}

TEST(BitmapPainted, PaintsWhenFirstReadAndAgainIdenticallyAfterLettingGo) {
  int paintings = 0;
  auto b = counted(paintings);
  EXPECT_EQ(b->width(), 6);
  EXPECT_FALSE(b->holdsPixels());
  EXPECT_EQ(paintings, 0);  // asking for a size paints nothing
  uint64_t version = b->version();

  const Bitmap& reader = *b;  // reading through a const bitmap writes nothing
  std::vector<uint32_t> first(reader.data(), reader.data() + 24);
  EXPECT_EQ(paintings, 1);
  EXPECT_TRUE(b->canReleasePixels());
  EXPECT_NE(first[0], 0u);
  EXPECT_EQ(b->pixel(1, 1), first[7]);
  EXPECT_EQ(paintings, 1);  // painted once, kept while held

  b->releasePixels();
  EXPECT_FALSE(b->holdsPixels());
  EXPECT_EQ(b->straightPixel(4, 2) >> 24, 0x80u);  // read again: painted again
  EXPECT_EQ(paintings, 2);
  EXPECT_EQ(std::vector<uint32_t>(reader.data(), reader.data() + 24), first);
  EXPECT_EQ(b->version(), version);  // the same picture: nothing to upload again
}

TEST(BitmapPainted, WritingMakesThePixelsItsOwnForGood) {
  struct Write {
    const char* what;
    void (*apply)(Bitmap&);
  };
  for (auto w : {Write{"setPixel", [](Bitmap& b) { b.setPixel(0, 0, 0xFFFFFFFF); }},
                 Write{"fill", [](Bitmap& b) { b.fill(0xFFFFFFFF); }},
                 Write{"colour transform",
                       [](Bitmap& b) { b.applyColorTransform(ColorTransform::fromColor(0xFF)); }},
                 Write{"data", [](Bitmap& b) { b.data()[0] = 0xFFFFFFFF; }}}) {
    int paintings = 0;
    auto b = counted(paintings);
    uint64_t version = b->version();
    w.apply(*b);
    if (std::string(w.what) == "data") b->markChanged();
    EXPECT_EQ(paintings, 1) << w.what;  // painted beneath the write
    EXPECT_FALSE(b->canReleasePixels()) << w.what;
    b->releasePixels();
    EXPECT_TRUE(b->holdsPixels()) << w.what;  // the written pixels are kept
    EXPECT_GT(b->version(), version) << w.what;
    EXPECT_EQ(paintings, 1) << w.what;
  }
}

TEST(BitmapPainted, PixelsBeingPaintedAreNeverLetGo) {
  // A painter that draws through a renderer has its work in progress
  // uploaded, and the renderer then lets pixels go: not these.
  auto b = Bitmap::createPainted(4, 4, [](Bitmap& self) {
    self.fill(0xFF102030);
    self.releasePixels();
    self.data()[5] = 0xFFFFFFFF;
  });
  const Bitmap& reader = *b;
  EXPECT_EQ(reader.pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(reader.pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_TRUE(b->canReleasePixels());  // painted, so still its painter's
}

TEST(BitmapPainted, HeldBytesCountOnlyPixelsHeld) {
  size_t before = Bitmap::pixelBytesHeld();
  int paintings = 0;
  {
    auto b = counted(paintings);
    EXPECT_EQ(Bitmap::pixelBytesHeld(), before);
    b->pixel(0, 0);
    EXPECT_EQ(Bitmap::pixelBytesHeld(), before + 6 * 4 * 4);
    b->releasePixels();
    EXPECT_EQ(Bitmap::pixelBytesHeld(), before);
    auto plain = Bitmap::create(10, 10);
    EXPECT_EQ(Bitmap::pixelBytesHeld(), before + 400);
    b->pixel(0, 0);
  }
  EXPECT_EQ(Bitmap::pixelBytesHeld(), before);  // freed bitmaps give theirs back
}

}  // namespace

namespace {

TEST(BitmapPainted, PaintsAheadOnAThreadOfItsOwnAndTheFirstReaderWaits) {
  std::thread::id painter;
  auto b = Bitmap::createPainted(64, 48, [&painter](Bitmap& bmp) {
    painter = std::this_thread::get_id();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a large picture
    bmp.paint([](cairo_t* cr) {
      cairo_set_source_rgba(cr, 0, 0.5, 1, 1);
      cairo_paint(cr);
    });
  });
  uint64_t version = b->version();
  b->paintAhead();
  EXPECT_EQ(b->version(), version);  // read at once, and painting changes nothing
  EXPECT_TRUE(b->holdsPixels());     // waits for the painting
  EXPECT_NE(painter, std::this_thread::get_id());
  EXPECT_EQ(b->straightPixel(10, 10), 0xFF0080FFu);
  EXPECT_EQ(b->version(), version);
  // Held, or painted already: nothing to paint ahead.
  painter = {};
  b->paintAhead();
  EXPECT_EQ(painter, std::thread::id{});
  // Freed while painting ahead: the painting ends first.
  int painted = 0;
  auto gone = Bitmap::createPainted(8, 8, [&painted](Bitmap& bmp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bmp.fill(0xFF000000u);
    ++painted;
  });
  gone->paintAhead();
  gone.reset();
  EXPECT_EQ(painted, 1);
}

}  // namespace
