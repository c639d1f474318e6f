#pragma once

#include <string>

// Opens a level or the guided first game straight from the command line
// (--level N, --tutorial), in place of the title once the application has
// started up (the profile, the language, the skins, the background, the keys).
namespace GameLaunch {

// Level row n, without the tutorial.
void openLevel(int n);
void openTutorial();

// The QA script's fixtures: "setboard MAP" writes the values of the current
// board's cells (rows by "_", cells by ","), "setscore N" the score.
void addScriptFixtures();

}  // namespace GameLaunch
