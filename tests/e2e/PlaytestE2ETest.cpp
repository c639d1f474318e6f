// The whole program's playtest, as a designer runs it: the report is the
// same for the same seed whatever the number of workers, its CSV reads back
// and agrees with the table, its charts are PNGs of the documented size,
// Ctrl+C and SIGTERM stop a run with the rows done so far, a table of
// one's own plays from any file and compares with another game for game,
// the tuner's proposal lands where it says, outputs that can not be
// written are refused, and it needs neither art, fonts nor sounds unless
// charts are asked for.
#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/playtest/PlaytestCharts.h"
#include "game/playtest/PlaytestGame.h"
#include "support/Scratch.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) { return scratchFolder("playtest", name); }

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Outcome {
  int status = -1;
  std::string out, err;
};

// The program with these arguments, its output streams kept in dir.
Outcome run(const std::string& args, const fs::path& dir, const std::string& env = "") {
  std::string cmd = env + " " + std::string(ONDRIX_BINARY) + " " + args + " >" +
                    (dir / "out.txt").string() + " 2>" + (dir / "err.txt").string();
  int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(dir / "out.txt"),
          read(dir / "err.txt")};
}

std::vector<std::vector<std::string>> csvLines(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, ',');) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.push_back("");
    lines.push_back(fields);
  }
  return lines;
}

// The first table's lines for a bot: the words of each.
std::vector<std::vector<std::string>> tableLines(const std::string& out, const std::string& bot) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(out.substr(0, out.find("\nWhy games were lost")));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty() && w[0] == bot) lines.push_back(w);
  }
  return lines;
}

TEST(PlaytestE2E, TheSameSeedGivesTheSameReportWhateverTheWorkers) {
  fs::path a = scratch("same-a"), b = scratch("same-b"), c = scratch("same-c");
  std::string args = "--playtest 0-3 --games 16 --seed 9 --report ";
  Outcome one = run(args + (a / "r").string() + " --jobs 1", a);
  Outcome three = run(args + (b / "r").string() + " --jobs 3", b);
  Outcome other =
      run("--playtest 0-3 --games 16 --seed 10 --jobs 2 --report " + (c / "r").string(), c);
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(three.status, 0) << three.err;
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(one.out, three.out);
  EXPECT_EQ(read(a / "r" / "games.csv"), read(b / "r" / "games.csv"));
  EXPECT_EQ(read(a / "r" / "rows.csv"), read(b / "r" / "rows.csv"));
  EXPECT_NE(read(a / "r" / "games.csv"), read(c / "r" / "games.csv"));
  std::string table = (fs::path(ONDRIX_SOURCE_DATA_DIR) / "levels.tsv").string();
  EXPECT_NE(
      one.out.find("Playtest of rows 0-3 of " + table + ", 16 games a row for each bot, seed 9"),
      std::string::npos)
      << one.out;
  EXPECT_EQ(tableLines(one.out, "greedy").size(), 4u);
  EXPECT_NE(one.err.find("on 1 worker processes"), std::string::npos) << one.err;
}

TEST(PlaytestE2E, TheCsvReadsBackAndAgreesWithTheTable) {
  fs::path dir = scratch("csv");
  Outcome r =
      run("--playtest 2-4 --games 30 --seed 4 --jobs 2 --report " + (dir / "r").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  auto games = csvLines(read(dir / "r" / "games.csv"));
  ASSERT_EQ(games.size(), 1u + 3 * 3 * 30);
  EXPECT_EQ(games[0], (std::vector<std::string>{"bot", "row", "game", "seed", "difficulty",
                                                "objective", "score", "won", "end", "moves",
                                                "explosions", "shuffles", "board"}));
  std::map<std::pair<std::string, int>, int> wins, count;
  for (size_t k = 1; k < games.size(); ++k) {
    const auto& g = games[k];
    ASSERT_EQ(g.size(), 13u) << k;
    int row = std::stoi(g[1]), game = std::stoi(g[2]), score = std::stoi(g[6]);
    // Game k of row r is seeded from the run's seed, r and k.
    EXPECT_EQ(std::stoull(g[3]), PlaytestGame::seedOf(4, row, game)) << k;
    EXPECT_EQ(g[4], row == 2 ? "0" : row == 3 ? "2" : "4") << "the table's DIFFICULTY";
    bool won = g[7] == "1";
    EXPECT_EQ(won, score >= std::stoi(g[5])) << k;
    EXPECT_EQ(won, g[8] == "won") << k;
    EXPECT_TRUE(g[8] == "won" || g[8] == "full" || g[8] == "stuck") << g[8];
    EXPECT_GT(std::stoi(g[9]), 0);
    // The final board: as many rows as the level has, '#' for holes.
    EXPECT_NE(g[12].find('/'), std::string::npos) << g[12];
    wins[{g[0], row}] += won;
    ++count[{g[0], row}];
  }
  auto rows = csvLines(read(dir / "r" / "rows.csv"));
  ASSERT_EQ(rows.size(), 1u + 3 * 3);
  for (size_t k = 1; k < rows.size(); ++k) {
    const auto& s = rows[k];
    std::pair key{s[0], std::stoi(s[1])};
    EXPECT_EQ(std::stoi(s[4]), count[key]);
    EXPECT_EQ(std::stoi(s[5]), wins[key]) << s[0] << " row " << s[1];
  }
  // The table's win rates are the CSV's.
  for (const std::string bot : {"random", "greedy", "lookahead"}) {
    auto lines = tableLines(r.out, bot);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (const auto& w : lines) {
      int row = std::stoi(w[1]);
      char expected[16];
      std::snprintf(expected, sizeof expected, "%.1f", 100.0 * wins[{bot, row}] / 30);
      EXPECT_EQ(w[4], expected) << bot << " row " << row;
    }
  }
}

// A PNG of the documented size, or why not.
::testing::AssertionResult isChart(const fs::path& file) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
  int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  bool ok = cairo_surface_status(png) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(png);
  if (!ok) return ::testing::AssertionFailure() << file << " is no PNG";
  if (w != PlaytestCharts::WIDTH || h != PlaytestCharts::HEIGHT)
    return ::testing::AssertionFailure() << file << " is " << w << " x " << h;
  return ::testing::AssertionSuccess();
}

TEST(PlaytestE2E, TheChartsArePngsOfTheDocumentedSize) {
  fs::path dir = scratch("charts");
  Outcome r = run("--playtest 0-6 --games 20 --jobs 2 --report " + (dir / "r").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"win-rate.png", "scores.png", "difficulty.png"}) {
    std::string file = (dir / "r" / name).string();
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << name;
    EXPECT_EQ(cairo_image_surface_get_width(png), PlaytestCharts::WIDTH) << name;
    EXPECT_EQ(cairo_image_surface_get_height(png), PlaytestCharts::HEIGHT) << name;
    // Each bot's colour is drawn (its legend at least).
    cairo_surface_flush(png);
    auto* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    for (const char* bot : {"random", "greedy", "lookahead"}) {
      unsigned want = PlaytestCharts::botColor(bot);
      bool found = false;
      for (int y = 0; y < PlaytestCharts::HEIGHT && !found; ++y)
        for (int x = 0; x < PlaytestCharts::WIDTH && !found; ++x) {
          uint32_t p = reinterpret_cast<uint32_t*>(data + y * stride)[x];
          found = (p & 0xFFFFFF) == want && (p >> 24) == 0xFF;
        }
      EXPECT_TRUE(found) << bot << " in " << name;
    }
    cairo_surface_destroy(png);
  }
}

// A game of the CSV, given to the sandbox by its row, seed and bot, is the
// same game on screen: it ends with the CSV's score and final board.
TEST(PlaytestE2E, AGameOfTheCsvPlaysAgainInTheSandbox) {
  fs::path dir = scratch("sandbox");
  Outcome r = run("--playtest 0 --games 1 --bot greedy --report " + (dir / "r").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  auto games = csvLines(read(dir / "r" / "games.csv"));
  ASSERT_EQ(games.size(), 2u);
  const auto& game = games[1];  // bot,row,game,seed,difficulty,objective,score,won,end,…,board
  std::string tree = (dir / "tree.json").string();
  Outcome shown = run("--headless --sandbox 0 --seed " + game[3] +
                          " --bot greedy --frames 3600 --dump-tree " + tree,
                      dir);
  ASSERT_EQ(shown.status, 0) << shown.err;
  std::map<std::string, std::string> cells;
  std::string score;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
    std::string name = n.value("name", "");
    if (name == "txtSandboxScore") score = n.value("text", "");
    if (n.value("type", "") == "Tile" && name.rfind("dup", 0) != 0)
      cells[name] = n.value("text", "");
    for (const auto& c : n.value("children", nlohmann::json::array())) walk(c);
  };
  walk(nlohmann::json::parse(read(tree)));
  std::string picture;
  for (int j = 0; j < 4; ++j) {
    if (j) picture += '/';
    for (int i = 0; i < 4; ++i) {
      std::string v = cells[std::to_string(i) + "_" + std::to_string(j)];
      picture += v == "0" ? "." : v == "10" ? "*" : v;
    }
  }
  EXPECT_EQ(picture, game[12]);
  EXPECT_EQ(score, game[6] + " / 40  " + (game[8] == "won" ? "won" : "full"));
}

// Bad rows, bots and counts are refused with one line, before anything runs.
TEST(PlaytestE2E, BadArgumentsAreRefused) {
  fs::path dir = scratch("bad");
  struct Case {
    const char* args;
    const char* error;
  };
  for (auto c : {Case{"--playtest 31", "no row 31 in the level table (rows 0 to 30)"},
                 Case{"--playtest 5-2",
                      "bad rows '5-2' (rows and ranges joined by commas, such as 4,13,23 or "
                      "0-3,7, or all)"},
                 Case{"--playtest 2,40", "no row 40 in the level table (rows 0 to 30)"},
                 Case{"--tune 0-3 --target 90-30", "--tune tunes for one bot"},
                 Case{"--tune 0-3 --bot greedy --target 90", "--tune needs --target P1-P2"},
                 Case{"--tune 0-3 --bot greedy --target 190-30", "--tune needs --target P1-P2"},
                 Case{"--tune 0-3 --bot greedy --target 90-30", "--tune needs --report DIR"},
                 Case{"--tune 0-3 --bot greedy", "--tune needs --target P1-P2"},
                 Case{"--compare x.tsv", "--compare goes with --playtest"},
                 Case{"--playtest x", "bad rows 'x'"},
                 Case{"--playtest all --bot clever", "bad value 'clever' for --bot"},
                 Case{"--playtest all --games 0", "bad value '0' for --games"},
                 Case{"--games 10", "--games goes with --playtest"},
                 Case{"--bot greedy", "--bot goes with --playtest or --sandbox"}}) {
    Outcome r = run(c.args, dir);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
}

// The playtest reads the level table and nothing else of the game's files:
// a data folder holding only the table plays every row. Charts need the
// game's fonts: without them the run says which file is missing, after
// writing the table and the CSV.
TEST(PlaytestE2E, PlaysWithoutArtFontsOrSounds) {
  fs::path dir = scratch("bare");
  fs::create_directories(dir / "data");
  fs::copy_file(fs::path(ONDRIX_SOURCE_DATA_DIR) / "levels.tsv", dir / "data" / "levels.tsv");
  std::string data = " --data-dir " + (dir / "data").string();
  Outcome r = run("--playtest all --games 5 --jobs 2" + data, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(tableLines(r.out, "lookahead").size(), 31u);
  Outcome charts = run("--playtest 0 --games 5 --report " + (dir / "r").string() + data, dir);
  EXPECT_EQ(charts.status, 3);
  EXPECT_NE(charts.err.find("the game's font file is missing"), std::string::npos) << charts.err;
  EXPECT_TRUE(fs::exists(dir / "r" / "games.csv"));
  EXPECT_FALSE(fs::exists(dir / "r" / "win-rate.png"));
}

// A run on a terminal, its error stream read as it comes.
struct Terminal {
  pid_t pid = -1;
  int master = -1;
  std::string err;

  explicit Terminal(const std::vector<std::string>& args, const std::string& out) {
    pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
      int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      std::vector<char*> argv{const_cast<char*>(ONDRIX_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ONDRIX_BINARY, argv.data());
      _exit(127);
    }
  }
  // Reads until the program ends or until done says enough.
  bool readUntil(const std::function<bool(const std::string&)>& done) {
    for (;;) {
      if (done(err)) return true;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 200) <= 0) {
        if (waitpid(pid, nullptr, WNOHANG | WNOWAIT) == pid) return false;
        continue;
      }
      char buf[512];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n <= 0) return done(err);
      err.append(buf, n);
    }
  }
  int finish() {
    readUntil([](const std::string&) { return false; });
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    return status;
  }
};

// The games the progress bar last counted.
long long gamesShown(const std::string& err) {
  size_t bar = err.rfind("] ");
  if (bar == std::string::npos) return 0;
  size_t slash = err.find('/', bar);
  if (slash == std::string::npos) return 0;
  size_t start = err.rfind(' ', slash);
  return std::atoll(err.substr(start + 1, slash - start - 1).c_str());
}

// On a terminal a run of more than a second shows its progress on the
// error stream. Ctrl+C or SIGTERM (sent to the whole group, as a terminal
// and timeout send them) stops it cleanly: the rows done are reported, in
// the table and in the CSV alike. The run is long by its size (nearly a
// million games), and the signal goes once the bar has counted a whole
// row: whatever the machine's speed, it comes while the run goes on.
TEST(PlaytestE2E, CtrlCAndSigtermKeepTheRowsDone) {
  struct Case {
    int signal, status;
    const char* name;
  };
  for (auto c : {Case{SIGINT, 130, "int"}, Case{SIGTERM, 143, "term"}}) {
    SCOPED_TRACE(c.name);
    fs::path dir = scratch(std::string("stop-") + c.name);
    const int games = 30000;
    Terminal run({"--playtest", "all", "--games", std::to_string(games), "--bot", "greedy",
                  "--jobs", "2", "--report", (dir / "r").string()},
                 (dir / "out.txt").string());
    ASSERT_GT(run.pid, 0);
    bool shown = run.readUntil([&](const std::string& err) {
      return err.find("playtest [") != std::string::npos && gamesShown(err) > 2 * games;
    });
    ASSERT_TRUE(shown) << run.err;
    kill(-run.pid, c.signal);
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status)) << run.err;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << run.err;
    std::string table = read(dir / "out.txt");
    auto lines = tableLines(table, "greedy");
    EXPECT_GE(lines.size(), 1u) << table;
    EXPECT_LT(lines.size(), 31u) << table;
    std::string stopped = "stopped: " + std::to_string(lines.size()) + " of 31 rows done";
    EXPECT_NE(table.find(stopped), std::string::npos) << table;
    EXPECT_NE(run.err.find(stopped), std::string::npos) << run.err;
    // The report holds the same rows, every game of each.
    auto rows = csvLines(read(dir / "r" / "rows.csv"));
    ASSERT_EQ(rows.size(), lines.size() + 1);
    for (size_t k = 0; k < lines.size(); ++k) EXPECT_EQ(rows[k + 1][1], lines[k][1]);
    EXPECT_EQ(csvLines(read(dir / "r" / "games.csv")).size(), lines.size() * games + 1);
    EXPECT_TRUE(fs::exists(dir / "r" / "win-rate.png"));
  }
}

// A level table of one's own, in a folder of its own: played and named in
// the heading; its faults refused by line, before any game.
TEST(PlaytestE2E, PlaysATableFromAnyFile) {
  fs::path dir = scratch("levels");
  fs::create_directories(dir / "elsewhere");
  std::string shipped = read(fs::path(ONDRIX_SOURCE_DATA_DIR) / "levels.tsv");
  auto withRow4 = [&](const std::string& difficulty) {
    std::string text = shipped;
    size_t line = text.find("\n4\t");
    // LEVEL CHRONO MOVES MAP BEHIND DIFFICULTY: the sixth field.
    size_t at = line + 1;
    for (int f = 0; f < 5; ++f) at = text.find('\t', at) + 1;
    size_t end = text.find('\t', at);
    return text.replace(at, end - at, difficulty);
  };
  fs::path mine = dir / "elsewhere" / "mine.tsv";
  std::ofstream(mine) << withRow4("10");
  Outcome r = run("--playtest 4 --games 20 --bot greedy --levels " + mine.string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Playtest of row 4 of " + mine.string() + ","), std::string::npos) << r.out;
  auto lines = tableLines(r.out, "greedy");
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(lines[0][2], "10");  // its difficulty
  EXPECT_EQ(lines[0][3], "93");  // 71 at difficulty 4; 6.25 × 12 cells × 1.25 = 93.75
  std::ofstream(mine) << withRow4("x");
  Outcome bad = run("--playtest 4 --games 20 --levels " + mine.string(), dir);
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find(mine.string() + ": line 6 (LEVEL 4): DIFFICULTY is not a number"),
            std::string::npos)
      << bad.err;
  EXPECT_TRUE(bad.out.empty());
  Outcome missing = run("--playtest 4 --levels " + (dir / "none.tsv").string(), dir);
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("none.tsv: the level table does not exist"), std::string::npos)
      << missing.err;
}

// A table compared with itself: the same games, so no row differs at all.
TEST(PlaytestE2E, ATableComparedWithItselfDiffersNowhere) {
  fs::path dir = scratch("compare");
  std::string table = (fs::path(ONDRIX_SOURCE_DATA_DIR) / "levels.tsv").string();
  Outcome r = run("--playtest 3,7-9 --games 40 --jobs 2 --compare " + table + " --report " +
                      (dir / "r").string(),
                  dir);
  ASSERT_EQ(r.status, 0) << r.err;
  auto csv = csvLines(read(dir / "r" / "compare.csv"));
  ASSERT_EQ(csv.size(), 1u + 4 * 3);
  for (size_t k = 1; k < csv.size(); ++k) {
    EXPECT_EQ(csv[k][5], csv[k][6]) << "win rates of row " << csv[k][1];
    EXPECT_EQ(csv[k][7], "0.0000");
    EXPECT_EQ(csv[k][8], "0.0000");
    EXPECT_EQ(csv[k][9], "0.0000");
    EXPECT_EQ(csv[k][10], csv[k][11]) << "score medians of row " << csv[k][1];
  }
  EXPECT_EQ(tableLines(r.out, "lookahead").size(), 4u) << r.out;
  EXPECT_NE(r.out.find("+0.0 [  +0.0,   +0.0]"), std::string::npos) << r.out;
  EXPECT_TRUE(isChart(dir / "r" / "compare.png"));
}

// The tuner's proposal, played again with the same seed and games, lands
// within the tolerance it states of the straight line it was asked for;
// the shipped table is never changed.
TEST(PlaytestE2E, TheTunersProposalLandsOnItsTarget) {
  fs::path dir = scratch("tune");
  fs::path shipped = fs::path(ONDRIX_SOURCE_DATA_DIR) / "levels.tsv";
  std::string before = read(shipped);
  Outcome r = run(
      "--tune 0-3 --bot greedy --games 60 --target 50-10 --jobs 2 --report " + (dir / "r").string(),
      dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read(shipped), before);
  size_t at = r.out.find("lands within ");
  ASSERT_NE(at, std::string::npos) << r.out;
  double tolerance = std::atof(r.out.c_str() + at + 13);
  EXPECT_LT(tolerance, 10) << r.out;
  fs::path proposed = dir / "r" / "proposed-levels.tsv";
  ASSERT_TRUE(fs::exists(proposed));
  EXPECT_NE(read(proposed), before);
  Outcome again =
      run("--playtest 0-3 --bot greedy --games 60 --jobs 3 --levels " + proposed.string(), dir);
  ASSERT_EQ(again.status, 0) << again.err;
  auto lines = tableLines(again.out, "greedy");
  ASSERT_EQ(lines.size(), 4u) << again.out;
  int within = 0;
  for (int k = 0; k < 4; ++k) {
    // The tuner's line for the row: row, difficulties, objectives, rates.
    size_t line = r.out.find("\n  " + std::to_string(k) + "  ");
    ASSERT_NE(line, std::string::npos) << r.out;
    if (r.out.substr(line + 1, r.out.find('\n', line + 1) - line - 1).find("out of reach") !=
        std::string::npos)
      continue;
    double target = 50 - 40.0 * k / 3;
    EXPECT_LE(std::abs(std::atof(lines[k][4].c_str()) - target), tolerance + 0.05)
        << "row " << k << "\n"
        << r.out << again.out;
    ++within;
  }
  EXPECT_GE(within, 3) << r.out;
}

// Outputs that can not be written: standard output full or closed, and a
// report folder that exists but takes no file, which is refused before any
// game. A report folder keeps no file of an earlier run.
TEST(PlaytestE2E, RefusesOutputsItCanNotWrite) {
  fs::path dir = scratch("outputs");
  struct Case {
    const char* args;
    const char* error;
  };
  for (auto c :
       {Case{"--playtest 0 --games 5 >/dev/full",
             "cannot write the table to standard output: No space left on device"},
        Case{"--playtest 0 --games 5 >&-", "cannot write the table: standard output is closed"},
        Case{"--playtest 0 --games 5 --report /proc/self",
             "cannot write into the report folder /proc/self"}}) {
    std::string cmd =
        std::string(ONDRIX_BINARY) + " " + c.args + " 2>" + (dir / "err.txt").string();
    int status = std::system(cmd.c_str());
    std::string err = read(dir / "err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << c.args << ": " << err;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.args << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.args << ": " << err;
  }
  fs::create_directories(dir / "r");
  std::ofstream(dir / "r" / "compare.png") << "an earlier run's chart";
  Outcome r = run("--playtest 0 --games 5 --report " + (dir / "r").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir / "r" / "compare.png"));
  EXPECT_TRUE(fs::exists(dir / "r" / "games.csv"));
}

// Every move of every game, in the order of games.csv, one line a move.
TEST(PlaytestE2E, WritesEveryMoveOfEveryGame) {
  fs::path dir = scratch("moves");
  Outcome r = run("--playtest 0,4 --games 6 --jobs 2 --report " + (dir / "r").string() +
                      " --moves " + (dir / "moves.csv").string(),
                  dir);
  ASSERT_EQ(r.status, 0) << r.err;
  auto games = csvLines(read(dir / "r" / "games.csv"));
  auto moves = csvLines(read(dir / "moves.csv"));
  ASSERT_GT(moves.size(), 1u);
  EXPECT_EQ(moves[0], (std::vector<std::string>{"bot", "row", "game", "move", "from", "to"}));
  size_t line = 1;
  for (size_t k = 1; k < games.size(); ++k) {
    int count = std::stoi(games[k][9]);
    for (int m = 1; m <= count; ++m, ++line) {
      ASSERT_LT(line, moves.size());
      EXPECT_EQ(moves[line][0], games[k][0]);
      EXPECT_EQ(moves[line][1], games[k][1]);
      EXPECT_EQ(moves[line][2], games[k][2]);
      EXPECT_EQ(moves[line][3], std::to_string(m));
    }
  }
  EXPECT_EQ(line, moves.size());
}

}  // namespace
