#pragma once

#include <memory>
#include <string>

#include "game/tilemap/Cell.h"
#include "mavik/core/MvkClip.h"

// One cell of the board on screen: its place, its value (0 empty, 1 to 9, 10
// a star) and its selected flag, shown in the equipped skin. Layers from the
// bottom: the face (the clip's own frame of TileGray), the colour layer
// multiplied over it, the number, the star.
class Tile : public MvkClip, public Cell {
 public:
  Tile(int i = 0, int j = 0, double restScale = 1);

  static std::string cellName(int i, int j);  // "2_1": column 2, row 1
  static constexpr unsigned EMPTY_COLOR = 0x3A3A3A;
  static constexpr double FADE_TIME = 0.2;  // a growth, with reduced motion

  // The normal write: negative values are ignored, values above 10 keep
  // their excess over 10 (13 → 3, 20 → a star). A value written into an
  // empty cell grows in from a quarter of the tile's size, over 0.4 s plus
  // a random 0 to 0.2 s.
  void setValue(int v) override;
  // Lands a shuffled value without growing; 0 or below is ignored. The
  // value is stored as given (the shuffle only lands 1 to 10); a larger one
  // shows the look its reduction would, as the normal write shows it.
  void setValueWOScale(int v) override;

  void setSelected(bool on) override;

  // Puts the tile back at rest after a move or an explosion: look 2 pops it
  // in at (x, y), any other look slides it there. Either way it ends at its
  // rest scale and full opacity.
  void reset(double toX, double toY, int v = 0, int look = 2);

  // The star picture, hidden at once by an explosion that empties the cell later.
  bool starShown() const { return starShown_; }
  void hideStar() override;

  double restScale() const { return restScale_; }
  // The palette colour of a value (1–10) in the equipped palette.
  static unsigned paletteColor(int v);

  // The layers, for the board's effects and for tests.
  const std::shared_ptr<BitmapNode>& colorLayer() const { return color_; }
  const std::shared_ptr<MvkClip>& numberLayer() const { return number_; }
  const std::shared_ptr<BitmapNode>& starLayer() const { return star_; }
  int faceFrame() const { return currentFrame(); }

  std::string typeName() const override { return "Tile"; }
  std::optional<std::string> text() const override { return std::to_string(value_); }

 private:
  void showLook(int look);  // face frame 3 × tile style + look
  void placeLayers();       // number and star offsets for the selected flag
  void showValue(bool animateColor);
  void grow();
  bool growing() const;

  bool starShown_ = false;
  double restScale_;
  std::shared_ptr<BitmapNode> color_;
  std::shared_ptr<MvkClip> number_;
  std::shared_ptr<BitmapNode> star_;
  std::weak_ptr<class Tween> growth_;
};
