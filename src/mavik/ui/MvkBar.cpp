/*
 * Shows a ratio by stretching a fill between two caps. The constructor places the fill after the
 * start cap, and setProgress() then works out the fill's scale and the end cap's place. At 0 the
 * caps and the fill are hidden together while a background stays visible. After dispose() the
 * pieces are null and setProgress() returns at once.
 */
#include "mavik/ui/MvkBar.h"

#include <algorithm>
#include <cmath>

#include "mavik/core/MvkCore.h"

namespace {

double widthOf(const BitmapNode& n) { return n.bitmap ? n.bitmap->width() : 0; }

}  // namespace

MvkBar::MvkBar(BitmapPtr barStartBmpd, BitmapPtr barFillBmpd, BitmapPtr barEndBmpd, int fullBarSize,
               int barEndOffset, double forcedHeight)
    : start_(BitmapNode::create(std::move(barStartBmpd))),
      fill_(BitmapNode::create(std::move(barFillBmpd))),
      end_(BitmapNode::create(std::move(barEndBmpd))),
      fullBarSize_(fullBarSize),
      endOffset_(barEndOffset) {
  for (auto& piece : {start_, fill_, end_}) {
    if (forcedHeight != 0 && piece->bitmap && piece->bitmap->height() > 0)
      piece->scaleY = forcedHeight * MvkCore::scale / piece->bitmap->height();
    addChild(piece);
  }
  fill_->x = widthOf(*start_) + endOffset_;
  progress_ = -1;  // so that the first write takes effect
  setProgress(0);
}

void MvkBar::setShown(bool v) {
  for (auto& piece : {start_, fill_, end_})
    if (piece) piece->visible = v;
}

void MvkBar::setProgress(double v) {
  if (!start_) return;
  v = std::trunc(v * 1000) / 1000;
  if (!(v > 0)) {  // NaN hides the bar too
    progress_ = 0;
    setShown(false);
    return;
  }
  setShown(true);
  v = std::min(v, 1.0);
  if (v == progress_) return;
  progress_ = v;
  // The caps count as part of the length: with fullBarSize_ 200, caps of 10 and a ratio of 0.5 the
  // fill is 100 - 20 = 80 pixels wide, and a ratio of 0.05 gives 0 instead of -10.
  double fillWidth =
      std::trunc(std::max(0.0, fullBarSize_ * v - widthOf(*end_) - widthOf(*start_)));
  // Scaled from the picture, so that a fill of width 0 can grow again.
  double own = widthOf(*fill_);
  fill_->scaleX = own > 0 ? fillWidth / own : 0;
  end_->x = fill_->x + fillWidth + endOffset_;
}

void MvkBar::addBackground(BitmapPtr barBGBmpd, double xOffset, double yOffset) {
  if (background_) removeChild(background_.get());
  background_ = BitmapNode::create(std::move(barBGBmpd));
  background_->x = xOffset;
  background_->y = yOffset;
  addChildAt(background_, 0);
}

void MvkBar::dispose() {
  for (auto& piece : {start_, end_, fill_, background_})
    if (piece) removeChild(piece.get());
  start_ = end_ = fill_ = background_ = nullptr;
}
