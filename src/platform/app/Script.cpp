#include "platform/app/Script.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "platform/app/PlainNumber.h"
#include "platform/files/RegularFile.h"
#include "platform/time/Calendar.h"
#include "platform/time/WallClock.h"

namespace {

// Splits a line into words; a double-quoted word may hold spaces, \" \\ and
// \n (a line break, as in a two-line text).
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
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

// "2026-03-07T10:00:00Z" (UTC) as milliseconds since 1970: exactly that
// shape, plain digits, a date that exists (years 0001 to 9999).
bool toMoment(const std::string& s, int64_t& ms) {
  static const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  if (s.size() != shape.size()) return false;
  for (size_t k = 0; k < s.size(); ++k) {
    bool digit = s[k] >= '0' && s[k] <= '9';
    if (shape[k] == 'd' ? !digit : s[k] != shape[k]) return false;
  }
  auto field = [&](size_t at, size_t n) { return std::stoi(s.substr(at, n)); };
  CalendarDate d;
  d.year = field(0, 4);
  d.month = field(5, 2);
  d.day = field(8, 2);
  d.hour = field(11, 2);
  d.minute = field(14, 2);
  d.second = field(17, 2);
  return Calendar::momentOf(d, ms);
}

}  // namespace

int Script::run(Harness& h, const std::string& path, std::string& failure) {
  std::string text, error;
  if (!RegularFile::read(path, MAX_BYTES, text, error)) {
    failure = excerpt(path, PATH_EXCERPT) + ":0: a readable script, found that it " + error;
    return 1;
  }
  return runText(h, text, path, failure);
}

namespace {
std::map<std::string, Script::Command>& commands() {
  static std::map<std::string, Script::Command> added;
  return added;
}
}  // namespace

void Script::addCommand(const std::string& name, Command command) {
  commands()[name] = std::move(command);
}

void Script::clearCommands() { commands().clear(); }

int Script::runText(Harness& h, const std::string& text, const std::string& label,
                    std::string& failure) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    failure = excerpt(label, PATH_EXCERPT) + ":" + std::to_string(lineNo) + ": " + what;
    return 1;
  };
  // The offending line, quoted short enough for one line of a terminal.
  auto found = [&] { return "found '" + excerpt(line) + "'"; };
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
    } else if (cmd == "wheel") {
      bool turned = numbers(4, n) && isPlace(n[0]) && isPlace(n[1]) &&
                    std::fabs(n[2]) <= MAX_NOTCHES && std::fabs(n[3]) <= MAX_NOTCHES;
      if (!turned) return fail("wheel X Y" + place + " DX DY (within 1000 notches), " + found());
      h.wheel({n[0], n[1]}, n[2], n[3]);
    } else if (cmd == "tapnode") {
      if (w.size() != 2 || w[1].empty()) return fail("tapnode NAME, " + found());
      if (!h.tapNode(w[1])) return fail("a visible node named " + excerpt(w[1]) + ", found none");
    } else if (cmd == "key") {
      static const std::map<std::string, int> keys = {
          {"left", KEY_LEFT},   {"right", KEY_RIGHT}, {"up", KEY_UP},   {"down", KEY_DOWN},
          {"enter", KEY_ENTER}, {"space", KEY_SPACE}, {"tab", KEY_TAB}, {"shift+tab", KEY_TAB}};
      auto it = w.size() == 2 ? keys.find(w[1]) : keys.end();
      if (w.size() == 2 && w[1] == "back") {
        h.back();
      } else if (it != keys.end()) {
        h.key(it->second, w[1].rfind("shift+", 0) == 0);
      } else {
        return fail("key back|left|right|up|down|enter|space|tab|shift+tab, " + found());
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
                   wh >= App::MIN_HEIGHT && ww <= 8192 && wh <= 8192;
      if (sized)
        h.app().resizeWindow(ww, wh);
      else if (w.size() == 2 && w[1] == "fullscreen")
        h.app().toggleFullscreen();
      else
        return fail("window WxH (240x400 to 8192x8192) or window fullscreen, " + found());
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
