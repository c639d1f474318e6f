#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/Script.h"

class App;
struct Event;

// Writes a session down as a QA script that replays it headless: a start
// line with what the run needs (the device's size, the random seed, the
// calendar time at start-up), then every input the stage is given, at the
// tick it came (`frames N` between), and every reading of the wall clock
// (`clock MOMENT`), so the daily gift's countdown replays. Readings within
// one step of the game (a tick, an input) see one moment, as the replay
// does. The file is written as the session goes (a crash keeps what came
// before it) and stays within the script reader's bound: past it
// recording stops with one line on standard error; the game goes on.
class SessionRecorder {
 public:
  // Records app's session into path from now on (before the game starts);
  // replayOptions are the options a replay needs besides the script and
  // the save folder ("--lang en-US", each value through shellWord),
  // written in the file's heading. Null, with error set, when the file
  // can not be written, when replayOptions hold a control byte (it would
  // end the heading's comment), or when path is a link, a file with a
  // second name, or a file in saveFolder or below it, links resolved (a
  // recording never writes over the game's own files).
  static std::unique_ptr<SessionRecorder> start(App& app, const std::string& path, uint64_t seed,
                                                const std::string& replayOptions,
                                                std::string& error,
                                                const std::string& saveFolder = {},
                                                size_t maxBytes = Script::MAX_BYTES);
  // A value as one word of a shell's command line, on one line whatever it
  // holds: plain as it is, else quoted $'...' with control bytes as \xNN.
  static std::string shellWord(const std::string& value);
  // Writes the ticks run since the last input and stops listening.
  ~SessionRecorder();
  SessionRecorder(const SessionRecorder&) = delete;
  SessionRecorder& operator=(const SessionRecorder&) = delete;

  bool full() const { return full_; }
  size_t bytes() const { return bytes_; }

 private:
  SessionRecorder(App& app, std::FILE* file, std::string path, size_t maxBytes);
  void hear(const Event& e);
  int64_t read(int64_t ms);
  void input(std::string line);
  void writeHeld();
  void writeTicks();
  void write(const std::string& text);

  App& app_;
  std::FILE* file_;
  std::string path_;
  size_t maxBytes_, bytes_ = 0;
  bool full_ = false;
  int64_t ticks_ = 0;                // run since the last line
  std::optional<std::string> held_;  // the input of this step, written once its readings are
  std::optional<int64_t> pinned_;    // the moment this step reads
  int64_t clock_ = 0;                // the moment the replay's clock stands at
};
