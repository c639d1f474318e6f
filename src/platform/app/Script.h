#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app/Harness.h"

// Runs a QA script: one command a line, '#' starts a comment.
//   wait SECONDS | frames N | tap X Y | press X Y | move X Y | release X Y
//   drag X1 Y1 X2 Y2 SECONDS | wheel X Y DX DY | tapnode NAME | background | foreground
//   touch down|move|up ID X Y (a finger of the touch screen)
//   key back|left|right|up|down|enter|space|tab|shift+tab | pad up|down|left|right|a|b|start
//   clock +SECONDS | clock -SECONDS | clock YYYY-MM-DDTHH:MM:SSZ (the calendar time only)
//   screenshot FILE | dumptree FILE | quit
//   expect visible NAME | expect hidden NAME | expect absent NAME | expect text NAME "TEXT"
// Coordinates are reference points. Numbers are plain decimals; a time is
// at most a simulated day. A byte-order mark before the first line is
// skipped. Returns 0 when every line passed (or quit was reached), 1 at the
// first failing line, with failure set to "FILE:LINE: what was expected,
// what was found" (quoting at most 80 characters of the line).
class Script {
 public:
  // A script is a regular file of at most this size.
  static constexpr size_t MAX_BYTES = 4u << 20;
  static int run(Harness& h, const std::string& path, std::string& failure);
  static int runText(Harness& h, const std::string& text, const std::string& label,
                     std::string& failure);

  // A command the program adds (its test fixtures): it gets the words after
  // its name and returns false with what was expected in error.
  using Command = std::function<bool(const std::vector<std::string>& args, std::string& error)>;
  static void addCommand(const std::string& name, Command command);
  static void clearCommands();
};
