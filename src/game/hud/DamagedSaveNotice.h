#pragma once

#include <string>

// Tells the player, once at start-up, that the saved progress was damaged
// and so was its backup, so that the game starts anew: one line on
// standard error, and the message plate over everything for NOTICE_TIME
// seconds, naming the save folder where the damaged copies are kept
// (Vessa.json.damaged-N).
namespace DamagedSaveNotice {

constexpr double NOTICE_TIME = 8;  // seconds: a path takes a while to read

void show(const std::string& folder);

}  // namespace DamagedSaveNotice
