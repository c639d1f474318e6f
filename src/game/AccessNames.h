#pragma once

#include <string>

#include "game/tilemap/BoardHooks.h"

class Node;

// What a screen reader says in the player's language: the name of each
// control the focus reaches, of a cell by its value, and what a move came to.
class AccessNames {
 public:
  // Names the game's controls for the accessible tree (MvkAccess).
  static void install();
  // The game's name for a control; "" leaves it to the control's label.
  static std::string of(const Node& node);
  // A cell: "7", "star" or "empty".
  static std::string cell(int value);
  // One move, said once: "5 + 3 = 8. Score 12 of 30", then the end of the
  // level or the deadlock's shuffle when the move brought them.
  static std::string move(const MoveOutcome& outcome, int score, int objective, bool ended,
                          bool won);
};
