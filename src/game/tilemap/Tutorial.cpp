/*
 * Guides a player through the first board one step at a time. Showing a step first clears the
 * previous bubble and listeners and closes the board to touches, then places the step's tiles,
 * opens its one cell if it has one and puts up the bubble. Tap steps advance themselves through
 * stage listeners; the others wait until the board calls its displayTuto hook again. The step
 * number is kept in the board, so a rebuilt board can resume where it stood.
 */
#include "game/tilemap/Tutorial.h"

#include <cmath>
#include <string>
#include <vector>

#include "game/Locale.h"
#include "game/Registry.h"
#include "game/hud/TutoBubble.h"
#include "game/tilemap/GameMap.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "platform/display/Stage.h"
#include "platform/tween/Tweens.h"

namespace {

struct Forced {
  int i, j, value;
};

// A step names either a touchable cell or byTap. With neither, the player would have no way to go
// on.
struct Step {
  std::vector<Forced> forced;
  int touchI = -1, touchJ = -1;  // the one cell that takes touches
  const LocaleText* text = nullptr;
  const char* size = "";
  const char* arrow = "";
  double x = 0, y = 0;  // the bubble's top-left corner, points in the board's space
  bool byTap = false;
};

// Steps 1 to 6; step 7 hands the board over.
const Step& stepAt(int step) {
  static const Step steps[6] = {
      {{{2, 1, 1}, {2, 2, 2}, {2, 3, 4}},
       2,
       1,
       &Locale::TUTO_1_MAKE_3,
       "small",
       "topRightBottomRight",
       -70,
       70,
       false},
      {{{3, 2, 8}, {1, 3, 6}},
       3,
       2,
       &Locale::TUTO_2_MOVE_8,
       "small",
       "bottomCenterBottomLeft",
       150,
       16,
       false},
      {{{1, 2, 9}, {3, 3, 6}}, -1, -1, &Locale::TUTO_3_DISPLAY_REST, "big", "none", 0, 0, true},
      {{}, 1, 2, &Locale::TUTO_4_MAKE_10, "small", "bottomLeftBottomRight", 50, 0, false},
      {{}, -1, -1, &Locale::TUTO_5_REMOVE_TILE, "big", "none", 0, 0, true},
      {{}, -1, -1, &Locale::TUTO_6_BOOM, "big", "none", 0, 0, true},
  };
  // Steps count from 1, so only 1 to 6 are valid here; show() returns at LAST_STEP before asking.
  return steps[step - 1];
}

// A press and a release this close together count as a tap on one spot.
constexpr double TAP_SLOP = 8;  // points

// Both hooks share ownership, so the tutorial lives until both are replaced or destroyed. It keeps
// a plain reference to the board and must not outlive it.
std::shared_ptr<Tutorial> hook(GameMap& board) {
  auto tutorial = std::make_shared<Tutorial>(board);
  // The hook owns the tutorial: it goes with the board.
  board.hooks.displayTuto = [tutorial] { tutorial->displayTuto(); };
  board.hooks.disposeTuto = [tutorial] { tutorial->dispose(); };
  return tutorial;
}

}  // namespace

void Tutorial::attach(GameMap& board) { hook(board); }

void Tutorial::resume(GameMap& board) { hook(board)->show(true); }

// The stage's handlers capture this object, and a later touch would reach a destroyed tutorial if
// they stayed.
Tutorial::~Tutorial() { stopListening(); }

void Tutorial::displayTuto() { show(false); }

void Tutorial::show(bool again) {
  if (auto player = Registry::player; player && !again) {
    // Set as soon as a step is shown, so a tutorial left halfway already counts as seen.
    player->hasSeenTuto = true;
    if (MvkCore::localSave) MvkCore::localSave->saveAll();
  }
  removeBubble();
  stopListening();
  board_.setChildrenTouchable(false);

  int step = board_.tutoStep;
  if (step >= LAST_STEP) {
    // The board goes on by the normal rules; no tile is spawned now.
    board_.setChildrenTouchable(true);
    board_.canClick = true;
    board_.isTuto = false;
    return;
  }
  const Step& s = stepAt(step);
  if (!again)
    for (const Forced& f : s.forced) board_.addTile(f.i, f.j, f.value);
  if (s.touchI >= 0) {
    if (auto cell = board_.getTile(s.touchI, s.touchJ))
      cell->mouseEnabled = cell->mouseChildren = true;
  }
  double scale = MvkCore::scale;
  bubble_ = std::make_shared<TutoBubble>((*s.text)[Locale::lang], s.size, s.arrow);
  bubble_->name = "TutoBubble";
  // The bubble takes no touches itself, so it cannot block the cell it points at.
  bubble_->mouseEnabled = bubble_->mouseChildren = false;
  bubble_->x = s.x * scale;
  bubble_->y = s.y * scale;
  bubble_->alpha = again ? 1 : 0;
  // Shown already: its arrow too, which otherwise waits a second to appear.
  if (again && bubble_->arrow) bubble_->arrow->visible = true;
  board_.addChild(bubble_);
  // The fade waits half a second, so the bubble is fully visible 1 second after the step begins.
  if (!again) Tweens::to(bubble_, 0.5, {{"alpha", 1}}).delay(0.5);
  if (s.byTap) listenForTap();
}

void Tutorial::nextTuto() {
  ++board_.tutoStep;
  displayTuto();
}

void Tutorial::removeBubble() {
  if (!bubble_) return;
  // Stops a fade still under way before the bubble is disposed of.
  Tweens::killTweensOf(bubble_.get());
  bubble_->removeFromParent();
  bubble_->dispose();
  bubble_ = nullptr;
}

void Tutorial::listenForTap() {
  Stage* stage = MvkCore::stage;
  if (!stage) return;
  stageRef_ = stage->weak_from_this();
  pressed_ = false;
  pressListener_ = stage->on(EventType::Press, [this](Event& e) {
    pressed_ = true;
    pressedAt_ = {e.stageX, e.stageY};
  });
  releaseListener_ = stage->on(EventType::Release, [this](Event& e) {
    // Ignores a release whose press came before listening began, such as the end of the drag that
    // led to this step.
    if (!pressed_) return;
    pressed_ = false;
    double slop = TAP_SLOP * MvkCore::scale;
    // At scale 2 the limit is 16: a shift of (10, 12) is about 15.6 and still a tap, while (12,
    // 12) is about 17 and is not.
    if (std::hypot(e.stageX - pressedAt_.x, e.stageY - pressedAt_.y) > slop) return;
    // Kept last, because showing the next step removes this very listener.
    nextTuto();
  });
}

void Tutorial::stopListening() {
  if (auto stage = stageRef_.lock()) {
    stage->off(pressListener_);
    stage->off(releaseListener_);
  }
  // Zero means not listening, which listensForTap reads. The ids are cleared even when the stage
  // has already gone.
  pressListener_ = releaseListener_ = 0;
  pressed_ = false;
}

void Tutorial::dispose() {
  stopListening();
  removeBubble();
}
