/*
 * Checks that a disposed board goes quiet: the steps it had put on the clock are gone, and later
 * calls on it change nothing. A table of set-ups brings boards to moments where a rule step is
 * still due; each is disposed there and compared before and after ten more seconds. The second
 * test gets its dispose through a screen switch and also watches the screen that takes over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/tilemap/BoardFixture.h"

namespace {

constexpr const char* FOUR_BY_FOUR = "1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1";

struct Pending {
  const char* what;
  const char* map;
  const char* picture;
  std::function<void(BoardFixture&)> start;
};

const std::vector<Pending>& pendingSteps() {
  static const std::vector<Pending> steps = {
      {"a move's landing", FOUR_BY_FOUR, "46../..../..../....",
       [](BoardFixture& b) { b.move(0, 0, Right); }},
      {"an explosion's neighbourhood", FOUR_BY_FOUR, "**3./..../..../....",
       [](BoardFixture& b) { b.drag(0, 0, Right).wait(0.35); }},
      {"the next explosion of a chain", FOUR_BY_FOUR, "**./.*./..../....",
       [](BoardFixture& b) { b.drag(0, 0, Right).wait(0.6); }},
      {"shuffled landings and the button", FOUR_BY_FOUR, "5*3./.7../..../....",
       [](BoardFixture& b) { b.map().shuffleAll(); }},
      {"a shuffle waiting for a move", FOUR_BY_FOUR, "46../..../..../...2",
       [](BoardFixture& b) {
         b.move(0, 0, Right);
         b.map().shuffleAll();
       }},
      {"a deadlock shuffle", "1,1,1,1", "*.*.",
       [](BoardFixture& b) { b.map().addTile(-1, -1, -1, true); }},
  };
  return steps;
}

}  // namespace

TEST(BoardDispose, CancelsEveryPendingRuleStep) {
  for (const auto& step : pendingSteps()) {
    BoardFixture board(step.map);
    board.fill(step.picture);
    step.start(board);
    // Taken after the start, which may itself have moved or lifted values, so the comparison
    // covers just what happens from the dispose on.
    auto picture = board.picture();
    int calls = board.host().calls;
    size_t cues = board.cues.size();
    // A start that left nothing on the clock would let the checks below pass without testing
    // anything.
    ASSERT_GT(FrameClock::main().pendingCalls(), 0) << step.what;

    board.map().dispose();
    EXPECT_EQ(FrameClock::main().pendingCalls(), 0) << step.what;
    board.wait(10);
    EXPECT_EQ(board.picture(), picture) << step.what;
    EXPECT_EQ(board.host().calls, calls) << step.what;
    EXPECT_EQ(board.cues.size(), cues) << step.what;
    EXPECT_FALSE(board.map().canClick) << step.what;
  }
}

TEST(BoardDispose, LeavingTheScreenStopsTheBoardFromActingOnTheNextOne) {
  BoardFixture board;
  board.fill("**3./.*../..../....");
  // Only 0.1 s into the slide, so the landing and the shuffle asked for next are both still due
  // when the screen changes.
  board.drag(0, 0, Right).wait(0.1);
  board.map().shuffleAll();
  auto next = std::make_shared<TestHost>();
  MvkCore::switchToScreen(next);  // unloads the old screen, which disposes its board
  board.wait(10);
  EXPECT_EQ(next->calls, 0);
  EXPECT_EQ(board.host().calls, 0);
  EXPECT_EQ(FrameClock::main().pendingCalls(), 0);

  // Touches and rule calls on the disposed board do nothing.
  board.map().shuffleAll();
  board.map().addTile();
  board.tap(2, 0);
  board.wait(10);
  EXPECT_EQ(next->calls, 0);
  EXPECT_EQ(board.map().selectedTile(), nullptr);
}
