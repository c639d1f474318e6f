#pragma once

#include <string>

// Tells the player that progress can not be saved, and why in a few words,
// when a save fails after a good one: the transient message's plate over
// everything shown, for NOTICE_TIME seconds, and one line on standard
// error naming the save folder. The last good save stays on disk and the
// next save tries again.
namespace SaveFailedNotice {

constexpr double NOTICE_TIME = 3;  // seconds

// error: the store's errno for the failed write.
void show(int error);
// The few words shown for an errno, in a language of the game.
std::string reason(int error, int lang);

}  // namespace SaveFailedNotice
