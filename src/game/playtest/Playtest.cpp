/*
 * Takes a playtest from its settings to an exit status: the level tables are read, rows and bots
 * become a PlaytestPlan, a PlaytestPool plays it, and the recorded games become a printed table,
 * CSV files, charts and a list of moves. Settings, tables and output places are checked before the
 * first game, so a bad request ends before any play. When two tables are compared, the second
 * one's levels follow the first one's in the same plan, and a row finds its twin by that offset.
 * Tuning branches off before the report: it plays one pool for each pass the tuner asks for, then
 * writes a proposed table. The helpers hand back a message through an error string, which run
 * prints as one line beside the status it returns.
 */
#include "game/playtest/Playtest.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

#include "game/Registry.h"
#include "game/meta/MissionVO.h"
#include "game/playtest/Bot.h"
#include "game/playtest/DifficultyRank.h"
#include "game/playtest/ObjectiveTuner.h"
#include "game/playtest/PlaytestCharts.h"
#include "game/playtest/PlaytestPool.h"
#include "game/playtest/PlaytestReport.h"
#include "game/playtest/TableComparison.h"
#include "mavik/utils/MvkCSV.h"
#include "platform/DataDir.h"
#include "platform/files/RegularFile.h"

namespace Playtest {

namespace {

namespace fs = std::filesystem;

// Every file a report folder may hold from a run: all of them go before a
// new run writes its own, so no chart of an earlier run stays beside it.
constexpr const char* REPORT_FILES[] = {"games.csv",   "rows.csv",           "win-rate.png",
                                        "scores.png",  "difficulty.png",     "compare.csv",
                                        "compare.png", "proposed-levels.tsv"};

// A level table read and checked by the game's own reader.
struct Table {
  // The text stays beside the parsed levels because a tuning builds its proposed table from it.
  std::string name, text;
  // Indexed by row number: run takes levels[r] as row r and size() - 1 as the last row.
  std::vector<PlaytestLevel> levels;
};

// An empty name reads the game's own table, any other a file of at most MAX_TABLE_BYTES. Whatever
// the reader or the checks throw ends here as a message and false, so run can answer with status 3
// instead of an exception.
bool readTable(const std::string& file, Table& table, std::string& error) {
  try {
    if (file.empty()) {
      table.name = DataDir::path("levels.tsv");
      table.text = Registry::readLevelTable();
    } else {
      table.name = file;
      std::string why;
      if (!RegularFile::read(file, MissionVO::MAX_TABLE_BYTES, table.text, why)) {
        error = excerpt(file, PATH_EXCERPT) + ": the level table " + why;
        return false;
      }
    }
    MvkCSV csv(table.text, "\t");
    // The check comes before the levels are built, and it can refuse a table only by throwing,
    // since nothing is read back from the call.
    MissionVO::validateTable(csv, excerpt(table.name, PATH_EXCERPT));
    table.levels = PlaytestGame::levels(csv);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// Short wording for the headings: rows 0, 1, 2, 3 give "rows 0-3", rows 4, 13, 23 give "rows
// 4,13,23". The list must hold at least one level, because front() and back() are read without a
// test.
std::string describeRows(const std::vector<PlaytestLevel>& levels) {
  bool consecutive = true;
  for (size_t k = 1; k < levels.size(); ++k)
    consecutive = consecutive && levels[k].row == levels[k - 1].row + 1;
  // Tested before the range, since a lone row also counts as consecutive and would read "rows
  // 4-4".
  if (levels.size() == 1) return "row " + std::to_string(levels[0].row);
  if (consecutive)
    return "rows " + std::to_string(levels.front().row) + "-" + std::to_string(levels.back().row);
  std::string list;
  for (const PlaytestLevel& l : levels) list += (list.empty() ? "" : ",") + std::to_string(l.row);
  return "rows " + list;
}

// A folder the report can be written into: made when missing, and tried
// with a file of its own (permissions alone do not tell, for root).
bool reportFolderUsable(const std::string& dir, std::string& error) {
  // With an error code these calls report instead of throwing. The code itself is not looked at:
  // what counts is whether a folder stands there afterwards, made now or earlier.
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    error = "cannot make the report folder " + excerpt(dir, PATH_EXCERPT);
    return false;
  }
  std::string probe = (fs::path(dir) / ".ondrix-playtest-probe").string();
  int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write into the report folder " + excerpt(dir, PATH_EXCERPT) + ": " +
            std::strerror(errno);
    return false;
  }
  close(fd);
  // The probe goes at once, so a run that fails later leaves nothing of it in the folder.
  unlink(probe.c_str());
  return true;
}

// An error from writable is kept as it is; a failure of the stream gives the general message.
// Callers put the path in front of either.
bool writeText(const std::string& path, const std::string& text, std::string& error) {
  if (!RegularFile::writable(path, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes what is still buffered, so it has to come before the test. A stream keeps its
  // failed state, and that one test covers opening, writing and closing.
  out.close();
  if (!out) error = "can not be written";
  return static_cast<bool>(out);
}

// "P1-P2", each a whole percentage from 0 to 100.
bool parseTarget(const std::string& text, double& from, double& to) {
  // "90-30" splits at the first dash and gives 0.9 and 0.3; the second rate may be above or below
  // the first. A further dash lands in the second part and is refused there as no digit.
  size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  auto percent = [](const std::string& s, double& out) {
    if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos)
      return false;
    // At most three digits get this far, so stoi can not overflow. "101" is converted too and only
    // then refused, so from and to mean something only when the whole parse returns true.
    int v = std::stoi(s);
    out = v / 100.0;
    return v <= 100;
  };
  return percent(text.substr(0, dash), from) && percent(text.substr(dash + 1), to);
}

// One line on the error stream; the status the run ends with.
struct Failure {
  std::FILE* err;
  // Hands the status back so that a caller can report and leave in one statement: return
  // fail(message, 3).
  int operator()(const std::string& message, int status) const {
    std::fprintf(err, "ondrix: %s\n", message.c_str());
    return status;
  }
};

// The run's games of a level and bot, when all were played.
std::optional<RowGames> groupOf(const PlaytestPlan& plan, const PlaytestPool& pool, size_t level,
                                size_t bot) {
  // A level and bot stopped half way give nothing, so a win rate is never worked out from fewer
  // games than the plan has.
  if (!pool.complete(level, bot)) return std::nullopt;
  const PlaytestLevel& l = plan.levels[level];
  RowGames group{plan.bots[bot], l.row, l.difficulty, l.objective, {}};
  // The games of one level and bot lie side by side in the pool: game g is record first + g, and
  // it lands at index g of the group.
  uint64_t first = plan.first(level, bot);
  for (int g = 0; g < plan.games; ++g) group.games.push_back(pool.record(first + g));
  return group;
}

// Every move of the games of the rows done, in game order, until the
// first game whose moves found no room; how many games it holds.
bool writeMoves(const std::string& path, const PlaytestPlan& plan, const PlaytestPool& pool,
                const std::vector<size_t>& levelsDone, uint64_t& written, std::string& error) {
  if (!RegularFile::writable(path, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "bot,row,game,move,from,to\n";
  // Counts whole games, so the caller can compare it with the number it wanted.
  written = 0;
  std::vector<Move> moves;
  // Once false it ends both inner loops, and the levels that remain pass without writing a line.
  bool room = true;
  for (size_t l : levelsDone)
    for (size_t b = 0; b < plan.bots.size() && room; ++b)
      for (int g = 0; g < plan.games && room; ++g) {
        // Asked before the game's first line is written, so a game stands in the output with all
        // its moves or not at all.
        if (!(room = pool.moves(plan.first(l, b) + g, moves))) break;
        std::string prefix =
            plan.bots[b] + "," + std::to_string(plan.levels[l].row) + "," + std::to_string(g) + ",";
        // Games count from 0 and moves from 1: the first move of game 0 on row 4 from cell (2, 3)
        // to (2, 4) reads "greedy,4,0,1,2_3,2_4".
        for (size_t m = 0; m < moves.size(); ++m)
          out << prefix << m + 1 << ',' << moves[m].i << '_' << moves[m].j << ',' << moves[m].toI
              << '_' << moves[m].toJ << '\n';
        ++written;
      }
  out.close();
  if (!out) error = "can not be written";
  return static_cast<bool>(out);
}

}  // namespace

// Rows are first marked in a list of flags and then collected from it. That is what sorts them and
// drops repeats: "7,4-5,4" gives 4, 5, 7.
bool parseRows(const std::string& text, int lastRow, std::vector<int>& rows, std::string& error) {
  rows.clear();
  auto number = [](const std::string& s, int& out) {
    // The limit of six digits keeps stoi within an int.
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
      return false;
    out = std::stoi(s);
    return true;
  };
  std::vector<bool> asked(lastRow + 1, false);
  if (text == "all") asked.assign(lastRow + 1, true);
  // The test is <= so that an empty part at the end is still looked at: "4," leaves start at 2,
  // equal to the size, and the empty part is refused. An empty text fails the same way. For "4"
  // start moves to 2, past the size of 1, and the loop ends.
  for (size_t start = 0; text != "all" && start <= text.size();) {
    size_t comma = std::min(text.find(',', start), text.size());
    std::string part = text.substr(start, comma - start);
    start = comma + 1;
    int first = 0, last = 0;
    size_t dash = part.find('-');
    // A single number is a range of one. The comma expression ends in true because the assignment
    // alone would count as false for row 0.
    bool ok = dash == std::string::npos
                  ? number(part, first) && (last = first, true)
                  : number(part.substr(0, dash), first) && number(part.substr(dash + 1), last);
    if (!ok || first > last) {
      error = "bad rows '" + excerpt(text) +
              "' (rows and ranges joined by commas, such as 4,13,23 or 0-3,7, or all)";
      return false;
    }
    // Must come before the marking, since asked[r] checks no bounds.
    if (last > lastRow) {
      error = "no row " + std::to_string(last) + " in the level table (rows 0 to " +
              std::to_string(lastRow) + ")";
      return false;
    }
    for (int r = first; r <= last; ++r) asked[r] = true;
  }
  for (int r = 0; r <= lastRow; ++r)
    if (asked[r]) rows.push_back(r);
  return true;
}

// The order of steps matters: all checks, then play, then the table on standard output, then the
// files. The error stream carries messages and progress only, so the table can be redirected
// alone.
int run(const Settings& settings, std::FILE* out, std::FILE* err) {
  Failure fail{err};
  // F_GETFD changes nothing and fails on a closed descriptor, so a run with nowhere to print ends
  // before it plays.
  if (fcntl(fileno(out), F_GETFD) < 0)
    return fail("cannot write the table: standard output is closed", 3);
  PlaytestPlan plan;
  plan.games = settings.games;
  plan.seed = settings.seed;
  // Only a report takes "all" as every bot. A tuning reads the wins of the plan's first bot alone,
  // so there "all" is looked up as a bot's name like any other.
  if (settings.bot == "all" && !settings.tune)
    plan.bots = Bot::names();
  else if (Bot::make(settings.bot, 0))
    plan.bots = {settings.bot};
  else if (settings.tune)
    return fail("--tune tunes for one bot: --bot random, greedy or lookahead", 2);
  else
    return fail("no bot named '" + excerpt(settings.bot) + "' (random, greedy, lookahead or all)",
                2);
  if (settings.games < 1 || settings.games > MAX_GAMES)
    return fail("--games takes 1 to " + std::to_string(MAX_GAMES), 2);
  double from = 0, to = 0;
  if (settings.tune && !parseTarget(settings.target, from, to))
    return fail(
        "--tune needs --target P1-P2: the win rate in % at the first row and at the last "
        "(such as 90-30)",
        2);
  if (settings.tune && settings.reportDir.empty())
    return fail("--tune needs --report DIR: the proposed table is written there", 2);
  if (settings.tune && !settings.compare.empty()) return fail("--tune and --compare go apart", 2);
  // A line of moves names bot, row and game but no table, so games of two tables could not be told
  // apart in it.
  if (!settings.compare.empty() && !settings.moves.empty())
    return fail("--moves and --compare go apart", 2);

  Table first, compared;
  std::string error;
  if (!readTable(settings.levels, first, error)) return fail(error, 3);
  if (!settings.compare.empty() && !readTable(settings.compare, compared, error))
    return fail(error, 3);
  // When comparing, only rows that both tables have can be asked for: with 30 and 25 levels the
  // last row is 24.
  int lastRow = static_cast<int>(first.levels.size()) - 1;
  if (!settings.compare.empty())
    lastRow = std::min(lastRow, static_cast<int>(compared.levels.size()) - 1);
  std::vector<int> rows;
  if (!parseRows(settings.rows, lastRow, rows, error)) return fail(error, 2);
  std::vector<PlaytestLevel> asked;
  for (int r : rows) asked.push_back(first.levels[r]);
  // Three rows compared make six levels: 0 to 2 from the first table, 3 to 5 from the second. The
  // twin of level l is therefore count + l further down.
  plan.levels = asked;
  if (!settings.compare.empty())
    for (int r : rows) plan.levels.push_back(compared.levels[r]);
  // A tuning plays every row up to ten times (the bisection and its ends).
  uint64_t games = plan.total() * (settings.tune ? 10 : 1);
  // Tuning multiplies before this test: a plan of 150000 games counts as 1500000 and is refused,
  // though a report of the same size would run.
  if (games > uint64_t(MAX_TOTAL_GAMES))
    return fail("a run plays at most " + std::to_string(MAX_TOTAL_GAMES) + " games; this one " +
                    std::to_string(games),
                2);
  // Folder and moves file are tried before playing, so a long run does not end with results it has
  // no place for.
  if (!settings.reportDir.empty() && !reportFolderUsable(settings.reportDir, error))
    return fail(error, 3);
  if (!settings.moves.empty() && !RegularFile::writable(settings.moves, error))
    return fail("cannot write " + excerpt(settings.moves, PATH_EXCERPT) + ": " + error, 3);

  fs::path dir(settings.reportDir);
  auto report = [&](const std::string& file, const std::string& text) {
    std::string path = (dir / file).string();
    if (writeText(path, text, error)) return true;
    error = "cannot write " + excerpt(path, PATH_EXCERPT) + ": " + error;
    return false;
  };
  // A drawing function returns only success or not, so the message names the path without a
  // reason.
  auto chart = [&](const std::string& file, const std::function<bool(const std::string&)>& draw) {
    std::string path = (dir / file).string();
    if (draw(path)) return true;
    error = "cannot write " + excerpt(path, PATH_EXCERPT);
    return false;
  };
  auto printed = [&](const std::string& text) {
    // Cleared first, so that a value left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    // Flushing here brings out an error such as a full disk while it can still change the exit
    // status.
    if (std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0 && !std::ferror(out))
      return true;
    error = std::string("cannot write the table to standard output: ") +
            (errno ? std::strerror(errno) : "write error");
    return false;
  };
  // Removal errors are ignored, since most runs will not find every name there. It is called only
  // after the table was printed, so a failed print leaves the earlier report in place.
  auto clearReport = [&] {
    std::error_code ec;
    for (const char* file : REPORT_FILES) fs::remove(dir / file, ec);
  };
  std::string ofTable = " of " + excerpt(first.name, PATH_EXCERPT);
  std::string heading = "Playtest of " + describeRows(asked) + ofTable + ", " +
                        std::to_string(plan.games) + " games a row for each bot, seed " +
                        std::to_string(plan.seed);

  if (settings.tune) {
    // Lives outside the callback because each pass has a pool of its own, and tune only passes on
    // that it was stopped, not by which signal.
    int stoppedBy = 0;
    // The tuner's way to play: levels with trial objectives go in, one win rate for each comes out
    // in the same order. False means stopped; a failed pool throws, and the catch below turns that
    // into status 1.
    ObjectiveTuner::Play play = [&](const std::vector<PlaytestLevel>& levels,
                                    std::vector<double>& rates) {
      // The copy keeps the bot, seed and number of games, so passes differ only in their levels.
      PlaytestPlan pass = plan;
      pass.levels = levels;
      PlaytestPool pool(pass, false);
      if (!pool.play(settings.jobs, err, error)) throw std::runtime_error(error);
      // The assignment is meant: any value but 0 is kept for the exit status and ends the tuning.
      if ((stoppedBy = pool.stoppedBy())) return false;
      rates.clear();
      for (size_t l = 0; l < levels.size(); ++l) {
        int wins = 0;
        for (int g = 0; g < pass.games; ++g) wins += pool.record(pass.first(l, 0) + g).won();
        // 150 wins in 200 games give 0.75, the same scale from 0 to 1 as parseTarget's rates.
        rates.push_back(double(wins) / pass.games);
      }
      return true;
    };
    std::vector<TunedRow> tuned;
    try {
      if (!ObjectiveTuner::tune(asked, from, to, play, tuned)) {
        std::fprintf(err, "ondrix: stopped: no table proposed\n");
        return stoppedStatus(stoppedBy);
      }
    } catch (const std::runtime_error& e) {
      return fail(e.what(), 1);
    }
    char line[200];
    std::snprintf(line, sizeof line,
                  "Proposed objectives for the %s bot on %s%s: its win rate from %.0f %% to "
                  "%.0f %%, %d games a row, seed %llu",
                  plan.bots[0].c_str(), describeRows(asked).c_str(), ofTable.c_str(), 100 * from,
                  100 * to, plan.games, static_cast<unsigned long long>(plan.seed));
    // The heading has to be used up here, because the same buffer is filled with the closing
    // sentence next.
    std::string text = ObjectiveTuner::table(tuned, line);
    std::snprintf(line, sizeof line,
                  "\nPlayed again with the same seed and games, every row within reach lands "
                  "within %.1f points of its target.\n",
                  100 * ObjectiveTuner::tolerance(tuned));
    text += line;
    if (!printed(text)) return fail(error, 3);
    clearReport();
    std::string proposed = (dir / "proposed-levels.tsv").string();
    if (!report("proposed-levels.tsv", ObjectiveTuner::withDifficulties(first.text, tuned)))
      return fail(error, 3);
    std::fprintf(err, "ondrix: the proposed table is %s; check it with --compare %s\n",
                 excerpt(proposed, PATH_EXCERPT).c_str(), excerpt(proposed, PATH_EXCERPT).c_str());
    return 0;
  }

  // Moves are kept only when a moves file was asked for.
  PlaytestPool pool(plan, !settings.moves.empty());
  // A stop by a signal is not a failure here: play returns true and stoppedBy tells of it, so the
  // rows done are still reported.
  if (!pool.play(settings.jobs, err, error)) return fail(error, 1);

  // Only whole rows count: every bot's games played (on both tables when
  // comparing), so the rows done are the rows shown.
  size_t bots = plan.bots.size(), count = asked.size();
  std::vector<RowGames> groups;
  std::vector<RowSummary> summaries;
  std::vector<RowComparison> comparisons;
  std::vector<size_t> levelsDone;
  for (size_t l = 0; l < count; ++l) {
    std::vector<RowGames> row, twin;
    for (size_t b = 0; b < bots; ++b) {
      if (auto g = groupOf(plan, pool, l, b)) row.push_back(std::move(*g));
      if (settings.compare.empty()) continue;
      if (auto g = groupOf(plan, pool, count + l, b)) twin.push_back(std::move(*g));
    }
    // One bot with games missing, on either table, drops the whole row. That keeps every shown row
    // at exactly one entry for each bot, which the division for rowsDone relies on.
    if (row.size() < bots || (!settings.compare.empty() && twin.size() < bots)) continue;
    levelsDone.push_back(l);
    if (!settings.compare.empty()) levelsDone.push_back(count + l);
    // The group is moved away last, after the summary and the comparison have read it.
    for (size_t b = 0; b < bots; ++b) {
      summaries.push_back(PlaytestReport::summarize(row[b]));
      if (!settings.compare.empty()) comparisons.push_back(RowComparison::of(row[b], twin[b]));
      groups.push_back(std::move(row[b]));
    }
  }
  // 12 summaries from 3 bots are 4 rows.
  size_t rowsDone = summaries.size() / bots;
  if (pool.stoppedBy())
    heading +=
        " (stopped: " + std::to_string(rowsDone) + " of " + std::to_string(count) + " rows done)";
  std::vector<DifficultyRank> ranks = DifficultyRank::of(summaries);
  std::string text =
      settings.compare.empty()
          ? PlaytestReport::table(summaries, heading) + DifficultyRank::lines(ranks)
          : RowComparison::table(comparisons, heading + "; compared with " +
                                                  excerpt(compared.name, PATH_EXCERPT) +
                                                  " on the same games");
  if (!printed(text)) return fail(error, 3);
  std::fprintf(err, "ondrix: %llu games in %.2f s on %zu worker processes (%.0f games a second)\n",
               static_cast<unsigned long long>(pool.played()), pool.seconds(), pool.workers(),
               pool.seconds() > 0 ? pool.played() / pool.seconds() : 0.0);

  if (!settings.reportDir.empty()) {
    clearReport();
    if (settings.compare.empty()) {
      if (!report("games.csv", PlaytestReport::gamesCsv(groups))) return fail(error, 3);
      if (!report("rows.csv", PlaytestReport::rowsCsv(summaries))) return fail(error, 3);
      // A run stopped before its first whole row still writes its CSV files but draws no chart.
      if (!summaries.empty()) {
        using namespace PlaytestCharts;
        if (!chart("win-rate.png", [&](auto& p) { return winRate(summaries, p); }) ||
            !chart("scores.png", [&](auto& p) { return scores(summaries, p); }) ||
            !chart("difficulty.png", [&](auto& p) { return byDifficulty(ranks, p); }))
          return fail(error, 3);
      }
    } else {
      if (!report("compare.csv", RowComparison::csv(comparisons))) return fail(error, 3);
      if (!comparisons.empty() &&
          !chart("compare.png", [&](auto& p) { return PlaytestCharts::compare(comparisons, p); }))
        return fail(error, 3);
    }
    std::fprintf(err, "ondrix: the report is in %s\n", excerpt(settings.reportDir).c_str());
  }
  if (!settings.moves.empty()) {
    // 4 rows done with 3 bots and 200 games make 2400 games wanted.
    uint64_t written = 0, wanted = uint64_t(levelsDone.size()) * bots * plan.games;
    if (!writeMoves(settings.moves, plan, pool, levelsDone, written, error))
      return fail("cannot write " + excerpt(settings.moves, PATH_EXCERPT) + ": " + error, 3);
    // Running out of room for moves is only a notice; the exit status stays as it was.
    if (written < wanted)
      std::fprintf(err,
                   "ondrix: the moves file holds the first %llu of %llu games (at most %llu "
                   "moves are kept)\n",
                   static_cast<unsigned long long>(written),
                   static_cast<unsigned long long>(wanted),
                   static_cast<unsigned long long>(PlaytestPool::MAX_KEPT_MOVES));
  }
  // Comes last, so that a stopped run has written its table, report and moves before it ends with
  // the signal's status.
  if (pool.stoppedBy()) {
    std::fprintf(err, "ondrix: stopped: %zu of %zu rows done\n", rowsDone, count);
    return stoppedStatus(pool.stoppedBy());
  }
  return 0;
}

}  // namespace Playtest
