// One playtest game: its seed decides it, it draws nothing and loads no art,
// and played again in the sandbox (the board on screen, with its view and
// animations) from the same seed and the bot's moves it ends the same.
#include <gtest/gtest.h>

#include <set>

#include "game/playtest/Bot.h"
#include "game/playtest/PlaytestFixture.h"
#include "game/screens/SandboxScreen.h"
#include "game/tilemap/GameMap.h"
#include "mavik/utils/MvkArt.h"
#include "support/Headless.h"

namespace {

// A player who makes the moves of a recorded game, in order.
class RecordedMoves : public Bot {
 public:
  explicit RecordedMoves(std::vector<Move> moves) : moves_(std::move(moves)) {}
  Move choose(const BoardState& board) override {
    seen.push_back(board.picture());
    return next_ < moves_.size() ? moves_[next_++] : Move{};
  }
  size_t played() const { return next_; }
  std::vector<std::string> seen;

 private:
  std::vector<Move> moves_;
  size_t next_ = 0;
};

bool same(const GameRecord& a, const GameRecord& b) {
  return a.seed == b.seed && a.score == b.score && a.moves == b.moves &&
         a.explosions == b.explosions && a.shuffles == b.shuffles && a.end == b.end &&
         std::string(a.board) == b.board;
}

TEST(PlaytestGame, ItsSeedDecidesItAlone) {
  const PlaytestLevel& level = carriedLevels()[12];
  for (const std::string& bot : Bot::names()) {
    std::vector<Move> first, again;
    uint64_t seed = PlaytestGame::seedOf(5, 12, 3);
    GameRecord a = PlaytestGame::play(level, seed, bot, &first);
    // The game's one random source drawn from in between changes nothing.
    Random::main().seed(123);
    Random::main().next();
    GameRecord b = PlaytestGame::play(level, seed, bot, &again);
    EXPECT_TRUE(same(a, b)) << bot;
    EXPECT_EQ(first, again) << bot;
    EXPECT_EQ(int(first.size()), a.moves);
  }
  // Seeds differ by run, row and game, and so do the games they make.
  std::set<uint64_t> seeds;
  std::set<std::string> boards;
  for (uint64_t run : {1, 2})
    for (int row : {0, 1, 30})
      for (int game : {0, 1, 2}) {
        uint64_t seed = PlaytestGame::seedOf(run, row, game);
        EXPECT_LE(seed, uint64_t(INT64_MAX)) << "beyond what --seed takes";
        seeds.insert(seed);
        boards.insert(PlaytestGame::play(carriedLevels()[row], seed, "greedy").board);
      }
  EXPECT_EQ(seeds.size(), 18u);
  EXPECT_GT(boards.size(), 15u);
}

// A bot whose move the rules send back stops the game with an error naming
// the move, the board, the row and the seed: a refused move never counts
// as played.
TEST(PlaytestGame, AMoveTheRulesRefuseStopsIt) {
  // Onto the first star it finds from a numbered neighbour (row 3 starts with two).
  class StarHungry : public Bot {
   public:
    Move choose(const BoardState& b) override {
      for (int i = 0; i < b.width; ++i)
        for (int j = 0; j < b.height; ++j)
          for (auto [di, dj] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}})
            if (b.at(i, j) > 0 && b.at(i, j) < 10 && b.at(i + di, j + dj) == 10)
              return {i, j, i + di, j + dj};
      return b.legalMoves().front();
    }
  };
  const PlaytestLevel& level = carriedLevels()[3];
  StarHungry bot;
  try {
    PlaytestGame::play(level, 42, bot, "star-hungry");
    FAIL() << "a refused move was played";
  } catch (const std::logic_error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("the rules refused the star-hungry bot's move from "), std::string::npos)
        << what;
    EXPECT_NE(what.find("(row 3, seed 42)"), std::string::npos) << what;
    EXPECT_NE(what.find('*'), std::string::npos) << what;
  }
  // Off the board, the same.
  class OffTheBoard : public Bot {
   public:
    Move choose(const BoardState& b) override { return {b.width - 1, 0, b.width, 0}; }
  } off;
  EXPECT_THROW(PlaytestGame::play(level, 42, off, "off"), std::logic_error);
}

TEST(PlaytestGame, DrawsNothingAndLoadsNoArt) {
  MvkArt::resetForTests();
  size_t pixels = Bitmap::pixelBytesHeld();
  int games = 0;
  for (const std::string& bot : Bot::names())
    for (const PlaytestLevel& level : carriedLevels()) {
      PlaytestGame::play(level, PlaytestGame::seedOf(1, level.row, 0), bot);
      ++games;
    }
  EXPECT_EQ(games, 93);
  EXPECT_TRUE(MvkArt::_artBitmapCache.empty()) << "art was rasterised";
  EXPECT_EQ(Bitmap::pixelBytesHeld(), pixels) << "a picture was made";
}

// The sandbox plays the board on screen, its tiles, tweens and particles
// drawing from the game's random source, the rules from the board's own:
// given the seed, the recorded moves, made as the board comes to rest, end
// on the same board and score as the playtest's game.
TEST(PlaytestGame, AGameReplayedInTheSandboxEndsTheSame) {
  struct Case {
    int row;
    const char* bot;
  };
  int shuffled = 0;
  for (auto c : {Case{3, "greedy"}, Case{24, "lookahead"}, Case{19, "random"}}) {
    const PlaytestLevel& level = carriedLevels()[c.row];
    // A game with an explosion and a deadlock shuffle, where the row has them.
    uint64_t seed = 0;
    GameRecord record;
    std::vector<Move> moves;
    for (int k = 0; k < 200; ++k) {
      moves.clear();
      seed = PlaytestGame::seedOf(11, c.row, k);
      record = PlaytestGame::play(level, seed, c.bot, &moves);
      if (record.explosions > 0 && (record.shuffles > 0 || k >= 100)) break;
    }
    ASSERT_GT(record.explosions, 0) << c.row;
    shuffled += record.shuffles > 0;

    Headless h;
    auto screen = std::make_shared<SandboxScreen>(c.row, seed);
    auto player = std::make_unique<RecordedMoves>(moves);
    RecordedMoves& recorded = *player;
    screen->setPlayer(std::move(player));
    MvkCore::switchToScreen(screen);
    for (int frame = 0; frame < 60 * 900 && !screen->ended() && !screen->stuck(); ++frame) {
      FrameClock::main().advance(1.0 / 60);
      h.stage().enterFrame();
    }
    FrameClock::main().advance(5);  // the steps after the end
    SCOPED_TRACE(std::string(c.bot) + " on row " + std::to_string(c.row) + ", seed " +
                 std::to_string(seed));
    EXPECT_EQ(recorded.played(), moves.size());
    EXPECT_EQ(screen->ended(), record.end == GameEnd::Won || record.end == GameEnd::Full);
    EXPECT_EQ(screen->currentScore(), record.score);
    EXPECT_EQ(BoardState::of(*screen->board(), 0, 0).picture(), record.board);
    MvkCore::shutdown();
  }
  EXPECT_GT(shuffled, 0) << "no replayed game had a deadlock shuffle";
}

}  // namespace
