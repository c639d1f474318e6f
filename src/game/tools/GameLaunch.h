#pragma once

#include <string>

// Opens a level or the guided first game straight from the command line
// (--level N, --tutorial): the profile and its store, the language, the
// skins, the shared background and the back key, as the start-up sets them.
namespace GameLaunch {

// Throws std::runtime_error when the level table can not be played.
void prepare(const std::string& deviceLanguageCode);
// Level row n, without the tutorial.
void openLevel(int n);
void openTutorial();

// The QA script's fixtures: "setboard MAP" writes the values of the current
// board's cells (rows by "_", cells by ","), "setscore N" the score.
void addScriptFixtures();

}  // namespace GameLaunch
