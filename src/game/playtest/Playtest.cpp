/*
 * Plays many bot games across forked workers and reports on them. run() checks the settings, lays
 * the games out in a Plan, maps the shared block and forks; each worker then takes chunks of game
 * numbers from the block and writes each record into the slot of that number. The parent waits for
 * the workers, groups the filled slots by row and bot, and writes the table, the CSV files and the
 * charts. The block has to be mapped before the forks, and the slots are read only after the wait
 * is over.
 */
#include "game/playtest/Playtest.h"

#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <thread>

#include "game/Registry.h"
#include "game/playtest/Bot.h"
#include "game/playtest/PlaytestCharts.h"
#include "game/playtest/PlaytestGame.h"
#include "game/playtest/PlaytestReport.h"
#include "mavik/utils/MvkCSV.h"
#include "platform/files/RegularFile.h"

// Why processes: the game's clock, its tweens, its random source and its
// current screen are process-wide, and the board's rules reach them; a
// worker process has its own of each, so the rules run unchanged, one game
// at a time, in every worker. The workers share one block of memory with
// the parent: a counter handing out games, a stop flag, and one slot per
// game for its record.

namespace Playtest {

namespace {

struct Control {
  std::atomic<uint64_t> next{0};  // the first game not yet handed out
  std::atomic<uint64_t> done{0};
  std::atomic<int> stop{0};
};
// filled is set after record is written, so a reader that finds it set finds a whole record. The
// record crosses from one process to another and must hold its data within itself: a pointer into
// a worker's heap means nothing to the parent.
struct Slot {
  GameRecord record;
  std::atomic<uint32_t> filled{0};
};
// An atomic that needs a lock may keep it outside the shared block, where other processes would
// not see it. The signal handler also needs a store that takes no lock.
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<uint32_t>::is_always_lock_free);

// The shared block, made before the workers are forked and unmapped after.
class SharedBlock {
 public:
  explicit SharedBlock(size_t slots) : bytes_(sizeof(Control) + slots * sizeof(Slot)) {
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::runtime_error("no memory for the playtest's games");
    base_ = p;
    control = new (p) Control;
    this->slots = reinterpret_cast<Slot*>(static_cast<char*>(p) + sizeof(Control));
    for (size_t k = 0; k < slots; ++k) new (&this->slots[k]) Slot;
  }
  ~SharedBlock() { munmap(base_, bytes_); }
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  Control* control;
  Slot* slots;

 private:
  size_t bytes_;
  void* base_;
};

// What the run plays: game k (from 0) is game k % games of group k / games,
// the groups running row by row and, within a row, bot by bot.
struct Plan {
  std::vector<PlaytestLevel> levels;  // the rows asked for
  std::vector<std::string> bots;
  int games = 0;
  uint64_t seed = 1;

  uint64_t total() const { return uint64_t(levels.size()) * bots.size() * games; }
  // With 2 bots and 100 games, k = 437 is in group 4: the row at index 4 / 2 = 2, bot 4 % 2 = 0,
  // game 37.
  const PlaytestLevel& level(uint64_t k) const { return levels[k / games / bots.size()]; }
  const std::string& bot(uint64_t k) const { return bots[k / games % bots.size()]; }
  int game(uint64_t k) const { return static_cast<int>(k % games); }
};

// Set only while the block is mapped and the handler installed; the handler writes through it.
Control* interruptTarget = nullptr;
volatile sig_atomic_t interrupted = 0;
extern "C" void onInterrupt(int) {
  interrupted = 1;
  if (interruptTarget) interruptTarget->stop.store(1);
}

int coresAvailable() {
  // The affinity mask counts the cores this process may use, which can be fewer than the machine
  // has.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

[[noreturn]] void work(const Plan& plan, SharedBlock& block, uint64_t chunk, pid_t parent) {
  // The parent stops the workers through the block; a worker never outlives it.
  signal(SIGINT, SIG_IGN);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that died before prctl() would send no death signal; the changed parent id reveals
  // it.
  if (getppid() != parent) _exit(1);
  Control& c = *block.control;
  try {
    while (!c.stop.load()) {
      // The counter may run past the total once the games are gone; every later claim is then at
      // or above it and ends the worker.
      uint64_t first = c.next.fetch_add(chunk);
      if (first >= plan.total()) break;
      uint64_t end = std::min(first + chunk, plan.total());
      for (uint64_t k = first; k < end && !c.stop.load(); ++k) {
        int game = plan.game(k);
        const PlaytestLevel& level = plan.level(k);
        // The seed comes from the run's seed, the row and the game, not from the bot or the
        // worker. All bots thus meet game 5 of a row with the same seed, however many workers
        // share the run.
        GameRecord r = PlaytestGame::play(level, PlaytestGame::seedOf(plan.seed, level.row, game),
                                          plan.bot(k));
        r.game = game;
        block.slots[k].record = r;
        // The release makes the record visible before the flag; the parent's acquire load is its
        // other half.
        block.slots[k].filled.store(1, std::memory_order_release);
        c.done.fetch_add(1);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ondrix: a playtest worker failed: %s\n", e.what());
    std::fflush(stderr);
    _exit(1);
  }
  // _exit() skips the exit handlers and buffers copied from the parent, and keeps the worker from
  // returning into run().
  _exit(0);
}

// The bar on a terminal's error stream: "[######----]  42 %  1300/3100 games  3 s left".
void drawProgress(std::FILE* err, uint64_t done, uint64_t total, double seconds) {
  const int width = 30;
  int filled = total ? static_cast<int>(width * done / total) : width;
  std::string bar(filled, '#');
  bar.append(width - filled, '-');
  // Assumes the pace so far holds: 775 of 3100 games in 10 s leaves 10 × 2325 / 775 = 30 s.
  double left = done ? seconds * (total - done) / done : 0;
  std::fprintf(err, "\r\033[Kplaytest [%s] %3d %%  %llu/%llu games  %.0f s left", bar.c_str(),
               total ? static_cast<int>(100 * done / total) : 100,
               static_cast<unsigned long long>(done), static_cast<unsigned long long>(total), left);
  std::fflush(err);
}

std::string describeRows(const std::vector<PlaytestLevel>& levels) {
  bool consecutive = true;
  for (size_t k = 1; k < levels.size(); ++k)
    consecutive = consecutive && levels[k].row == levels[k - 1].row + 1;
  if (levels.size() == 1) return "row " + std::to_string(levels[0].row);
  if (consecutive)
    return "rows " + std::to_string(levels.front().row) + "-" + std::to_string(levels.back().row);
  return std::to_string(levels.size()) + " rows";
}

bool writeText(const std::string& path, const std::string& text, std::string& error) {
  if (!RegularFile::writable(path, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test, since buffered text may fail to reach the disk only now.
  out.close();
  if (!out) error = "can not be written";
  return static_cast<bool>(out);
}

}  // namespace

bool parseRows(const std::string& text, int lastRow, std::vector<int>& rows, std::string& error) {
  rows.clear();
  auto number = [](const std::string& s, int& out) {
    // Six digits at most keep stoi() within an int, and digits alone rule out signs and spaces.
    if (s.empty() || s.size() > 6 || s.find_first_not_of("0123456789") != std::string::npos)
      return false;
    out = std::stoi(s);
    return true;
  };
  int first = 0, last = lastRow;
  if (text != "all") {
    size_t dash = text.find('-');
    // "5" sets both ends to 5; "7-" fails on its empty second half. "all" skips this and keeps 0
    // to lastRow.
    bool ok = dash == std::string::npos
                  ? number(text, first) && (last = first, true)
                  : number(text.substr(0, dash), first) && number(text.substr(dash + 1), last);
    if (!ok || first > last) {
      error = "bad rows '" + excerpt(text) + "' (a row, a range such as 0-30, or all)";
      return false;
    }
    if (last > lastRow) {
      error = "no row " + std::to_string(last) + " in the level table (rows 0 to " +
              std::to_string(lastRow) + ")";
      return false;
    }
  }
  for (int r = first; r <= last; ++r) rows.push_back(r);
  return true;
}

// Returns 0 when the run completes, 1 when the workers fail, 2 for a refused setting, 3 when the
// report can not be written and 130 after an interrupt.
int run(const Settings& settings, std::FILE* out, std::FILE* err) {
  auto fail = [err](const std::string& message, int status) {
    std::fprintf(err, "ondrix: %s\n", message.c_str());
    return status;
  };
  Plan plan;
  plan.games = settings.games;
  plan.seed = settings.seed;
  if (settings.bot == "all")
    plan.bots = Bot::names();
  else if (Bot::make(settings.bot, 0))
    plan.bots = {settings.bot};
  else
    return fail("no bot named '" + excerpt(settings.bot) + "' (random, greedy, lookahead or all)",
                2);
  if (settings.games < 1 || settings.games > MAX_GAMES)
    return fail("--games takes 1 to " + std::to_string(MAX_GAMES), 2);

  Registry::loadLevels(Registry::readLevelTable());
  std::vector<PlaytestLevel> all = PlaytestGame::levels(*Registry::csvLevels);
  std::vector<int> rows;
  std::string error;
  if (!parseRows(settings.rows, static_cast<int>(all.size()) - 1, rows, error))
    return fail(error, 2);
  for (int r : rows) plan.levels.push_back(all[r]);
  if (plan.total() > uint64_t(MAX_TOTAL_GAMES))
    return fail("a run plays at most " + std::to_string(MAX_TOTAL_GAMES) + " games; this one " +
                    std::to_string(plan.total()),
                2);
  // Made before any game is played, so that a bad path does not cost a whole run. The test on the
  // folder decides, not the error of making it.
  if (!settings.reportDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(settings.reportDir, ec);
    if (!std::filesystem::is_directory(settings.reportDir, ec))
      return fail("cannot make the report folder " + excerpt(settings.reportDir), 3);
  }

  uint64_t total = plan.total();
  int jobs = settings.jobs > 0 ? settings.jobs : coresAvailable();
  // About sixteen chunks a worker keep the load even without a claim for each game: 3100 games on
  // 8 workers give 3100 / 128 = 24. The next line drops workers that would find no chunk: 5 games
  // on 8 workers give chunks of 1 and 5 workers.
  uint64_t chunk = std::clamp<uint64_t>(total / (uint64_t(jobs) * 16), 1, 64);
  jobs = static_cast<int>(std::min<uint64_t>(jobs, (total + chunk - 1) / chunk));

  SharedBlock block(total);
  auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  // fork() copies unwritten buffers, so they are emptied first lest a worker write the same text
  // again.
  std::fflush(out);
  std::fflush(err);

  interrupted = 0;
  // The target is set before the handler is installed, and cleared only after the old one is back,
  // so no interrupt finds it null in between.
  interruptTarget = block.control;
  struct sigaction action {
  }, previous{};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);

  std::vector<pid_t> workers;
  pid_t parent = getpid();
  for (int w = 0; w < jobs; ++w) {
    pid_t pid = fork();
    if (pid == 0) work(plan, block, chunk, parent);
    if (pid < 0) break;  // the workers there are share the games
    workers.push_back(pid);
  }

  bool tty = isatty(fileno(err));
  bool shown = false, failed = workers.empty();
  size_t running = workers.size();
  while (running > 0) {
    int status = 0;
    // WNOHANG returns at once, leaving the loop free to draw the bar and sleep. After a worker is
    // reaped the loop goes round without sleeping, to collect others that have ended.
    pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0 && std::find(workers.begin(), workers.end(), pid) != workers.end()) {
      --running;
      // A worker killed by a signal counts as failed too. The stop flag then ends the others after
      // the game each is playing.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failed = true;
        block.control->stop.store(1);
      }
      continue;
    }
    if (pid < 0 && errno == ECHILD) break;
    if (tty && elapsed() > 1) {
      drawProgress(err, block.control->done.load(), total, elapsed());
      shown = true;
    }
    usleep(50000);
  }
  sigaction(SIGINT, &previous, nullptr);
  interruptTarget = nullptr;
  if (shown) std::fputs("\r\033[K", err);
  double seconds = elapsed();

  // Only whole rows count: a row and bot with every game played.
  std::vector<RowGames> groups;
  std::vector<RowSummary> summaries;
  size_t rowsDone = 0;
  for (size_t l = 0; l < plan.levels.size(); ++l) {
    bool rowDone = true;
    for (size_t b = 0; b < plan.bots.size(); ++b) {
      // The inverse of the Plan's order: row index 1, bot 1, with 2 bots and 100 games, starts at
      // (1 × 2 + 1) × 100 = 300.
      uint64_t first = (l * plan.bots.size() + b) * plan.games;
      bool complete = true;
      for (int g = 0; g < plan.games && complete; ++g)
        complete = block.slots[first + g].filled.load(std::memory_order_acquire) != 0;
      // An unfinished bot is left out, but the row's other bots may still be reported; the row
      // itself is not counted as done.
      if (!complete) {
        rowDone = false;
        continue;
      }
      RowGames group{plan.bots[b], plan.levels[l].row, plan.levels[l].objective, {}};
      for (int g = 0; g < plan.games; ++g) group.games.push_back(block.slots[first + g].record);
      summaries.push_back(PlaytestReport::summarize(group));
      groups.push_back(std::move(group));
    }
    rowsDone += rowDone;
  }
  // After an interrupt the finished groups are still reported, even if a worker failed; otherwise
  // a failure prints no table.
  if (failed && !interrupted)
    return fail(workers.empty() ? "no worker process could be started"
                                : "the playtest stopped: a worker failed",
                1);

  std::string heading = "Playtest of " + describeRows(plan.levels) + ", " +
                        std::to_string(plan.games) + " games a row for each bot, seed " +
                        std::to_string(plan.seed);
  if (interrupted)
    heading += " (stopped: " + std::to_string(rowsDone) + " of " +
               std::to_string(plan.levels.size()) + " rows done)";
  std::fputs(PlaytestReport::table(summaries, heading).c_str(), out);
  std::fflush(out);
  // Counts every game finished, including those of groups left out of the table.
  uint64_t played = block.control->done.load();
  std::fprintf(err, "ondrix: %llu games in %.2f s on %zu worker processes (%.0f games a second)\n",
               static_cast<unsigned long long>(played), seconds, workers.size(),
               seconds > 0 ? played / seconds : 0.0);

  if (!settings.reportDir.empty()) {
    namespace fs = std::filesystem;
    fs::path dir(settings.reportDir);
    for (auto [file, text] : {std::pair{"games.csv", PlaytestReport::gamesCsv(groups)},
                              std::pair{"rows.csv", PlaytestReport::rowsCsv(summaries)}}) {
      std::string path = (dir / file).string();
      if (!writeText(path, text, error))
        return fail("cannot write " + excerpt(path) + ": " + error, 3);
    }
    // An interrupt can come before any group is complete, leaving nothing to draw; the CSV files
    // are written even so.
    if (!summaries.empty()) {
      for (auto [file, draw] : {std::pair{"win-rate.png", &PlaytestCharts::winRate},
                                std::pair{"scores.png", &PlaytestCharts::scores}}) {
        std::string path = (dir / file).string();
        if (!draw(summaries, path)) return fail("cannot write " + excerpt(path), 3);
      }
    }
    std::fprintf(err, "ondrix: the report is in %s\n", excerpt(settings.reportDir).c_str());
  }
  if (interrupted) {
    std::fprintf(err, "ondrix: stopped: %zu of %zu rows done\n", rowsDone, plan.levels.size());
    // 128 plus the number of SIGINT, 2: the shell's convention for a program ended by an
    // interrupt.
    return 130;
  }
  return 0;
}

}  // namespace Playtest
