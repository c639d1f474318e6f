/*
 * Builds a strip of child nodes from mixed elements, then re-spaces, measures, draws or empties
 * it. The constructor makes or adopts a node for each element, advances a running position by its
 * size plus the gap, and aligns it across the strip. distribute redoes only the running position,
 * so after a child changes size the alignment across the strip stays as it was.
 */
#include "mavik/text/MvkString.h"

#include <cmath>

#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/utils/MvkArt.h"
#include "platform/render/Renderer.h"

MvkString::MvkString(std::vector<Element> elements, double gutter, std::string font, double size,
                     unsigned color, bool bold, std::string_view align)
    : elements_(std::move(elements)), gap_(gutter * MvkCore::scale) {
  bool row = align == MIDDLE || align == TOP || align == BOTTOM;
  direction_ = row ? HORIZONTAL : VERTICAL;
  Point at{0, 0};
  for (auto& e : elements_) {
    NodePtr node;
    if (auto* symbol = std::get_if<MvkArtClass>(&e)) {
      node = BitmapNode::create(MvkArt::getBmpAtFrame(*symbol, 1, 1));
    } else if (auto* bmp = std::get_if<BitmapPtr>(&e)) {
      if (*bmp) node = BitmapNode::create(*bmp);
    } else if (auto* bn = std::get_if<std::shared_ptr<BitmapNode>>(&e)) {
      node = *bn;
    } else if (auto* s = std::get_if<std::string>(&e)) {
      auto text = MvkText::create(0, 0, *s, font, size, color, bold);
      text->setHAlign(MvkText::RIGHT);
      node = text;
    } else if (auto text = std::get<std::shared_ptr<MvkText>>(e)) {
      // The caller's text field itself becomes the child, so its alignment changes for the caller
      // too. A null pointer leaves node empty.
      text->setHAlign(MvkText::RIGHT);
      node = text;
    }
    // A skipped element adds neither size nor gap.
    if (!node) continue;
    node->x = at.x;
    node->y = at.y;
    addChild(node);
    if (row)
      at.x += node->width() + gap_;
    else
      at.y += node->height() + gap_;
    if (numChildren() > 1) {
      // The first child is the reference and stays at 0. With heights 20 and 12, MIDDLE puts the
      // second at y = 4 and BOTTOM at y = 8; a child taller than the first gets a negative y.
      Node& first = *getChildAt(0);
      if (align == MIDDLE)
        node->y = (first.height() - node->height()) / 2;
      else if (align == BOTTOM)
        node->y = first.height() - node->height();
      else if (align == CENTER)
        node->x = (first.width() - node->width()) / 2;
    }
  }
}

void MvkString::distribute() {
  double at = 0;
  for (auto& c : children()) {
    if (direction_ == HORIZONTAL) {
      c->x = at;
      at += c->width() + gap_;
    } else {
      c->y = at;
      at += c->height() + gap_;
    }
  }
}

// Counts children, not the elements passed in: a skipped null entry shifts the later indices down
// by one.
Point MvkString::getCenterPositionFromIndex(int iElement) const {
  NodePtr c = getChildAt(iElement);
  if (!c) return {};
  return {c->x + c->width() / 2, c->y + c->height() / 2};
}

BitmapPtr MvkString::getBmp(double scale) const {
  int w = static_cast<int>(width() * scale), h = static_cast<int>(height() * scale);
  auto bmp = Bitmap::create(std::max(0, w), std::max(0, h));
  if (w <= 0 || h <= 0) return bmp;
  // Not translated: whatever lies at negative positions falls outside.
  if (auto renderer = Renderer::createSoftware(w, h))
    renderer->drawToBitmap(*this, *bmp, Matrix::scaling(scale, scale), true);
  return bmp;
}

// The local pointer c keeps each child alive through its own dispose and its removal.
void MvkString::dispose() {
  elements_.clear();
  while (numChildren() > 0) {
    NodePtr c = getChildAt(numChildren() - 1);
    if (auto* d = dynamic_cast<IDisposable*>(c.get())) d->dispose();
    removeChild(c.get());
  }
}
