/*
 * Turns the argument list into a filled Options, or into a one-line error at the first thing it
 * refuses. Parsing runs in two passes: a loop reads the arguments from left to right, then a
 * series of checks refuses options that do not belong together, so the order on the command line
 * does not matter to those. Options with a value go through a table that maps each name to a small
 * setter, which checks the text and stores it. The setters lean on shared readers for whole
 * numbers, sizes, paths and language codes. Only the form and range of a value are judged here; no
 * file is opened.
 */
#include "platform/app/Options.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

#include "platform/app/Harness.h"
#include "platform/app/PlainNumber.h"
#include "platform/files/RegularFile.h"

namespace {

// Takes digits alone, so a sign, a blank or a hexadecimal prefix is refused, while leading zeros
// pass: "007" reads as 7. out is written before the range is checked, so callers pass a scratch
// variable and copy it only on success.
bool readInt(const std::string& s, long long lo, long long hi, long long& out) {
  // Nineteen digits are as many as the largest long long has, 9223372036854775807.
  if (s.empty() || s.size() > 19) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // Nineteen digits can still overflow: 9999999999999999999 makes strtoll return its maximum and
  // set errno to ERANGE. errno has to be cleared first, since a successful call leaves an older
  // value in place.
  errno = 0;
  out = std::strtoll(s.c_str(), nullptr, 10);
  return errno == 0 && out >= lo && out <= hi;
}

// Reads into a and b first, so w and h keep their defaults unless both sides are within bounds.
bool readSize(const std::string& s, int& w, int& h) {
  int a = 0, b = 0;
  if (!readPlainSize(s, a, b) || a < App::MIN_DEVICE_SIDE || b < App::MIN_DEVICE_SIDE ||
      a > App::MAX_SIDE || b > App::MAX_SIDE)
    return false;
  w = a, h = b;
  return true;
}

// A path or a name given on the command line: not empty, not past what the
// system takes as one path.
bool readPath(const std::string& v, std::string& out) {
  // Stored even when refused; parse stops on the false. An empty path must be refused because an
  // empty string in Options means that the option was not given.
  out = v;
  return !v.empty() && v.size() <= Options::MAX_PATH_CHARS;
}

// A language code as a device reports it: "fr", "fr-FR", "fr_FR.UTF-8".
bool readLanguage(const std::string& v, std::string& out) {
  // The length is bounded before the characters are looked at; the longest code taken has 35.
  if (v.empty() || v.size() > 35) return false;
  for (char c : v) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.' || c == '@';
    if (!ok) return false;
  }
  out = v;
  return true;
}

}  // namespace

// The raw string is printed as it stands, line breaks and indentation included. The limits and
// defaults in it are written by hand, so a changed bound in parse or in Options needs the same
// change here, such as 5184000 for Harness::MAX_FRAMES.
std::string Options::usage() {
  return R"(usage: ondrix [OPTION]...
Plays Ondrix, the tile-merging puzzle.

  --size WxH          the emulated device screen in pixels (default 480x800; without
                      it a portrait screen is filled)
  --lang CODE         the device language the game sees, e.g. fr-FR (default: the system's)
  --seed N            seeds the game's random source, so a run can be replayed
  --save-dir DIR      keeps the saved progress in DIR (default: the user's data folder)
  --data-dir DIR      reads the game's files (levels, art, fonts, sounds) from DIR
  --remote-config FILE  takes remote configuration values from FILE (default:
                      remote-config.json in the save folder)
  --headless          no window and no sound; time advances in fixed 1/60 s frames
  --frames N          stops after N frames (at most 5184000, a simulated day)
  --script FILE       runs a QA script of inputs, waits and checks (see README);
                      with --frames, the run stops at whichever ends first
  --screenshot FILE   writes a PNG of the last frame
  --dump-tree FILE    writes the display tree of the last frame as JSON
  --gallery FILE      writes a contact sheet of every art symbol and frame, then stops
  --gallery-ui FILE   writes a sheet of the interface toolkit, then stops
  --tile-contrast FILE  writes the colours of every number and the tile under it,
                      in every skin, as JSON, then stops (--screenshot: the tiles too)
  --scale S           the scale of the sheets and tiles, device pixels per point, 0.25 to 8 (default 1)
  --sandbox N         plays level N's board on a plain screen (R: again, S: shuffle)
  --skins             opens the skin shop by itself, on the saved profile
  --analytics-log FILE  appends each analytics event to FILE (a new or a regular
                      file) as a JSON line
  --ads MODE          the rewarded-video service: none (default) or simulated
  --level N           plays level row N on the game screen, without the tutorial
  --tutorial          plays the guided first game
  --reduce-motion     no shaking, flashing or particles; slides and growths fade
                      (also when the desktop turns its animations off)
  --verbose           says on standard error which renderer draws and why, and
                      when the first frame was shown
  --playtest ROWS     bots play level rows (rows and ranges such as 4,13,20-23, or
                      all) many times and a table of each row's difficulty is printed
  --games N           the playtest's games a row for each bot (default 200)
  --bot NAME          the playtest's bot: random, greedy, lookahead or all (default);
                      with --sandbox, the bot plays the board while you watch
  --report DIR        the playtest also writes a CSV of every game and charts into DIR
  --jobs N            the playtest's worker processes (default: one per core)
  --levels FILE       the playtest plays the level table FILE instead of the game's
  --compare FILE      the playtest also plays the table FILE on the same games and
                      reports the two side by side
  --moves FILE        the playtest writes every move of every game to FILE (CSV)
  --tune ROWS         proposes objectives for ROWS that bring --bot's win rate to
                      --target P1-P2 (% at the first row, % at the last), written as
                      a new level table into --report DIR
  --record FILE       writes the session as a QA script that replays it headless (see README)
  --display-hz HZ     paces the game by a simulated display of HZ refreshes a second
                      (1 to 1000): headless or with --script at once, else in real time
  --display-jitter F  makes each of its refresh periods up to F of itself longer or shorter
                      (0 to 0.5, drawn from --seed)
  --help              shows this help

A window draws with the GPU when there is one; where the accelerated
renderer would run on the CPU (Mesa's llvmpipe, softpipe or swrast, or no
GPU device at all) it draws with SDL's software renderer, which costs less.
ONDRIX_RENDERER=software or ONDRIX_RENDERER=gpu forces one.

Numbers are written in plain decimals (12, 2.25): no exponent, no hexadecimal.
)";
}

// Every entry of args is read as an option, so the program's own name must not be among them. o is
// not reset: options not given keep what the caller passed in, and after a failure those read
// before the bad one stay set.
bool Options::parse(const std::vector<std::string>& args, Options& o, std::string& error) {
  using Setter = std::function<bool(const std::string&)>;
  // Scratch shared by the whole-number setters; each reads it right after readInt fills it, so no
  // value carries over from one option to the next.
  long long n = 0;
  // Built anew on each call, because the setters hold references to this call's o and n. A setter
  // returns false to refuse its value, and the loop below words the error. For --size the result
  // of the assignment serves as both the sizeGiven flag and the answer.
  std::map<std::string, Setter> valued = {
      {"--size",
       [&](const std::string& v) { return o.sizeGiven = readSize(v, o.width, o.height); }},
      {"--lang", [&](const std::string& v) { return readLanguage(v, o.lang); }},
      {"--seed",
       [&](const std::string& v) {
         if (!readInt(v, 0, INT64_MAX, n)) return false;
         o.seed = static_cast<uint64_t>(n);
         return true;
       }},
      {"--save-dir", [&](const std::string& v) { return readPath(v, o.saveDir); }},
      {"--data-dir", [&](const std::string& v) { return readPath(v, o.dataDir); }},
      {"--remote-config", [&](const std::string& v) { return readPath(v, o.remoteConfig); }},
      {"--frames",
       [&](const std::string& v) {
         // The upper bound fits an int, so the cast below loses nothing.
         if (!readInt(v, 0, Harness::MAX_FRAMES, n)) return false;
         o.frames = static_cast<int>(n);
         return true;
       }},
      {"--script", [&](const std::string& v) { return readPath(v, o.script); }},
      {"--screenshot", [&](const std::string& v) { return readPath(v, o.screenshot); }},
      {"--dump-tree", [&](const std::string& v) { return readPath(v, o.dumpTree); }},
      {"--gallery", [&](const std::string& v) { return readPath(v, o.gallery); }},
      {"--gallery-ui", [&](const std::string& v) { return readPath(v, o.galleryUi); }},
      {"--tile-contrast", [&](const std::string& v) { return readPath(v, o.tileContrast); }},
      {"--scale",
       [&](const std::string& v) {
         double s = 0;
         // Written as a negated range, so anything that does not compare as inside it is refused,
         // including the inf that an oversized number reads as.
         if (!readPlainNumber(v, s) || !(s >= 0.25 && s <= 8)) return false;
         o.galleryScale = s;
         return true;
       }},
      {"--level",
       [&](const std::string& v) {
         if (!readInt(v, 0, 100000, n)) return false;
         o.level = static_cast<int>(n);
         return true;
       }},
      {"--sandbox",
       [&](const std::string& v) {
         if (!readInt(v, 0, 100000, n)) return false;
         o.sandbox = static_cast<int>(n);
         return true;
       }},
      {"--playtest",
       [&](const std::string& v) {
         // Only the length is checked here; the row list itself stays text.
         o.playtest = v;
         return !v.empty() && v.size() <= 200;
       }},
      {"--tune",
       [&](const std::string& v) {
         o.tune = v;
         return !v.empty() && v.size() <= 200;
       }},
      {"--target",
       [&](const std::string& v) {
         o.target = v;
         return !v.empty() && v.size() <= 16;
       }},
      {"--levels", [&](const std::string& v) { return readPath(v, o.levels); }},
      {"--compare", [&](const std::string& v) { return readPath(v, o.compare); }},
      {"--moves", [&](const std::string& v) { return readPath(v, o.moves); }},
      {"--games",
       [&](const std::string& v) {
         // At least 1, so a stored count is never 0.
         if (!readInt(v, 1, 100000, n)) return false;
         o.games = static_cast<int>(n);
         return true;
       }},
      {"--bot",
       [&](const std::string& v) {
         o.bot = v;
         return v == "random" || v == "greedy" || v == "lookahead" || v == "all";
       }},
      {"--report", [&](const std::string& v) { return readPath(v, o.report); }},
      {"--jobs",
       [&](const std::string& v) {
         if (!readInt(v, 1, 1024, n)) return false;
         o.jobs = static_cast<int>(n);
         return true;
       }},
      {"--analytics-log", [&](const std::string& v) { return !(o.analyticsLog = v).empty(); }},
      {"--record", [&](const std::string& v) { return readPath(v, o.record); }},
      {"--display-hz",
       [&](const std::string& v) {
         double hz = 0;
         if (!readPlainNumber(v, hz) || !(hz >= 1 && hz <= 1000)) return false;
         o.displayHz = hz;
         return true;
       }},
      {"--display-jitter",
       [&](const std::string& v) {
         // The sign is allowed by readPlainNumber, so "-0.1" has to be turned away by the lower
         // bound.
         return readPlainNumber(v, o.displayJitter) && o.displayJitter >= 0 &&
                o.displayJitter <= 0.5;
       }},
      {"--ads",
       [&](const std::string& v) {
         o.ads = v;
         return v == "none" || v == "simulated";
       }},
  };
  for (size_t k = 0; k < args.size(); ++k) {
    std::string arg = args[k], value;
    bool inlineValue = false;
    // Splits "--name=value" at the first equals sign, so the value may hold more of them:
    // "--script=a=b" gives "a=b". Arguments without the two dashes are left whole.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    if (arg == "--headless" || arg == "--tutorial" || arg == "--skins" || arg == "--verbose" ||
        arg == "--reduce-motion" || arg == "--help" || arg == "-h") {
      // A flag is on by being present; "--headless=0" is refused rather than taken as on or off.
      if (inlineValue) {
        error = excerpt(arg) + " takes no value";
        return false;
      }
      if (arg == "--headless")
        o.headless = true;
      else if (arg == "--tutorial")
        o.tutorial = true;
      else if (arg == "--skins")
        o.skins = true;
      else if (arg == "--verbose")
        o.verbose = true;
      else if (arg == "--reduce-motion")
        o.reduceMotion = true;
      else
        o.help = true;
      // Reading goes on after --help too, so a bad option later in the list still makes parse
      // fail.
      continue;
    }
    auto it = valued.find(arg);
    if (it == valued.end()) {
      error = "unknown option '" + excerpt(arg) + "' (try --help)";
      return false;
    }
    // inlineValue, not an empty value, decides whether to look further: "--lang=" has an empty
    // value, which its setter refuses, and does not swallow the next argument.
    if (!inlineValue) {
      if (k + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: "--script --headless" names a script
      // called "--headless". Advancing k keeps the loop from reading it again as an option.
      value = args[++k];
    }
    // An option given twice runs its setter twice, so the last value stays: "--frames 10 --frames
    // 20" leaves 20.
    if (!it->second(value)) {
      error = "bad value '" + excerpt(value) + "' for " + arg;
      return false;
    }
  }
  if (o.playtest && o.tune) {
    error = "--playtest and --tune go apart";
    return false;
  }
  // From here on the checks compare options with each other, which needs the whole line read. The
  // optionals are tested for presence, not value, so "--sandbox 0" counts as given and may go with
  // --bot.
  bool playtest = o.playtest || o.tune;
  if (!playtest && (o.games || o.jobs || !o.report.empty() || !o.levels.empty() ||
                    !o.moves.empty() || (!o.sandbox && !o.bot.empty()))) {
    // Tests in the same order as the condition above, so the first misplaced option is the one
    // named; with none of the others set, only --bot can be left.
    error = o.games             ? "--games goes with --playtest"
            : o.jobs            ? "--jobs goes with --playtest"
            : !o.report.empty() ? "--report goes with --playtest"
            : !o.levels.empty() ? "--levels goes with --playtest"
            : !o.moves.empty()  ? "--moves goes with --playtest"
                                : "--bot goes with --playtest or --sandbox";
    return false;
  }
  // Narrower than the check above: --tune does not admit --compare.
  if (!o.playtest && !o.compare.empty()) {
    error = "--compare goes with --playtest";
    return false;
  }
  // True when just one of the two is given. An empty --target was refused by its setter, so an
  // empty string here means it was absent.
  if (o.tune.has_value() != !o.target.empty()) {
    error = o.tune ? "--tune needs --target P1-P2 (such as 90-30)" : "--target goes with --tune";
    return false;
  }
  // A recording is a session of the game; the tools have none to replay.
  if (!o.record.empty() &&
      (o.playtest || !o.gallery.empty() || !o.galleryUi.empty() || !o.tileContrast.empty())) {
    // Again in the order of the condition, the last arm standing for the one tool left.
    error = std::string("--record goes with the game, not with ") +
            (o.playtest             ? "--playtest"
             : !o.gallery.empty()   ? "--gallery"
             : !o.galleryUi.empty() ? "--gallery-ui"
                                    : "--tile-contrast");
    return false;
  }
  // "all" passes the --bot setter for the playtest's sake, so it is turned away here. Without
  // --bot the string is empty and passes.
  if (o.sandbox && o.bot == "all") {
    error = "--sandbox plays one bot: random, greedy or lookahead";
    return false;
  }
  // An explicit jitter of 0 passes without a display, as it equals the default.
  if (o.displayJitter > 0 && !o.displayHz) {
    error = "--display-jitter needs --display-hz";
    return false;
  }
  return true;
}
