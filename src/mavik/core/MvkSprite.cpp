/*
 * Holds one bitmap node and gives it the pivot as a negative offset, so that the chosen point of
 * the picture lies on the container's origin.
 */
#include "mavik/core/MvkSprite.h"

MvkSprite::MvkSprite(BitmapPtr frameBMPD, std::string type) : type(std::move(type)) {
  if (frameBMPD) {
    bitmap_ = BitmapNode::create(std::move(frameBMPD));
  } else {
    bitmap_ = BitmapNode::create(Bitmap::create(1, 1));
    bitmap_->visible = false;
  }
  addChild(bitmap_);
}

void MvkSprite::onAddedToStage() {
  if (seenStage_) return;
  seenStage_ = true;
  if (!hasListener(EventType::Click) && !hasListener(EventType::Over)) {
    mouseEnabled = false;
    mouseChildren = false;
  }
}

void MvkSprite::setPivot(int px, int py) {
  pivotX = -px;
  pivotY = -py;
  if (bitmap_) bitmap_->x = pivotX, bitmap_->y = pivotY;
}

void MvkSprite::centerPivot() {
  // The cast drops the fraction: a width of 25 gives -12.
  pivotX = static_cast<int>(-width() / 2);
  pivotY = static_cast<int>(-height() / 2);
  if (bitmap_) bitmap_->x = pivotX, bitmap_->y = pivotY;
}

void MvkSprite::centerPivotAndReposition() {
  centerPivot();
  // With pivotX at -12, x grows by 12, making up for the bitmap's shift from 0.
  x -= pivotX;
  y -= pivotY;
}

void MvkSprite::dispose() {
  if (bitmap_) {
    bitmap_->removeFromParent();
    bitmap_ = nullptr;
  }
  cancelDeferred();
}
