/*
 * Turns the events a stage passes on and the readings of the wall clock into the lines of a
 * replayable script. Events arrive through the stage's tap and readings through the clock's
 * observer, both installed by start and removed by the destructor. The latest input is held back,
 * not written at once, so that a clock line for a reading made during it can go ahead of it. Ticks
 * are only counted, and come out as a frames line when another line or the end needs them written.
 */
#include "platform/app/SessionRecorder.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/app/App.h"
#include "platform/app/Harness.h"
#include "platform/display/Event.h"
#include "platform/files/RegularFile.h"
#include "platform/time/WallClock.h"

namespace {

// A number as the script reader takes it back exactly: the shortest plain
// decimal that reads as the same double, within the reader's bounds.
std::string number(double v) {
  // Clamping would let a NaN through, so it becomes 0 first.
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -100000.0, 100000.0);
  char text[64];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
  // Fixed notation has no exponent, so a tiny value such as 1e-70 outgrows the 64 characters and
  // is written as 0.
  return ec == std::errc{} ? std::string(text, end) : "0";
}

// Whether path names a file in folder or below it, links resolved (the
// file itself need not exist yet).
bool inFolder(const std::string& path, const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec || root.empty()) return false;
  fs::path at = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
  if (ec) return false;
  auto [r, a] = std::mismatch(root.begin(), root.end(), at.begin(), at.end());
  // Whole path components are compared: with root /data/save, /data/save/sub uses up root and is
  // inside, while /data/save2 differs at the last component and is not. A folder given with a
  // trailing slash may end in an empty component, which counts as matched.
  return r == root.end() || (std::next(r) == root.end() && r->empty());
}

}  // namespace

std::string SessionRecorder::shellWord(const std::string& value) {
  // The test for 0 is needed because strchr also finds the string's terminating null.
  auto plain = [](unsigned char c) {
    return std::isalnum(c) || (c != 0 && std::strchr("_./:=@%+,-", c) != nullptr);
  };
  // An empty value must be quoted too, or the word would vanish from the command line.
  if (!value.empty() && std::all_of(value.begin(), value.end(), plain)) return value;
  std::string out = "$'";
  for (unsigned char c : value) {
    // These two would end or alter the quoting: it's becomes $'it\'s'.
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out + "'";
}

std::unique_ptr<SessionRecorder> SessionRecorder::start(
    App& app, const std::string& path, uint64_t seed, const std::string& replayOptions,
    std::string& error, const std::string& saveFolder, size_t maxBytes) {
  if (std::any_of(replayOptions.begin(), replayOptions.end(),
                  [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
    error = "its heading would hold a control byte: " + excerpt(replayOptions);
    return nullptr;
  }
  // Checked before the file is opened, so a refused path is left untouched.
  if (!saveFolder.empty() && inFolder(path, saveFolder)) {
    error = "is in the save folder " + excerpt(saveFolder, PATH_EXCERPT) +
            " (a recording never writes over the game's files)";
    return nullptr;
  }
  int fd = RegularFile::openForWriting(path, false, error, true);
  std::FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
  if (!file) {
    // The descriptor is still ours when fdopen fails; once it succeeds, fclose in the destructor
    // closes it.
    if (fd >= 0) {
      ::close(fd);
      error = "can not be written";
    }
    return nullptr;
  }
  // The constructor is private, so make_unique could not call it.
  std::unique_ptr<SessionRecorder> recorder(new SessionRecorder(app, file, path, maxBytes));
  int64_t now = WallClock::nowMs();
  Stage& stage = app.stage();
  std::string moment = Script::momentText(now);
  recorder->write("# Ondrix: a session recorded from " + moment +
                  ". Replay it headless on a copy of\n# the save folder as it was then:\n"
                  "#   ondrix --headless --save-dir COPY " +
                  (replayOptions.empty() ? "" : replayOptions + " ") + "--script THIS-FILE\n" +
                  "start size " + std::to_string(stage.stageWidth()) + "x" +
                  std::to_string(stage.stageHeight()) + " seed " + std::to_string(seed) +
                  " clock " + moment + "\n");
  // The start-up, the step before the first tick, reads the start's moment.
  recorder->clock_ = now;
  recorder->pinned_ = now;
  // The callbacks keep this raw pointer, which stays good when the unique_ptr is moved; the
  // destructor must clear them, and app must outlive the recorder.
  SessionRecorder* r = recorder.get();
  stage.inputTap = [r](const Event& e) { r->hear(e); };
  WallClock::setObserver([r](int64_t ms) { return r->read(ms); });
  return recorder;
}

SessionRecorder::SessionRecorder(App& app, std::FILE* file, std::string path, size_t maxBytes)
    : app_(app), file_(file), path_(std::move(path)), maxBytes_(maxBytes) {}

SessionRecorder::~SessionRecorder() {
  app_.stage().inputTap = nullptr;
  WallClock::setObserver(nullptr);
  // The ticks after the last input: a replay stops at the same tick.
  writeHeld();
  writeTicks();
  std::fclose(file_);
}

void SessionRecorder::hear(const Event& e) {
  auto point = [&](const char* what) {
    return std::string("pointer ") + what + " " + number(e.stageX) + " " + number(e.stageY);
  };
  auto key = [&](const char* what) {
    return std::string(what) + " " + Script::keyWord(e.keyCode) + (e.shiftKey ? " shift" : "");
  };
  switch (e.type) {
    case EventType::EnterFrame:
      // The held input came before this tick, so it has to be written before the tick is counted.
      // Held input and pending ticks thus never exist together.
      writeHeld();
      ++ticks_;
      pinned_.reset();
      break;
    case EventType::Press:
      return input(point("down"));
    case EventType::Move:
      return input(point("move"));
    case EventType::Release:
      return input(point("up"));
    case EventType::Cancel:
      return input("pointer cancel");
    case EventType::Wheel:
      return input(point("wheel") + " " + number(e.wheelX) + " " + number(e.wheelY));
    case EventType::KeyDown:
      return input(key("keydown"));
    case EventType::KeyUp:
      return input(key("keyup"));
    case EventType::Resize: {
      Stage& stage = app_.stage();
      return input("window " + std::to_string(stage.stageWidth()) + "x" +
                   std::to_string(stage.stageHeight()));
    }
    case EventType::Deactivate:
      return input("background");
    case EventType::Activate:
      return input("foreground");
    default:
      break;
  }
}

int64_t SessionRecorder::read(int64_t ms) {
  // The first reading fixes the moment for the step: after 5000, a reading of 5007 in the same
  // step also gets 5000 and adds no line.
  if (pinned_) return *pinned_;
  pinned_ = ms;
  if (ms != clock_) {
    // Before the step that reads it: the input held, or the tick under way.
    if (!held_) writeTicks();
    write("clock " + Script::momentText(ms) + "\n");
    clock_ = ms;
  }
  return ms;
}

// For a press, three ticks and a release, the first tick writes the press, the release writes
// "frames 3" here and is then held itself.
void SessionRecorder::input(std::string line) {
  writeHeld();
  writeTicks();
  held_ = std::move(line);
  pinned_.reset();
}

void SessionRecorder::writeHeld() {
  if (!held_) return;
  write(*held_ + "\n");
  held_.reset();
}

void SessionRecorder::writeTicks() {
  if (ticks_ == 0) return;
  // A `frames` step takes at most a simulated day.
  while (ticks_ > 0) {
    // With MAX_FRAMES + 5 ticks pending this gives two lines, the second being "frames 5".
    int64_t n = std::min<int64_t>(ticks_, Harness::MAX_FRAMES);
    write("frames " + std::to_string(n) + "\n");
    ticks_ -= n;
  }
}

void SessionRecorder::write(const std::string& text) {
  // Once stopped, even a short line that would still fit is dropped, since a gap would make the
  // replay diverge.
  if (full_) return;
  // Checked before writing, so a text goes in whole or not at all; one that exactly reaches the
  // bound is still written.
  if (bytes_ + text.size() > maxBytes_) {
    full_ = true;
    std::fprintf(stderr, "ondrix: the recording %s reached %s; recording stopped\n",
                 excerpt(path_).c_str(), RegularFile::sizeText(maxBytes_).c_str());
    return;
  }
  bytes_ += text.size();
  if (std::fputs(text.c_str(), file_) < 0 || std::fflush(file_) != 0) {
    full_ = true;
    std::fprintf(stderr, "ondrix: the recording %s could not be written on; recording stopped\n",
                 excerpt(path_).c_str());
  }
}
