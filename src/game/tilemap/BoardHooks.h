#pragma once

#include <functional>
#include <string>

// What the board asks of parts wired in from outside its rules: the sound
// cues, the deadlock message and the tutorial's steps. A hook left empty
// does nothing, so the rules run before those parts exist; only the sound
// cues have a default, the game's sound group.
struct BoardHooks {
  std::function<void(const std::string& cue)> playSound;  // tests and tools listen here
  // The transient "no merging, shuffle" message; the board shuffles 1.5 s later.
  std::function<void()> showDeadlockMessage;
  // Shows the tutorial's current step (the board's tutoStep).
  std::function<void()> displayTuto;
  // The board is disposed: the tutorial stops listening and frees its bubble.
  std::function<void()> disposeTuto;
};
