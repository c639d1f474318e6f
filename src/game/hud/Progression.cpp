/*
 * Shows the level's number on a plate, worded in the language current when draw runs. The
 * constructor and setValue both draw, though the value itself does not appear in the text.
 */
#include "game/hud/Progression.h"

#include <string>

#include "game/ArtCatalogue.h"
#include "game/Locale.h"
#include "game/hud/HudText.h"
#include "mavik/core/MvkCore.h"
#include "mavik/utils/MvkArt.h"

Progression::Progression(int levelNumber) : levelNumber_(levelNumber) {
  name = "progression";
  double s = MvkCore::scale;
  auto background = BitmapNode::create(MvkArt::getBmpAtFrame(ArtCatalogue::BGScore, 1));
  background->name = "bgLevel";
  addChild(background);
  label_ = HudText::make(130, 56, "", 18);
  label_->name = "txtLevel";
  label_->x = int(5 * s), label_->y = int(-2 * s);
  addChild(label_);
  draw();
}

void Progression::setValue(int v) {
  value_ = v;
  draw();
}

void Progression::draw() {
  if (label_) label_->setText(Locale::LEVEL[Locale::lang] + " " + std::to_string(levelNumber_));
}

// Clearing label_ matters to draw, which checks it: a later setValue still stores its number and
// draws nothing.
void Progression::dispose() {
  if (label_) label_->dispose();
  label_ = nullptr;
  removeChildren();
}
