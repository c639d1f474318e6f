#include "platform/app/Script.h"

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/app/App.h"
#include "platform/app/PlainNumber.h"
#include "platform/files/RegularFile.h"
#include "platform/time/Calendar.h"
#include "platform/time/WallClock.h"

namespace {

// Splits a line into words; a double-quoted word may hold spaces, \" \\ and
// \n (a line break, as in a two-line text).
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
  // A '#' opens a comment only where a word would begin, so a#b is one word. A quoted word may be
  // empty, which is why some commands test for an empty name. Words are appended, so the caller
  // passes an empty list.
  size_t k = 0;
  while (k < line.size()) {
    while (k < line.size() && isspace(static_cast<unsigned char>(line[k]))) ++k;
    if (k >= line.size() || line[k] == '#') break;
    std::string w;
    if (line[k] == '"') {
      ++k;
      bool closed = false;
      while (k < line.size()) {
        char c = line[k++];
        // Apart from n, an escaped character stands for itself, which covers \" and \\. A
        // backslash that ends the line is kept as it is, and the missing quote is then reported.
        if (c == '\\' && k < line.size()) {
          char e = line[k++];
          w += e == 'n' ? '\n' : e;
        } else if (c == '"') {
          closed = true;
          break;
        } else
          w += c;
      }
      if (!closed) {
        error = "a closing quote, found the end of the line";
        return false;
      }
    } else {
      while (k < line.size() && !isspace(static_cast<unsigned char>(line[k]))) w += line[k++];
    }
    words.push_back(w);
  }
  return true;
}

// Coordinates reach far past the play area (a drag off the screen), not
// without end.
constexpr double MAX_COORDINATE = 100000;
// A turn of the wheel, in notches either way.
constexpr double MAX_NOTCHES = 1000;

bool toNumber(const std::string& s, double& out) { return readPlainNumber(s, out); }

// "2026-03-07T10:00:00Z" or "2026-03-07T10:00:00.250Z" (UTC) as
// milliseconds since 1970: exactly that shape, plain digits, a date that
// exists (years 0001 to 9999).
bool toMoment(const std::string& s, int64_t& ms) {
  // The length is tested before character 19 is looked at, so a short text is never read past its
  // end.
  bool exact = s.size() == 24 && s[19] == '.';
  if (s.size() != 20 && !exact) return false;
  // In the pattern a d stands for any digit, and every other character must match itself.
  const std::string shape = exact ? "dddd-dd-ddTdd:dd:dd.dddZ" : "dddd-dd-ddTdd:dd:ddZ";
  for (size_t k = 0; k < s.size(); ++k) {
    bool digit = s[k] >= '0' && s[k] <= '9';
    if (shape[k] == 'd' ? !digit : s[k] != shape[k]) return false;
  }
  // stoi can't throw here: the pattern has already proved each field to be two to four digits.
  auto field = [&](size_t at, size_t n) { return std::stoi(s.substr(at, n)); };
  CalendarDate d;
  d.year = field(0, 4);
  d.month = field(5, 2);
  d.day = field(8, 2);
  d.hour = field(11, 2);
  d.minute = field(14, 2);
  d.second = field(17, 2);
  if (exact) d.millisecond = field(20, 3);
  // The pattern would let a month 13 through; whether the date exists is for momentOf to answer.
  return Calendar::momentOf(d, ms);
}

const std::map<std::string, int>& keyNames() {
  static const std::map<std::string, int> keys = {
      {"back", KEY_BACK}, {"escape", KEY_ESCAPE}, {"left", KEY_LEFT},   {"right", KEY_RIGHT},
      {"up", KEY_UP},     {"down", KEY_DOWN},     {"enter", KEY_ENTER}, {"space", KEY_SPACE},
      {"tab", KEY_TAB},   {"help", KEY_HELP}};
  return keys;
}

// A key as a script names it: a name of keyNames() or SDL's key code.
bool toKey(const std::string& word, int& code) {
  if (auto it = keyNames().find(word); it != keyNames().end()) {
    code = it->second;
    return true;
  }
  // Ten digits are enough for the largest int, 2147483647, and can't overflow the long long below;
  // 9999999999 gets that far and is then refused by the comparison.
  if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != word.npos)
    return false;
  long long n = std::atoll(word.c_str());
  if (n > INT32_MAX) return false;
  code = static_cast<int>(n);
  return true;
}

// The settings of a run a recording starts with: "start size WxH seed N
// clock MOMENT", each pair optional.
bool readStartWords(const std::vector<std::string>& w, Script::Start& start) {
  if (w.size() % 2 == 0) return false;
  for (size_t k = 1; k + 1 < w.size(); k += 2) {
    const std::string &key = w[k], &value = w[k + 1];
    int width = 0, height = 0;
    int64_t moment = 0;
    if (key == "size" && readPlainSize(value, width, height) && width >= App::MIN_DEVICE_SIDE &&
        height >= App::MIN_DEVICE_SIDE && width <= App::MAX_SIDE && height <= App::MAX_SIDE) {
      start.width = width, start.height = height;
    } else if (key == "seed" && !value.empty() && value.size() <= 19 &&
               value.find_first_not_of("0123456789") == value.npos) {
      start.seed = std::strtoull(value.c_str(), nullptr, 10);
    } else if (key == "clock" && toMoment(value, moment)) {
      start.clockMs = moment;
    } else {
      return false;
    }
  }
  return true;
}

const std::string START_FORM = "start [size WxH] [seed N] [clock YYYY-MM-DDTHH:MM:SS.mmmZ]";

std::map<std::string, Script::Command>& commands() {
  static std::map<std::string, Script::Command> added;
  return added;
}
// The added commands that change the game other than through its input.
std::set<std::string>& fixtures() {
  static std::set<std::string> names;
  return names;
}

// Calls visit(line number, line, words) for each line of text that holds
// a command, in order, while it returns true (a byte-order mark skipped).
template <class Visit>
void eachCommand(const std::string& text, Visit visit) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    std::vector<std::string> w;
    std::string error;
    if (!splitWords(line, w, error) || w.empty()) continue;
    if (!visit(lineNo, line, w)) return;
  }
}

// A recorded session (a script that opens with start) is input only: a
// line that writes a file or sets the game's state is refused before
// anything runs, so a recording sent in can not write over the files of
// whoever replays it. Hand-written scripts keep every command.
bool inputOnly(const std::string& text, const std::string& label, std::string& failure) {
  bool recording = false, ok = true;
  eachCommand(text, [&](int lineNo, const std::string& line, const std::vector<std::string>& w) {
    if (!recording && w[0] != "start") return false;
    recording = true;
    if (w[0] == "screenshot" || w[0] == "dumptree" || fixtures().count(w[0])) {
      failure = excerpt(label, PATH_EXCERPT) + ":" + std::to_string(lineNo) +
                ": input only in a recorded session (it opens with start), found '" +
                excerpt(line) + "' (the replay takes --screenshot FILE and --dump-tree FILE)";
      ok = false;
    }
    return ok;
  });
  return ok;
}

}  // namespace

// A code without a name comes out as its decimal number, the other form toKey accepts.
std::string Script::keyWord(int code) {
  for (const auto& [name, key] : keyNames())
    if (key == code) return name;
  return std::to_string(code);
}

std::string Script::momentText(int64_t ms) {
  CalendarDate d = Calendar::dateOf(ms);
  // A four-digit year gives 24 characters, the longer of the two shapes toMoment reads, so the
  // text can go straight back into a clock or start line.
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                static_cast<long long>(d.year), d.month, d.day, d.hour, d.minute, d.second,
                d.millisecond);
  return text;
}

bool Script::read(const std::string& path, std::string& text, std::string& failure) {
  std::string error;
  if (RegularFile::read(path, MAX_BYTES, text, error)) return true;
  failure = excerpt(path, PATH_EXCERPT) + ":0: a readable script, found that it " + error;
  return false;
}

bool Script::readStart(const std::string& text, const std::string& label, Start& start,
                       std::string& failure) {
  bool ok = true;
  eachCommand(text, [&](int lineNo, const std::string& line, const std::vector<std::string>& w) {
    if (w[0] != "start") return false;
    if (!readStartWords(w, start)) {
      failure = excerpt(label, PATH_EXCERPT) + ":" + std::to_string(lineNo) + ": " + START_FORM +
                ", found '" + excerpt(line) + "'";
      ok = false;
    }
    return ok;
  });
  return ok && inputOnly(text, label, failure);
}

int Script::run(Harness& h, const std::string& path, std::string& failure) {
  std::string text;
  if (!read(path, text, failure)) return 1;
  return runText(h, text, path, failure);
}

void Script::addCommand(const std::string& name, Command command) {
  commands()[name] = std::move(command);
  fixtures().erase(name);
}

void Script::addFixture(const std::string& name, Command command) {
  commands()[name] = std::move(command);
  fixtures().insert(name);
}

void Script::clearCommands() {
  commands().clear();
  fixtures().clear();
}

int Script::runText(Harness& h, const std::string& text, const std::string& label,
                    std::string& failure) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool started = false;    // a command other than start has run
  bool recording = false;  // the script opens with start: a recorded session
  auto fail = [&](const std::string& what) {
    failure = excerpt(label, PATH_EXCERPT) + ":" + std::to_string(lineNo) + ": " + what;
    return 1;
  };
  // The offending line, quoted short enough for one line of a terminal.
  auto found = [&] { return "found '" + excerpt(line) + "'"; };
  if (!inputOnly(text, label, failure)) return 1;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // An editor's byte-order mark opens the first line; it is no command.
    if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    std::vector<std::string> w;
    std::string error;
    if (!splitWords(line, w, error)) return fail(error);
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    // The last line of a recording cut off (the program killed while it
    // wrote) ends without a line break: it is not run.
    if (recording && in.eof() && !text.empty() && text.back() != '\n') break;

    auto numbers = [&](size_t count, std::vector<double>& out) {
      if (w.size() != count + 1) return false;
      out.resize(count);
      for (size_t k = 0; k < count; ++k)
        if (!toNumber(w[k + 1], out[k])) return false;
      return true;
    };
    auto isTime = [](double t) { return t >= 0 && t <= Harness::MAX_SECONDS; };
    auto isPlace = [](double c) { return std::fabs(c) <= MAX_COORDINATE; };
    static const std::string seconds = "SECONDS (0 to 86400, plain decimals)";
    static const std::string place = " (plain decimals within 100000 of 0)";
    std::vector<double> n;

    if (cmd == "start") {
      // The run's settings, taken before the game starts (readStart).
      Start start;
      if (started) return fail("start before any other command, found it after one");
      if (!readStartWords(w, start)) return fail(START_FORM + ", " + found());
      recording = true;
      continue;
    }
    started = true;
    if (cmd == "wait") {
      if (!numbers(1, n) || !isTime(n[0])) return fail("wait " + seconds + ", " + found());
      h.wait(n[0]);
    } else if (cmd == "clock") {
      // Moves the calendar time the game sees; the frame clock stays where it is.
      double seconds = 0;
      int64_t moment = 0;
      bool relative = w.size() == 2 && !w[1].empty() && (w[1][0] == '+' || w[1][0] == '-');
      // A shift stays within a century, so the calendar never overflows.
      if (relative && toNumber(w[1], seconds) && std::fabs(seconds) <= 3.2e9)
        WallClock::advance(std::llround(seconds * 1000));
      else if (w.size() == 2 && toMoment(w[1], moment))
        WallClock::set(moment);
      else
        return fail("clock +SECONDS or clock YYYY-MM-DDTHH:MM:SSZ, " + found());
    } else if (cmd == "frames") {
      if (!numbers(1, n) || !(n[0] >= 0 && n[0] <= Harness::MAX_FRAMES) || n[0] != std::floor(n[0]))
        return fail("frames N (a whole number from 0 to " + std::to_string(Harness::MAX_FRAMES) +
                    "), " + found());
      h.frames(static_cast<int>(n[0]));
    } else if (cmd == "tap" || cmd == "press" || cmd == "move" || cmd == "release") {
      if (!numbers(2, n) || !isPlace(n[0]) || !isPlace(n[1]))
        return fail(cmd + " X Y" + place + ", " + found());
      Point p{n[0], n[1]};
      if (cmd == "tap")
        h.tap(p);
      else if (cmd == "press")
        h.press(p);
      else if (cmd == "move")
        h.move(p);
      else
        h.release(p);
    } else if (cmd == "touch") {
      // touch down|move|up ID X Y: one finger of the touch screen, by its number.
      static const std::map<std::string, Harness::Finger> phases = {{"down", Harness::Finger::Down},
                                                                    {"move", Harness::Finger::Move},
                                                                    {"up", Harness::Finger::Up}};
      auto phase = w.size() == 5 ? phases.find(w[1]) : phases.end();
      double id = 0, x = 0, y = 0;
      bool placed = phase != phases.end() && toNumber(w[2], id) && id >= 0 && id <= 1e9 &&
                    id == std::floor(id) && toNumber(w[3], x) && toNumber(w[4], y) && isPlace(x) &&
                    isPlace(y);
      if (!placed)
        return fail("touch down|move|up ID X Y (ID a whole number from 0 to 1000000000, X Y" +
                    place + "), " + found());
      h.touch(phase->second, int64_t(id), {x, y});
    } else if (cmd == "drag") {
      bool placed = numbers(5, n) && isPlace(n[0]) && isPlace(n[1]) && isPlace(n[2]) &&
                    isPlace(n[3]) && isTime(n[4]);
      if (!placed) return fail("drag X1 Y1 X2 Y2" + place + " " + seconds + ", " + found());
      h.drag({n[0], n[1]}, {n[2], n[3]}, n[4]);
    } else if (cmd == "pointer") {
      // Pointer input in stage pixels, as a recording has it.
      bool point = w.size() == 4 && (w[1] == "down" || w[1] == "move" || w[1] == "up");
      bool wheel = w.size() == 6 && w[1] == "wheel";
      bool cancel = w.size() == 2 && w[1] == "cancel";
      n.assign(w.size() - 2, 0);
      for (size_t k = 2; k < w.size() && (point || wheel); ++k)
        if (!toNumber(w[k], n[k - 2]) || !isPlace(n[k - 2])) point = wheel = false;
      if (!point && !wheel && !cancel)
        return fail("pointer down|move|up X Y, pointer wheel X Y DX DY" + place +
                    " or pointer cancel, " + found());
      Stage& stage = h.stage();
      if (cancel)
        stage.pointerCancel();
      else if (wheel)
        stage.wheel(n[0], n[1], n[2], n[3]);
      else if (w[1] == "down")
        stage.pointerDown(n[0], n[1]);
      else if (w[1] == "move")
        stage.pointerMove(n[0], n[1]);
      else
        stage.pointerUp(n[0], n[1]);
    } else if (cmd == "keydown" || cmd == "keyup") {
      int code = 0;
      bool shift = w.size() == 3 && w[2] == "shift";
      if ((w.size() != 2 && !shift) || !toKey(w[1], code))
        return fail(cmd + " back|escape|left|right|up|down|enter|space|tab|CODE [shift], " +
                    found());
      if (cmd == "keydown")
        h.app().keyDown(code, shift);
      else
        h.stage().keyUp(code, shift);
    } else if (cmd == "wheel") {
      bool turned = numbers(4, n) && isPlace(n[0]) && isPlace(n[1]) &&
                    std::fabs(n[2]) <= MAX_NOTCHES && std::fabs(n[3]) <= MAX_NOTCHES;
      if (!turned) return fail("wheel X Y" + place + " DX DY (within 1000 notches), " + found());
      h.wheel({n[0], n[1]}, n[2], n[3]);
    } else if (cmd == "tapnode") {
      if (w.size() != 2 || w[1].empty()) return fail("tapnode NAME, " + found());
      if (!h.tapNode(w[1])) return fail("a visible node named " + excerpt(w[1]) + ", found none");
    } else if (cmd == "key") {
      std::string name = w.size() == 2 ? w[1] : "";
      bool shift = name == "shift+tab";
      auto it = keyNames().find(shift ? "tab" : name);
      if (name == "back") {
        h.back();
      } else if (it != keyNames().end()) {
        h.key(it->second, shift);
      } else {
        return fail("key back|escape|left|right|up|down|enter|space|tab|shift+tab, " + found());
      }
    } else if (cmd == "pad") {
      // A game controller's button, by the controller's own path.
      auto button = w.size() == 2 ? GamePads::fromName(w[1]) : std::nullopt;
      if (!button) return fail("pad up|down|left|right|a|b|start, " + found());
      h.pad(*button);
    } else if (cmd == "window") {
      // window WxH: the window resized; window fullscreen: full screen on or off.
      int ww = 0, wh = 0;
      bool sized = w.size() == 2 && readPlainSize(w[1], ww, wh) && ww >= App::MIN_WIDTH &&
                   wh >= App::MIN_HEIGHT && ww <= App::MAX_SIDE && wh <= App::MAX_SIDE;
      if (sized)
        h.app().resizeWindow(ww, wh);
      else if (w.size() == 2 && w[1] == "fullscreen")
        h.app().toggleFullscreen();
      else
        return fail("window WxH (" + std::to_string(App::MIN_WIDTH) + "x" +
                    std::to_string(App::MIN_HEIGHT) + " to " + std::to_string(App::MAX_SIDE) + "x" +
                    std::to_string(App::MAX_SIDE) + ") or window fullscreen, " + found());
    } else if (cmd == "background" || cmd == "foreground") {
      if (w.size() != 1) return fail(cmd + " alone, " + found());
      if (cmd == "background")
        h.background();
      else
        h.foreground();
    } else if (cmd == "screenshot" || cmd == "dumptree") {
      if (w.size() != 2) return fail(cmd + " FILE, " + found());
      bool written = cmd == "screenshot" ? h.writeScreenshot(w[1]) : h.writeTree(w[1]);
      if (!written) return fail("to write " + excerpt(w[1]) + ", could not");
    } else if (cmd == "suspend") {
      // The program stops where it stands, as Ctrl+Z stops it: whoever
      // started it sees it stopped, then lets it go on or ends it there
      // (a kill at a known moment, mid-animation).
      if (w.size() != 1) return fail("suspend alone, " + found());
      std::fflush(nullptr);
#ifdef SIGSTOP
      std::raise(SIGSTOP);
#endif
    } else if (cmd == "quit") {
      if (w.size() != 1) return fail("quit alone, " + found());
      h.app().quit();
      return 0;
    } else if (cmd == "expect") {
      if (w.size() < 3) return fail("expect visible|hidden|absent|text NAME, " + found());
      const std::string& what = w[1];
      const std::string& name = w[2];
      const std::string shownName = excerpt(name), wanted = w.size() > 3 ? excerpt(w[3]) : "";
      Node* node = h.find(name);
      if (what == "visible" || what == "hidden" || what == "absent") {
        if (w.size() != 3) return fail("expect " + what + " NAME, " + found());
        bool shown = node && Harness::isShown(*node);
        if (what == "visible" && !shown)
          return fail(shownName + " visible, found it " + (node ? "hidden" : "absent"));
        if (what == "hidden" && (!node || shown))
          return fail(shownName + " hidden, found it " + (node ? "visible" : "absent"));
        if (what == "absent" && node)
          return fail(shownName + " absent, found it " + (shown ? "visible" : "hidden"));
      } else if (what == "text") {
        if (w.size() != 4) return fail("expect text NAME \"TEXT\", " + found());
        if (!node) return fail(shownName + " with text \"" + wanted + "\", found no such node");
        auto text = node->text();
        if (!text)
          return fail(shownName + " with text \"" + wanted + "\", found a node without text");
        if (*text != w[3])
          return fail(shownName + " with text \"" + wanted + "\", found \"" + excerpt(*text) +
                      "\"");
      } else {
        return fail("expect visible|hidden|absent|text, found '" + excerpt(what) + "'");
      }
    } else if (auto it = commands().find(cmd); it != commands().end()) {
      std::vector<std::string> args(w.begin() + 1, w.end());
      std::string expected;
      if (!it->second(args, expected)) return fail(expected + ", " + found());
    } else {
      return fail("a command, found '" + excerpt(cmd) + "'");
    }
    if (h.app().quitRequested()) return 0;
  }
  return 0;
}
