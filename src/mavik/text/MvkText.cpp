/*
 * Lays a text out in a box and hands a bitmap node a picture painted from that layout. The
 * property setters store a changed value and end in draw(), which runs layoutInBox() first, then
 * settles the box and the text's top, then makes the bitmap. The bitmap's painter shares the
 * renderer and copies the glows, so a renderer still in use is replaced rather than laid out
 * again. sizeToFit() works on its own renderer and touches no element.
 */
#include "mavik/text/MvkText.h"

#include <cmath>
#include <stdexcept>

#include "mavik/core/MvkCore.h"

// Unless fixed, width and height are scaled and truncated: 101 at scale 1.5 gives 151 pixels. The
// font size is scaled here, whereas setFontSize() takes pixels. Filling the fields directly, not
// through the setters, leaves a single draw() at the end.
MvkText::MvkText(int width, int height, std::string text, std::string fontName, double fontSize,
                 unsigned color, bool bold, bool fixedWidth, bool fixedHeight, bool isHTML)
    : text_(std::move(text)),
      boxW_(fixedWidth ? width : static_cast<int>(width * MvkCore::scale)),
      boxH_(fixedHeight ? height : static_cast<int>(height * MvkCore::scale)),
      autoSize_(width <= 0 || height <= 0),
      html_(isHTML),
      renderer_(std::make_shared<TextRenderer>()),
      bitmapNode_(BitmapNode::create()) {
  format_.size = fontSize * MvkCore::scale;
  format_.color = color;
  format_.bold = bold;
  mouseEnabled = false;
  mouseChildren = false;
  addChild(bitmapNode_);
  format_.font = std::move(fontName);
  draw();
}

void MvkText::draw() {
  // After dispose() there is no renderer: setters still store their value but draw nothing.
  if (!renderer_) return;
  // A renderer an earlier bitmap paints with keeps that bitmap's layout.
  if (renderer_.use_count() > 1) renderer_ = std::make_shared<TextRenderer>();
  layoutInBox();
  double th = renderer_->textHeight();
  if (autoSize_) {
    boxW_ = static_cast<int>(std::ceil(renderer_->textWidth())) + 2 * TextRenderer::MARGIN;
    boxH_ = static_cast<int>(std::ceil(th)) + 2 * TextRenderer::MARGIN;
  }
  textTop_ = topFor(th);

  // The text moves right by the last glow's blurX and the bitmap grows by twice that, so both
  // sides get equal room: a box of 100 with blurX 3 gives 106.
  double shift = glows_.empty() ? 0 : glows_.back().blurX;
  int w = std::max(0, static_cast<int>(boxW_ + 2 * shift));
  int h = std::max(0, boxH_);
  if (w == 0 || h == 0) {
    bitmapNode_->bitmap = Bitmap::create(w, h);
    return;
  }
  // Painted when first read, so once the renderer holds the texture the
  // pixels can go: a text keeps one copy of its picture, not two.
  double top = textTop_ - TextRenderer::MARGIN;
  // The painter captures copies instead of the element, since it may run after a later draw(). The
  // margin is taken off top because TextRenderer::draw() adds it back.
  bitmapNode_->bitmap =
      Bitmap::createPainted(w, h, [renderer = renderer_, glows = glows_, shift, top](Bitmap& bmp) {
        bmp.paint([&](cairo_t* cr) { renderer->draw(cr, shift, top); });
        for (auto& g : glows) g.applyTo(bmp);
      });
}

double MvkText::sizeToFit(const std::string& text, const std::string& font, double size,
                          double maxWidth, double maxHeight, bool isHTML) {
  TextRenderer r;
  TextFormat f;
  f.font = font;
  double points = size;
  // Each step takes off 6 percent: 20 becomes 18.8, then about 17.67, and so on down to 10. At
  // that floor the size is returned whether it fits or not, which ends the loop.
  for (;;) {
    f.size = points * MvkCore::scale;
    r.layout(text, f, isHTML, MvkCore::scale, 0);
    bool fits = r.textWidth() <= maxWidth - 2 * TextRenderer::MARGIN &&
                (maxHeight <= 0 || r.textHeight() <= maxHeight - 2 * TextRenderer::MARGIN);
    if (fits || points <= size * MIN_SHRINK) return points;
    points = std::max(size * MIN_SHRINK, points * 0.94);
  }
}

// In a box 40 high, a text 24 high starts at 2 (top), 14 (bottom) or 8 (middle). A text taller
// than the box can get a negative top.
int MvkText::topFor(double th) const {
  if (vAlign_ == TOP) return TextRenderer::MARGIN;
  if (vAlign_ == BOTTOM) return static_cast<int>(boxH_ - th - TextRenderer::MARGIN);
  return static_cast<int>(boxH_ / 2.0 - th / 2);
}

void MvkText::layoutInBox() {
  if (autoSize_) {
    renderer_->layout(text_, format_, html_, MvkCore::scale, 0);
    shownSize_ = format_.size;
    return;
  }
  // A text too big for its box is drawn smaller, down to half its size, so
  // that its whole words fit; only then does a word break inside.
  TextFormat f = format_;
  for (;;) {
    // Word breaking stays off while shrinking; with it on, a long word would be split at full size
    // instead of asking for a smaller one.
    renderer_->layout(text_, f, html_, MvkCore::scale, boxW_, false);
    // The ink, not the lines' spacing, must stay inside the box.
    double top = topFor(renderer_->textHeight());
    bool fits = !renderer_->overflowsWidth() && top + renderer_->inkTop() >= -0.5 &&
                top + renderer_->inkBottom() <= boxH_ + 0.5;
    if (fits || f.size <= format_.size * MIN_SHRINK) break;
    f.size = std::max(format_.size * MIN_SHRINK, f.size * 0.94);
  }
  if (renderer_->overflowsWidth()) renderer_->layout(text_, f, html_, MvkCore::scale, boxW_, true);
  shownSize_ = f.size;
}

void MvkText::setText(const std::string& v) {
  if (v == text_) return;
  text_ = v;
  draw();
}

void MvkText::setFontName(const std::string& v) {
  if (v == format_.font) return;
  format_.font = v;
  draw();
}

void MvkText::setFontSize(double px) {
  if (px == format_.size) return;
  format_.size = px;
  draw();
}

void MvkText::setColor(unsigned v) {
  if (v == format_.color) return;
  format_.color = v;
  draw();
}

void MvkText::setHAlign(std::string_view v) {
  if (v != LEFT && v != CENTER && v != RIGHT)
    throw std::invalid_argument("Invalid horizontal align: " + std::string(v));
  if (v == format_.align) return;
  format_.align = v;
  draw();
}

void MvkText::setVAlign(std::string_view v) {
  if (v != TOP && v != MIDDLE && v != BOTTOM)
    throw std::invalid_argument("Invalid vertical align: " + std::string(v));
  if (v == vAlign_) return;
  vAlign_ = v;
  draw();
}

void MvkText::setBold(bool v) {
  if (v == format_.bold) return;
  format_.bold = v;
  draw();
}

void MvkText::setItalic(bool v) {
  if (v == format_.italic) return;
  format_.italic = v;
  draw();
}

void MvkText::setUnderline(bool v) {
  if (v == format_.underline) return;
  format_.underline = v;
  draw();
}

void MvkText::setKerning(bool v) {
  if (v == format_.kerning) return;
  format_.kerning = v;
  draw();
}

void MvkText::addGlowFilter(unsigned color, double alpha, double blurX, double blurY,
                            double strength, bool inner) {
  glows_.push_back({color, alpha, std::max(0.0, blurX), std::max(0.0, blurY), strength, inner});
  draw();
}

void MvkText::dispose() {
  renderer_.reset();
  if (bitmapNode_) {
    bitmapNode_->removeFromParent();
    bitmapNode_->bitmap.reset();
    bitmapNode_.reset();
  }
}
