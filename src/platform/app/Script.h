#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Harness.h"

// Runs a QA script: one command a line, '#' starts a comment.
//   wait SECONDS | frames N | tap X Y | press X Y | move X Y | release X Y
//   drag X1 Y1 X2 Y2 SECONDS | wheel X Y DX DY | tapnode NAME | background | foreground
//   touch down|move|up ID X Y (a finger of the touch screen)
//   key back|escape|left|right|up|down|enter|space|tab|shift+tab | pad up|down|left|right|a|b|start
//   clock +SECONDS | clock -SECONDS | clock YYYY-MM-DDTHH:MM:SSZ (the calendar time only)
//   screenshot FILE | dumptree FILE | suspend (stops itself, as Ctrl+Z would) | quit
//   expect visible NAME | expect hidden NAME | expect absent NAME | expect text NAME "TEXT"
// and, as a recorded session has them (in stage pixels, one input each):
//   pointer down|move|up X Y | pointer wheel X Y DX DY | pointer cancel
//   keydown KEY [shift] | keyup KEY [shift]   (KEY: back, left, ..., tab or SDL's key code)
//   start [size WxH] [seed N] [clock MOMENT]   (before any other command; see readStart)
// Coordinates are reference points unless said otherwise. Numbers are
// plain decimals; a time is at most a simulated day. A byte-order mark
// before the first line is skipped. Returns 0 when every line passed (or
// quit was reached), 1 at the first failing line, with failure set to
// "FILE:LINE: what was expected, what was found" (quoting at most 80
// characters of the line). In a script that opens with start (a
// recording) a last line without a line break, cut off as the program
// was killed, is not run, and only input is taken: a line that writes a
// file (screenshot, dumptree) or sets the game's state (a fixture) is
// refused before any line runs.
class Script {
 public:
  // A script is a regular file of at most this size.
  static constexpr size_t MAX_BYTES = 4u << 20;
  static int run(Harness& h, const std::string& path, std::string& failure);
  static int runText(Harness& h, const std::string& text, const std::string& label,
                     std::string& failure);
  // Reads a script file (a regular file of at most MAX_BYTES).
  static bool read(const std::string& path, std::string& text, std::string& failure);

  // What a recording's start lines ask of the run, applied before the
  // game starts: the device's size, the random seed, the calendar time.
  struct Start {
    std::optional<int> width, height;
    std::optional<uint64_t> seed;
    std::optional<int64_t> clockMs;
  };
  // The start lines that open text (none: nothing asked); false with
  // failure set when one is malformed, or when a recording holds more
  // than input.
  static bool readStart(const std::string& text, const std::string& label, Start& start,
                        std::string& failure);
  // How a script names a key code ("back", "left", or the number), and a
  // moment of the calendar ("2026-03-07T10:00:00.250Z").
  static std::string keyWord(int code);
  static std::string momentText(int64_t ms);

  // A command the program adds (its test fixtures): it gets the words after
  // its name and returns false with what was expected in error.
  using Command = std::function<bool(const std::vector<std::string>& args, std::string& error)>;
  static void addCommand(const std::string& name, Command command);
  // A command that sets the game's state other than through its input (a
  // test fixture): a recorded session may not hold it.
  static void addFixture(const std::string& name, Command command);
  static void clearCommands();
};
