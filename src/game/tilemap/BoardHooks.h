#pragma once

#include <functional>
#include <string>

// What one move came to, once its rules have run (a screen reader hears it):
// a merge of a and b into result, or the stars and tiles a chain of
// explosions cleared; and whether the board, stuck, shuffles next.
struct MoveOutcome {
  int a = 0, b = 0, result = -1;  // result -1: no merge
  int stars = 0, cleared = 0;
  bool deadlock = false;
};

// What the board asks of parts wired in from outside its rules: the sound
// cues, the deadlock message and the tutorial's steps. A hook left empty
// does nothing, so the rules run before those parts exist; only the sound
// cues have a default, the game's sound group.
struct BoardHooks {
  std::function<void(const std::string& cue)> playSound;  // tests and tools listen here
  // The transient "no merging, shuffle" message; the board shuffles 1.5 s later.
  std::function<void()> showDeadlockMessage;
  // A move's outcome, told once when the move and its chain have run.
  std::function<void(const MoveOutcome&)> moveDone;
  // Shows the tutorial's current step (the board's tutoStep).
  std::function<void()> displayTuto;
  // The board is disposed: the tutorial stops listening and frees its bubble.
  std::function<void()> disposeTuto;
};
