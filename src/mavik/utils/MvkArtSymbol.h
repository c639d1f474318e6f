#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/art/SvgSymbol.h"
#include "platform/display/Node.h"

// One instance of an art symbol: a display node showing one frame of the
// symbol, numbered from 1, sized in reference points by what that frame
// draws. A symbol without a timeline counts as having the single frame 1.
// Text boxes the art leaves for the code are child nodes named as in the art
// (`txtScore`), placed at their box, with their style kept in textBox().
class MvkArtSymbol : public Node {
 public:
  MvkArtSymbol(std::string symbolName, std::shared_ptr<const SvgSymbol> art);

  const std::string& symbolName() const { return symbolName_; }
  bool hasTimeline() const { return art_->hasTimeline(); }
  int totalFrames() const { return art_->hasTimeline() ? art_->frameCount() : 1; }
  int currentFrame() const { return frame_; }
  // Frames outside 1..totalFrames() are clamped to the nearest frame.
  void gotoAndStop(int frame);

  // Width and height of what the current frame draws, in reference points.
  double artWidth() const { return art_->frameBounds(frame_).width; }
  double artHeight() const { return art_->frameBounds(frame_).height; }
  Rect artBounds() const { return art_->frameBounds(frame_); }

  // Draws the current frame in the context's user space (one unit per point).
  void drawFrame(cairo_t* cr) const { art_->draw(cr, artFrame()); }
  // The art and the frame of it that drawFrame draws (0: the whole picture).
  const std::shared_ptr<const SvgSymbol>& art() const { return art_; }
  int artFrame() const { return art_->hasTimeline() ? frame_ : 0; }

  // The text box of that name in the current frame, or null.
  const SvgTextBox* textBox(const std::string& id) const;

  // As a display node, the frame is shown rasterised at one pixel per point.
  Rect contentRect() const override;
  const Bitmap* contentBitmap() const override;
  std::string typeName() const override { return "ArtSymbol"; }

 private:
  void buildTextBoxes();

  std::string symbolName_;
  std::shared_ptr<const SvgSymbol> art_;
  int frame_ = 1;
  std::vector<SvgTextBox> textBoxes_;
  mutable BitmapPtr raster_;
  mutable int rasterFrame_ = 0;
};
