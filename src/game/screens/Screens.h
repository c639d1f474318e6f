#pragma once

#include <optional>

#include "game/meta/MissionVO.h"

// Where the screens lead. Screens are never reused: each call builds a new
// screen and makes it the current one.
namespace Screens {

// The hub; with openHelp the help popup opens on it at once (a language switch).
void openTitle(bool openHelp = false);

// A level, or the guided first game when launchTuto is set.
void openGame(bool launchTuto, int iLevel, std::optional<MissionVO> missionVO);

// The level to play for the player's lastUnlockedLevel, from the level table;
// with allowTutorial (the play button) as the guided first game while the
// player has never begun it. Replay and next never lead into the tutorial.
void openCurrentLevel(bool allowTutorial = true);

// The level kept in the profile, resumed as it was left; false when none
// is kept (or it was damaged and has been set aside).
bool resumeLevel();

void openSkins();

}  // namespace Screens
