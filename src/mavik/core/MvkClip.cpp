/*
 * Shows one frame of a list through a single bitmap node. A clip built as animated joins MvkCore's
 * registry on reaching the stage, and the current screen's update then steps it while it plays.
 */
#include "mavik/core/MvkClip.h"

#include "mavik/core/MvkCore.h"

MvkClip::MvkClip(std::vector<BitmapPtr> framesBMPD, bool addAnimation, int /*fRate*/,
                 std::string type)
    : type(std::move(type)), frames_(std::move(framesBMPD)), animate_(addAnimation) {
  if (frames_.empty()) {
    // An empty clip (an emitter) holds a hidden placeholder.
    bitmap_ = BitmapNode::create(Bitmap::create(1, 1));
    bitmap_->visible = false;
  } else {
    bitmap_ = BitmapNode::create(frames_[0]);
  }
  addChild(bitmap_);
}

void MvkClip::onAddedToStage() {
  // An animated clip plays at the display's frame rate once it is shown.
  if (animate_) {
    // Cleared so that a later return to the stage does not restart a stopped clip.
    animate_ = false;
    play();
    MvkCore::registerAnimatedClip(std::static_pointer_cast<MvkClip>(shared_from_this()));
  }
}

void MvkClip::setCurrentFrame(int v) {
  if (v < 0) v = 0;
  // Past the end means frame 0, which makes update() loop: of 3 frames, 2 + 1 gives 0.
  if (v >= static_cast<int>(frames_.size())) v = 0;
  currentFrame_ = v;
  if (bitmap_ && !frames_.empty()) bitmap_->bitmap = frames_[v];
}

void MvkClip::stop() {
  isPlaying = false;
  setCurrentFrame(0);
}

void MvkClip::update() { setCurrentFrame(currentFrame_ + 1); }

void MvkClip::setPivot(int px, int py) {
  // Kept negated, as the bitmap's offset: setPivot(10, 20) puts the bitmap at (-10, -20).
  pivotX = -px;
  pivotY = -py;
  if (bitmap_) bitmap_->x = pivotX, bitmap_->y = pivotY;
}

void MvkClip::centerPivot() {
  pivotX = static_cast<int>(-width() / 2);
  pivotY = static_cast<int>(-height() / 2);
  if (bitmap_) bitmap_->x = pivotX, bitmap_->y = pivotY;
}

void MvkClip::centerPivotAndReposition() {
  centerPivot();
  // The pivot is negative here, so this moves the clip right and down by half its size.
  x -= pivotX;
  y -= pivotY;
}

void MvkClip::dispose() {
  stop();
  frames_.clear();
  if (bitmap_) {
    bitmap_->removeFromParent();
    bitmap_ = nullptr;
  }
  cancelDeferred();
}
