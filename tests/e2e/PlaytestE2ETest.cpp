// The whole program's playtest, as a designer runs it: the report is the
// same for the same seed whatever the number of workers, its CSV reads back
// and agrees with the table, its charts are PNGs of the documented size,
// Ctrl+C stops a run with the rows done so far, and it needs neither art,
// fonts nor sounds unless charts are asked for.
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

// The table's lines for a bot: the words of each.
std::vector<std::vector<std::string>> tableLines(const std::string& out, const std::string& bot) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(out);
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
  EXPECT_NE(one.out.find("Playtest of rows 0-3, 16 games a row for each bot, seed 9"),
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
  EXPECT_EQ(games[0],
            (std::vector<std::string>{"bot", "row", "game", "seed", "objective", "score", "won",
                                      "end", "moves", "explosions", "shuffles", "board"}));
  std::map<std::pair<std::string, int>, int> wins, count;
  for (size_t k = 1; k < games.size(); ++k) {
    const auto& g = games[k];
    ASSERT_EQ(g.size(), 12u) << k;
    int row = std::stoi(g[1]), game = std::stoi(g[2]), score = std::stoi(g[5]);
    // Game k of row r is seeded from the run's seed, r and k.
    EXPECT_EQ(std::stoull(g[3]), PlaytestGame::seedOf(4, row, game)) << k;
    bool won = g[6] == "1";
    EXPECT_EQ(won, score >= std::stoi(g[4])) << k;
    EXPECT_EQ(won, g[7] == "won") << k;
    EXPECT_TRUE(g[7] == "won" || g[7] == "full" || g[7] == "stuck") << g[7];
    EXPECT_GT(std::stoi(g[8]), 0);
    // The final board: as many rows as the level has, '#' for holes.
    EXPECT_NE(g[11].find('/'), std::string::npos) << g[11];
    wins[{g[0], row}] += won;
    ++count[{g[0], row}];
  }
  auto rows = csvLines(read(dir / "r" / "rows.csv"));
  ASSERT_EQ(rows.size(), 1u + 3 * 3);
  for (size_t k = 1; k < rows.size(); ++k) {
    const auto& s = rows[k];
    std::pair key{s[0], std::stoi(s[1])};
    EXPECT_EQ(std::stoi(s[3]), count[key]);
    EXPECT_EQ(std::stoi(s[4]), wins[key]) << s[0] << " row " << s[1];
  }
  // The table's win rates are the CSV's.
  for (const std::string bot : {"random", "greedy", "lookahead"}) {
    auto lines = tableLines(r.out, bot);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (const auto& w : lines) {
      int row = std::stoi(w[1]);
      char expected[16];
      std::snprintf(expected, sizeof expected, "%.1f", 100.0 * wins[{bot, row}] / 30);
      EXPECT_EQ(w[3], expected) << bot << " row " << row;
    }
  }
}

TEST(PlaytestE2E, TheChartsArePngsOfTheDocumentedSize) {
  fs::path dir = scratch("charts");
  Outcome r = run("--playtest 0-6 --games 20 --jobs 2 --report " + (dir / "r").string(), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"win-rate.png", "scores.png"}) {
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
  const auto& game = games[1];  // bot,row,game,seed,objective,score,won,end,…,board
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
  EXPECT_EQ(picture, game[11]);
  EXPECT_EQ(score, game[5] + " / 40  " + (game[7] == "won" ? "won" : "full"));
}

// Bad rows, bots and counts are refused with one line, before anything runs.
TEST(PlaytestE2E, BadArgumentsAreRefused) {
  fs::path dir = scratch("bad");
  struct Case {
    const char* args;
    const char* error;
  };
  for (auto c : {Case{"--playtest 31", "no row 31 in the level table (rows 0 to 30)"},
                 Case{"--playtest 5-2", "bad rows '5-2' (a row, a range such as 0-30, or all)"},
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

// On a terminal a run of more than a second shows its progress on the
// error stream; Ctrl+C stops it cleanly, and the rows done are reported.
TEST(PlaytestE2E, ShowsItsProgressAndStopsOnCtrlC) {
  fs::path dir = scratch("interrupt");
  std::string out = (dir / "out.txt").string();
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    execl(ONDRIX_BINARY, ONDRIX_BINARY, "--playtest", "all", "--games", "4000", "--bot", "greedy",
          "--jobs", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The bar, until it counts three rows' games.
  std::string err;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  long long done = 0;
  while (done < 3 * 4000 && std::chrono::steady_clock::now() < deadline) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    err.append(buf, n);
    size_t bar = err.rfind("] ");
    size_t slash = err.find('/', bar);
    if (bar != std::string::npos && slash != std::string::npos) {
      size_t start = err.rfind(' ', slash);
      done = std::atoll(err.substr(start + 1, slash - start - 1).c_str());
    }
  }
  EXPECT_NE(err.find("playtest ["), std::string::npos) << err;
  kill(pid, SIGINT);
  int status = 0;
  // The rest of the error stream, until the program ends.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      char buf[512];
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        err.append(buf, n);
        continue;
      }
    }
    if (waitpid(pid, &status, WNOHANG) == pid) break;
  }
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  std::string table = read(out);
  auto lines = tableLines(table, "greedy");
  EXPECT_GE(lines.size(), 1u) << table;
  EXPECT_LT(lines.size(), 31u) << table;
  std::string stopped = "stopped: " + std::to_string(lines.size()) + " of 31 rows done";
  EXPECT_NE(table.find(stopped), std::string::npos) << table;
  EXPECT_NE(err.find(stopped), std::string::npos) << err;
}

}  // namespace
