/*
 * Spreads a plan's games over forked worker processes and gathers the results in one shared
 * mapping. The constructor lays the mapping out before any fork, so parent and workers see the
 * same counters, slots and moves. Workers draw runs of game numbers from a counter, play them and
 * publish each slot through its filled flag, while the parent reaps workers, draws the progress
 * and passes on a stop. The counters are not reset, so a pool plays its plan once.
 */
#include "game/playtest/PlaytestPool.h"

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
#include <new>
#include <stdexcept>
#include <thread>

namespace {

struct Control {
  std::atomic<uint64_t> next{0};  // the first game not yet handed out
  std::atomic<uint64_t> done{0};
  std::atomic<int> stop{0};
  std::atomic<uint64_t> movesUsed{0};
  // By bot: games done and the nanoseconds they took, for the time left.
  std::atomic<uint64_t> botDone[PlaytestPool::MAX_BOTS] = {};
  std::atomic<uint64_t> botNanos[PlaytestPool::MAX_BOTS] = {};
};
// Written by the one worker that drew the game. The other fields may be read only after filled has
// been seen non-zero, and the move fields only when it is 2.
struct Slot {
  GameRecord record;
  uint64_t moveStart = 0;
  uint32_t moveCount = 0;
  std::atomic<uint32_t> filled{0};  // 1: the record is there; 2: its moves too
};
// An atomic that needed a lock could keep it in each process's own memory, where it would not
// guard the shared block.
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<uint32_t>::is_always_lock_free);
// A move in the room for moves: its two cells' columns and rows.
struct PackedMove {
  uint8_t i, j, toI, toJ;
};

Control* interruptTarget = nullptr;
volatile sig_atomic_t stopSignal = 0;
// Runs in signal context, so it does no more than set a flag and store to a lock-free atomic; the
// parent's loop and the workers notice later.
extern "C" void onStop(int signal) {
  stopSignal = signal;
  if (interruptTarget) interruptTarget->stop.store(1);
}

int coresAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask counts the cores this process may use, which can be fewer than the machine
  // has; the thread library's count, 0 when unknown, is the fallback.
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The bar on a terminal's error stream: "[######----]  42 %  1300/3100 games  3 s left".
void drawProgress(std::FILE* err, uint64_t done, uint64_t total, double left) {
  const int width = 30;
  // Integer division rounds down: 1550 of 3100 games fill 15 of 30 places. An empty plan shows a
  // full bar instead of dividing by zero.
  int filled = total ? static_cast<int>(width * done / total) : width;
  std::string bar(filled, '#');
  bar.append(width - filled, '-');
  std::fprintf(err, "\r\033[Kplaytest [%s] %3d %%  %llu/%llu games  %.0f s left", bar.c_str(),
               total ? static_cast<int>(100 * done / total) : 100,
               static_cast<unsigned long long>(done), static_cast<unsigned long long>(total), left);
  std::fflush(err);
}

}  // namespace

// Heads the mapping; the slots follow it directly and the moves follow the slots. Its pointers
// hold in the workers too, because fork keeps the mapping at the same address.
struct PlaytestPool::Shared {
  Control control;
  Slot* slots;
  PackedMove* moves;
};

// The shell's convention of 128 plus the signal number: 128 + 2 for SIGINT, 128 + 15 for SIGTERM.
int stoppedStatus(int signal) { return signal == SIGTERM ? 143 : 130; }

// Keeps a reference to the plan, which must outlive the pool and stay unchanged.
PlaytestPool::PlaytestPool(const PlaytestPlan& plan, bool keepMoves)
    : plan_(plan), keepMoves_(keepMoves) {
  // The counters by bot are arrays of fixed size, indexed by the bot's place in the plan.
  if (plan.bots.size() > MAX_BOTS) throw std::invalid_argument("too many bots for one run");
  uint64_t total = plan.total();
  bytes_ =
      sizeof(Shared) + total * sizeof(Slot) + (keepMoves ? MAX_KEPT_MOVES : 0) * sizeof(PackedMove);
  // Pages are taken only as they are written: the room for moves costs
  // what the games fill.
  void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                 MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::runtime_error("no memory for the playtest's games");
  shared_ = new (p) Shared;
  shared_->slots = reinterpret_cast<Slot*>(static_cast<char*>(p) + sizeof(Shared));
  for (uint64_t k = 0; k < total; ++k) new (&shared_->slots[k]) Slot;
  shared_->moves = keepMoves ? reinterpret_cast<PackedMove*>(shared_->slots + total) : nullptr;
}

PlaytestPool::~PlaytestPool() { munmap(shared_, bytes_); }

// The acquire pairs with the worker's release store: once this is true, the whole record is
// visible to the caller.
bool PlaytestPool::filled(uint64_t k) const {
  return shared_->slots[k].filled.load(std::memory_order_acquire) != 0;
}
const GameRecord& PlaytestPool::record(uint64_t k) const { return shared_->slots[k].record; }
uint64_t PlaytestPool::played() const { return shared_->control.done.load(); }

bool PlaytestPool::moves(uint64_t k, std::vector<Move>& out) const {
  out.clear();
  const Slot& s = shared_->slots[k];
  if (s.filled.load(std::memory_order_acquire) != 2) return false;
  for (uint32_t m = 0; m < s.moveCount; ++m) {
    const PackedMove& p = shared_->moves[s.moveStart + m];
    out.push_back({p.i, p.j, p.toI, p.toJ});
  }
  return true;
}

// Games of one level and bot have consecutive numbers, so one run of slots is checked.
bool PlaytestPool::complete(size_t level, size_t bot) const {
  uint64_t first = plan_.first(level, bot);
  for (int g = 0; g < plan_.games; ++g)
    if (!filled(first + g)) return false;
  return true;
}

void PlaytestPool::work(uint64_t chunk, int parent) {
  // The parent stops the workers through the block (a signal sent to the
  // whole group, as by timeout, is the parent's to act on); a worker never
  // outlives it.
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have died between the fork and the prctl call, too early for the death signal;
  // a changed parent id shows it.
  if (getppid() != parent) _exit(1);
  Control& c = shared_->control;
  std::vector<Move> moves;
  try {
    while (!c.stop.load()) {
      // Hands out a run of numbers no other worker gets. With 1000 games in chunks of 15, the last
      // run starts at 990 and is cut to end at 1000; later draws lie past the total and end the
      // loop.
      uint64_t first = c.next.fetch_add(chunk);
      if (first >= plan_.total()) break;
      uint64_t end = std::min(first + chunk, plan_.total());
      // The stop flag is read between games, so a game under way is finished and kept.
      for (uint64_t k = first; k < end && !c.stop.load(); ++k) {
        auto started = std::chrono::steady_clock::now();
        int game = plan_.gameOf(k);
        const PlaytestLevel& level = plan_.levels[plan_.levelOf(k)];
        moves.clear();
        GameRecord r =
            PlaytestGame::play(level, PlaytestGame::seedOf(plan_.seed, level.row, game),
                               plan_.bots[plan_.botOf(k)], keepMoves_ ? &moves : nullptr);
        r.game = game;
        Slot& slot = shared_->slots[k];
        slot.record = r;
        uint32_t filled = 1;
        if (keepMoves_) {
          // Reserves a stretch of the room in one step, so workers never write over each other. A
          // game that does not fit keeps its record without moves, and as the counter is then past
          // the limit, no later reservation fits either.
          uint64_t start = c.movesUsed.fetch_add(moves.size());
          if (start + moves.size() <= MAX_KEPT_MOVES) {
            for (size_t m = 0; m < moves.size(); ++m) {
              const Move& mv = moves[m];
              shared_->moves[start + m] = {uint8_t(mv.i), uint8_t(mv.j), uint8_t(mv.toI),
                                           uint8_t(mv.toJ)};
            }
            slot.moveStart = start;
            slot.moveCount = static_cast<uint32_t>(moves.size());
            filled = 2;
          }
        }
        // Must come after the record and the moves are written: the release makes them visible to
        // whoever reads the flag.
        slot.filled.store(filled, std::memory_order_release);
        size_t bot = plan_.botOf(k);
        c.botNanos[bot].fetch_add(
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now() - started)
                                      .count()));
        c.botDone[bot].fetch_add(1);
        c.done.fetch_add(1);
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ondrix: a playtest worker failed: %s\n", e.what());
    std::fflush(stderr);
    // Leaves without the exit handlers and stream buffers inherited from the parent. The non-zero
    // status is how the parent learns of the failure.
    _exit(1);
  }
  _exit(0);
}

// With 100 games a bot, one at 0.2 s with 50 left and one at 2 s with 90 left make 190 s of work,
// or 47.5 s for four workers keeping pace with the wall clock.
double PlaytestPool::secondsLeft(double elapsed, size_t workers) const {
  // Each bot's games left at that bot's own pace: a lookahead game takes
  // far longer than a greedy one.
  const Control& c = shared_->control;
  uint64_t perBot = uint64_t(plan_.levels.size()) * plan_.games;
  double busy = 0, allNanos = 0, allDone = 0;
  for (size_t b = 0; b < plan_.bots.size(); ++b) {
    allNanos += c.botNanos[b].load();
    allDone += c.botDone[b].load();
  }
  if (allDone == 0) return 0;
  for (size_t b = 0; b < plan_.bots.size(); ++b) {
    double done = c.botDone[b].load();
    // A bot with no finished game yet borrows the mean time over all bots.
    double each = done > 0 ? c.botNanos[b].load() / done : allNanos / allDone;
    busy += (perBot - done) * each / 1e9;
  }
  // The workers' own clock against the wall's: a loaded machine runs them slower.
  double wall = elapsed * workers, ratio = allNanos > 0 ? wall / (allNanos / 1e9) : 1;
  return busy * std::max(1.0, ratio) / std::max<size_t>(1, workers);
}

bool PlaytestPool::play(int jobs, std::FILE* err, std::string& error) {
  uint64_t total = plan_.total();
  jobs = jobs > 0 ? jobs : coresAvailable();
  // Aims at about sixteen chunks a worker, so that slow games even out: 3100 games and 8 workers
  // give chunks of 24.
  uint64_t chunk = std::clamp<uint64_t>(total / (uint64_t(jobs) * 16), 1, 64);
  // No more workers than there are chunks to draw.
  jobs = static_cast<int>(std::min<uint64_t>(jobs, (total + chunk - 1) / chunk));
  auto started = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  // Text still buffered at the fork would be copied into each worker and could be written again.
  std::fflush(stdout);
  std::fflush(err);

  stopSignal = 0;
  // Set before the handlers are installed and cleared after the old ones are back, so a signal in
  // between finds the block to stop.
  interruptTarget = &shared_->control;
  struct sigaction action {
  }, previousInt{}, previousTerm{};
  action.sa_handler = onStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);

  std::vector<pid_t> workers;
  pid_t parent = getpid();
  for (int w = 0; w < jobs; ++w) {
    pid_t pid = fork();
    // The child never returns from work, so only the parent goes on with the loop.
    if (pid == 0) work(chunk, parent);
    if (pid < 0) break;  // the workers there are share the games
    workers.push_back(pid);
  }

  bool tty = isatty(fileno(err));
  bool shown = false, failed = workers.empty();
  size_t running = workers.size();
  while (running > 0) {
    int status = 0;
    pid_t pid = waitpid(-1, &status, WNOHANG);
    // waitpid reaps any child of this process; only the pool's own are counted.
    if (pid > 0 && std::find(workers.begin(), workers.end(), pid) != workers.end()) {
      --running;
      // Death by a signal counts as failure too; the stop flag then lets the others finish their
      // current game and leave.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failed = true;
        shared_->control.stop.store(1);
      }
      continue;
    }
    if (pid < 0 && errno == ECHILD) break;
    if (tty && elapsed() > 1) {
      drawProgress(err, played(), total, secondsLeft(elapsed(), workers.size()));
      shown = true;
    }
    usleep(50000);
  }
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  interruptTarget = nullptr;
  if (shown) std::fputs("\r\033[K", err);
  seconds_ = elapsed();
  workers_ = workers.size();
  stoppedBy_ = stopSignal;
  // A run stopped by a signal returns true even if a worker failed; stoppedBy tells the caller.
  if (failed && !stoppedBy_) {
    error = workers.empty() ? "no worker process could be started"
                            : "the playtest stopped: a worker failed";
    return false;
  }
  return true;
}
