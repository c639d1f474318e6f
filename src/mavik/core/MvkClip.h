#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mavik/interfaces/IDisposable.h"
#include "platform/display/Node.h"

// A container showing one bitmap out of a list of frames. Its first child
// is the bitmap node; subclasses add their layers above it. The frame
// bitmaps are shared (with the art cache and other clips), never freed here.
class MvkClip : public Node, public IDisposable {
 public:
  explicit MvkClip(std::vector<BitmapPtr> framesBMPD = {}, bool addAnimation = false,
                   int fRate = 24, std::string type = "");

  bool isPlaying = false;
  int pivotX = 0, pivotY = 0;
  int angularSpeed = 0;  // degrees per update
  std::string type;

  int currentFrame() const { return currentFrame_; }
  void setCurrentFrame(int v);
  const std::vector<BitmapPtr>& frames() const { return frames_; }

  void play() { isPlaying = true; }
  void stop();
  // The per-frame step while registered and playing: the next frame, wrapping.
  virtual void update();
  // Whether the next update changes what is shown: a playing clip of more
  // than one frame. The windowed loop may rest while no clip animates.
  virtual bool animating() const { return isPlaying && frames_.size() > 1; }
  // Ticks between the pictures its animation needs: 1, every tick; a
  // decoration's 2 (thirty a second) spares the windowed loop half its
  // wake-ups while nothing else moves.
  int pictureEvery = 1;

  void setPivot(int px, int py);
  void centerPivot();
  void centerPivotAndReposition();
  std::shared_ptr<BitmapNode> getBitmap() const { return bitmap_; }

  void dispose() override;

  std::string typeName() const override { return "MvkClip"; }

 protected:
  void onAddedToStage() override;

 private:
  std::vector<BitmapPtr> frames_;
  std::shared_ptr<BitmapNode> bitmap_;
  int currentFrame_ = 0;
  bool animate_;
};
