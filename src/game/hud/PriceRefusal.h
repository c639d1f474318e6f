#pragma once

#include <vector>

class Node;

// The answer to a press the coins do not pay for (the shuffle joker, an
// item of the shop): the refusal cue, and the price shaking sideways and
// flushing red for 0.4 s. Nothing is paid, bought or saved.
class PriceRefusal {
 public:
  PriceRefusal() = delete;

  static constexpr double TIME = 0.4;  // seconds of the shake
  static constexpr const char* CUE = "sndRefused";

  // Plays the cue and shakes the pictures of one price; a press during the
  // shake plays the cue again and leaves the shake as it runs. The shake
  // ends with each picture back in place, untinted, and stops with them.
  static void refuse(const std::vector<Node*>& price);
  // Whether a shake of that picture is under way.
  static bool shaking(const Node* picture);
};
