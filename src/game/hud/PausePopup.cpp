/*
 * Shows the pause menu and forwards home, restart and resume to the callbacks given at
 * construction. Only the sound switch is handled here, through SoundSwitch, whose answer becomes
 * the pressed state of the button. Presses go through call, which tolerates an empty callback and
 * one that disposes the popup.
 */
#include "game/hud/PausePopup.h"

#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/Registry.h"
#include "game/hud/PopupButtons.h"
#include "game/hud/SoundSwitch.h"
#include "mavik/core/MvkCore.h"
#include "mavik/save/MvkSave.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "mavik/utils/MvkArt.h"

namespace {
// A copy runs: the callback may dispose the popup, which drops the original.
void call(const std::function<void()>& cb) {
  if (auto copy = cb) copy();
}
}  // namespace

// The back key never reaches the popup: the game screen toggles it.
PausePopup::PausePopup(std::function<void()> onRestartCB, std::function<void()> onHomeClickCB,
                       std::function<void()> onResumeClickCB)
    : MvkPopup(MvkArt::getBmpAtFrame(ArtCatalogue::PopupSmallGraph, 1), 80, -1, -1, true,
               0xCC000000, false),
      onRestart_(std::move(onRestartCB)),
      onHome_(std::move(onHomeClickCB)),
      onResume_(std::move(onResumeClickCB)) {
  name = "PausePopup";
  double s = MvkCore::scale;
  // The same word in every language.
  auto heading = addText(CONTENT_TEXT, "PAUSE", "_Heavitas", 48, 400, 58, 0xFFFFFF, 0, -60, "top");
  heading->name = "txtPause";
  heading->addGlowFilter(0x000000, 0.7, 4 * s, 4 * s, 100);

  btnSound_ = PopupButtons::plain(ArtCatalogue::BtnSound, "btnSound");
  btnSound_->setSelected(SoundSwitch::isSoundOn());
  addButton(
      btnSound_, [this] { toggleSound(); }, NONE);
  // Positions are cut to whole pixels, toward zero: at scale 1.25, -50 points give -62.5 and then
  // -62.
  btnSound_->x = int(-80 * s), btnSound_->y = int(-50 * s);

  addButton(
      PopupButtons::icon(ArtCatalogue::BtnPopupBlue, ArtCatalogue::HUDHome, -5, 10, "btnHome"),
      [this] { call(onHome_); }, BOTTOM_LEFT);
  addButton(
      PopupButtons::icon(ArtCatalogue::BtnPopupGreen, ArtCatalogue::HUDReplay, -5, 10,
                         "btnRestart"),
      [this] { call(onRestart_); }, BOTTOM_RIGHT);
  // Unlike the cross of ExitPopup, this one passes no closing flag: what becomes of the popup is
  // up to onResume_.
  addButton(
      PopupButtons::plain(ArtCatalogue::BtnClose, "btnClose"), [this] { call(onResume_); },
      TOP_RIGHT);
}

void PausePopup::toggleSound() { btnSound_->setSelected(SoundSwitch::toggle()); }

void PausePopup::dispose() {
  // A callback that is running now goes on, since call runs a copy; a later press finds an empty
  // one and does nothing.
  onRestart_ = onHome_ = onResume_ = nullptr;
  btnSound_ = nullptr;
  MvkPopup::dispose();
}
