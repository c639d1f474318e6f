/*
 * Builds the score panel and keeps its number, text and bar in step. The constructor creates the
 * parts and ends by calling setValue, through which later changes pass too. The bar is optional,
 * so the other methods test for it.
 */
#include "game/hud/Score.h"

#include <string>

#include "game/ArtCatalogue.h"
#include "game/Locale.h"
#include "game/hud/HudText.h"
#include "mavik/core/MvkCore.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkBar.h"
#include "mavik/utils/MvkArt.h"

Score::Score(bool withBar, int scoreObjective) : objective_(scoreObjective) {
  name = "score";
  double s = MvkCore::scale;
  auto background = BitmapNode::create(MvkArt::getBmpAtFrame(ArtCatalogue::BGScore, 1));
  background->name = "bgScore";
  addChild(background);

  caption_ = HudText::make(140, 36, Locale::SCORE_CAPTION[Locale::lang], 16);
  caption_->name = "txtScoreCaption";
  addChild(caption_);

  if (withBar) {
    // The fill is drawn at the device's scale like the caps: the bar only
    // stretches it along its length, so it stays sharp on a dense screen.
    bar_ = MvkBar::create(MvkArt::getBmpAtFrame(ArtCatalogue::ObjectiveBarStart, 1),
                          MvkArt::getBmpAtFrame(ArtCatalogue::ObjectiveBarFill, 1),
                          MvkArt::getBmpAtFrame(ArtCatalogue::ObjectiveBarEnd, 1), int(130 * s),
                          int(-1 * s), 40);
    bar_->addBackground(MvkArt::getBmpAtFrame(ArtCatalogue::ObjectiveBarBG, 1));
    bar_->name = "objectiveBar";
    bar_->x = int(5 * s), bar_->y = int(35 * s);
    addChild(bar_);
  }

  txtScore_ = HudText::make(140, 56, "", 24);
  txtScore_->name = "txtScore";
  txtScore_->y = int(28 * s);
  addChild(txtScore_);
  // Must come after the text and bar exist: it writes the first "0/120" and sets the bar's
  // starting progress.
  setValue(0);
}

void Score::setValue(int v) {
  value_ = v;
  if (txtScore_) txtScore_->setText(std::to_string(v) + "/" + std::to_string(objective_));
  // The cast avoids integer division, which would give 0 until the objective: 37 of 120 gives
  // about 0.31. An objective of 0 or less gives a full bar instead of a division by zero.
  if (bar_) bar_->setProgress(objective_ > 0 ? double(v) / objective_ : 1.0);
}

void Score::dispose() {
  for (auto* t : {&caption_, &txtScore_})
    if (*t) (*t)->dispose();
  if (bar_) bar_->dispose();
  caption_ = txtScore_ = nullptr;
  bar_ = nullptr;
  // The background has no member of its own, so it leaves the panel here.
  removeChildren();
}
