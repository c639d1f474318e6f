/*
 * Keeps an instance's child nodes and cached raster in step with its current frame. A frame change
 * replaces the text box nodes at once, while the raster waits until contentBitmap is next called
 * and finds that rasterFrame_ no longer matches frame_.
 */
#include "mavik/utils/MvkArtSymbol.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

MvkArtSymbol::MvkArtSymbol(std::string symbolName, std::shared_ptr<const SvgSymbol> art)
    : symbolName_(std::move(symbolName)), art_(std::move(art)) {
  buildTextBoxes();
}

void MvkArtSymbol::gotoAndStop(int frame) {
  int f = std::clamp(frame, 1, totalFrames());
  if (f == frame_) return;
  frame_ = f;
  buildTextBoxes();
}

void MvkArtSymbol::buildTextBoxes() {
  // The old children go before textBoxes_ is overwritten, since its ids are how they are found
  // again.
  for (const auto& box : textBoxes_) {
    if (auto child = getChildByName(box.id)) removeChild(child.get());
  }
  textBoxes_ = art_->textBoxes(0);
  if (art_->hasTimeline()) {
    auto own = art_->textBoxes(frame_);
    textBoxes_.insert(textBoxes_.end(), own.begin(), own.end());
  }
  for (const auto& box : textBoxes_) {
    auto holder = Node::create();
    holder->name = box.id;
    holder->x = box.box.x;
    holder->y = box.box.y;
    addChild(holder);
  }
}

const SvgTextBox* MvkArtSymbol::textBox(const std::string& id) const {
  for (const auto& box : textBoxes_) {
    if (box.id == id) return &box;
  }
  return nullptr;
}

Rect MvkArtSymbol::contentRect() const {
  Rect b = artBounds();
  return {0, 0, std::ceil(b.width), std::ceil(b.height)};
}

const Bitmap* MvkArtSymbol::contentBitmap() const {
  if (!raster_ || rasterFrame_ != frame_) {
    Rect r = contentRect();
    // A frame that draws nothing gives null, not a zero-sized bitmap; bounds of 10.2 by 5 give 11
    // by 5 pixels.
    if (r.empty()) return nullptr;
    raster_ = Bitmap::create(int(r.width), int(r.height));
    raster_->paint([this](cairo_t* cr) { drawFrame(cr); });
    rasterFrame_ = frame_;
  }
  return raster_.get();
}
