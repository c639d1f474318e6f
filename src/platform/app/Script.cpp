#include "platform/app/Script.h"

#include <cmath>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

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

bool toNumber(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

// "2026-03-07T10:00:00Z" (UTC) as milliseconds since 1970.
bool toMoment(const std::string& s, int64_t& ms) {
  std::tm t{};
  char z = 0;
  int n = std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.tm_year, &t.tm_mon, &t.tm_mday,
                      &t.tm_hour, &t.tm_min, &t.tm_sec, &z);
  if (n != 7 || z != 'Z' || s.size() != 20) return false;
  if (t.tm_mon < 1 || t.tm_mon > 12 || t.tm_mday < 1 || t.tm_mday > 31 || t.tm_hour > 23 ||
      t.tm_min > 59 || t.tm_sec > 59)
    return false;
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  ms = static_cast<int64_t>(timegm(&t)) * 1000;
  return true;
}

}  // namespace

int Script::run(Harness& h, const std::string& path, std::string& failure) {
  std::ifstream in(path);
  if (!in) {
    failure = path + ":0: a readable script, found none";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  return runText(h, text.str(), path, failure);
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
    failure = label + ":" + std::to_string(lineNo) + ": " + what;
    return 1;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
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
    std::vector<double> n;

    if (cmd == "wait") {
      if (!numbers(1, n) || n[0] < 0) return fail("wait SECONDS, found '" + line + "'");
      h.wait(n[0]);
    } else if (cmd == "clock") {
      // Moves the calendar time the game sees; the frame clock stays where it is.
      double seconds = 0;
      int64_t moment = 0;
      bool relative = w.size() == 2 && !w[1].empty() && (w[1][0] == '+' || w[1][0] == '-');
      if (relative && toNumber(w[1], seconds) && std::isfinite(seconds))
        WallClock::advance(std::llround(seconds * 1000));
      else if (w.size() == 2 && toMoment(w[1], moment))
        WallClock::set(moment);
      else
        return fail("clock +SECONDS or clock YYYY-MM-DDTHH:MM:SSZ, found '" + line + "'");
    } else if (cmd == "frames") {
      if (!numbers(1, n) || n[0] < 0) return fail("frames N, found '" + line + "'");
      h.frames(static_cast<int>(n[0]));
    } else if (cmd == "tap" || cmd == "press" || cmd == "move" || cmd == "release") {
      if (!numbers(2, n)) return fail(cmd + " X Y, found '" + line + "'");
      Point p{n[0], n[1]};
      if (cmd == "tap")
        h.tap(p);
      else if (cmd == "press")
        h.press(p);
      else if (cmd == "move")
        h.move(p);
      else
        h.release(p);
    } else if (cmd == "drag") {
      if (!numbers(5, n) || n[4] < 0) return fail("drag X1 Y1 X2 Y2 SECONDS, found '" + line + "'");
      h.drag({n[0], n[1]}, {n[2], n[3]}, n[4]);
    } else if (cmd == "wheel") {
      if (!numbers(4, n)) return fail("wheel X Y DX DY, found '" + line + "'");
      h.wheel({n[0], n[1]}, n[2], n[3]);
    } else if (cmd == "tapnode") {
      if (w.size() != 2) return fail("tapnode NAME, found '" + line + "'");
      if (!h.tapNode(w[1])) return fail("a visible node named " + w[1] + ", found none");
    } else if (cmd == "key") {
      if (w.size() != 2 || w[1] != "back") return fail("key back, found '" + line + "'");
      h.back();
    } else if (cmd == "background" || cmd == "foreground") {
      if (w.size() != 1) return fail(cmd + " alone, found '" + line + "'");
      if (cmd == "background")
        h.background();
      else
        h.foreground();
    } else if (cmd == "screenshot" || cmd == "dumptree") {
      if (w.size() != 2) return fail(cmd + " FILE, found '" + line + "'");
      bool written = cmd == "screenshot" ? h.writeScreenshot(w[1]) : h.writeTree(w[1]);
      if (!written) return fail("to write " + w[1] + ", could not");
    } else if (cmd == "quit") {
      if (w.size() != 1) return fail("quit alone, found '" + line + "'");
      h.app().quit();
      return 0;
    } else if (cmd == "expect") {
      if (w.size() < 3) return fail("expect visible|hidden|absent|text NAME, found '" + line + "'");
      const std::string& what = w[1];
      const std::string& name = w[2];
      Node* node = h.find(name);
      if (what == "visible" || what == "hidden" || what == "absent") {
        if (w.size() != 3) return fail("expect " + what + " NAME, found '" + line + "'");
        bool shown = node && Harness::isShown(*node);
        if (what == "visible" && !shown)
          return fail(name + " visible, found it " + (node ? "hidden" : "absent"));
        if (what == "hidden" && (!node || shown))
          return fail(name + " hidden, found it " + (node ? "visible" : "absent"));
        if (what == "absent" && node)
          return fail(name + " absent, found it " + (shown ? "visible" : "hidden"));
      } else if (what == "text") {
        if (w.size() != 4) return fail("expect text NAME \"TEXT\", found '" + line + "'");
        if (!node) return fail(name + " with text \"" + w[3] + "\", found no such node");
        auto text = node->text();
        if (!text) return fail(name + " with text \"" + w[3] + "\", found a node without text");
        if (*text != w[3])
          return fail(name + " with text \"" + w[3] + "\", found \"" + *text + "\"");
      } else {
        return fail("expect visible|hidden|absent|text, found '" + what + "'");
      }
    } else if (auto it = commands().find(cmd); it != commands().end()) {
      std::vector<std::string> args(w.begin() + 1, w.end());
      std::string expected;
      if (!it->second(args, expected)) return fail(expected + ", found '" + line + "'");
    } else {
      return fail("a command, found '" + cmd + "'");
    }
    if (h.app().quitRequested()) return 0;
  }
  return 0;
}
