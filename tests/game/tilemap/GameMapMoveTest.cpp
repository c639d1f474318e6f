/*
 * Drives a board by touches and checks what one move does: how taps and drags choose a source and
 * a destination, what the landing makes of the two values, and when the game ends. A move starts
 * as soon as the touch is accepted and turns canClick off; its outcome comes MOVE_TIME later,
 * which is why the tests wait that long before reading values, score or cues. The last tests cover
 * the tutorial, where a landing spawns nothing.
 */
#include <gtest/gtest.h>

#include "game/tilemap/BoardFixture.h"

// A 4 × 4 board, empty but for what each test sets.
using Board = BoardFixture;

TEST(BoardSelection, TapsSelectDeselectAndMoveTheSelection) {
  Board board;
  board.fill("5.3./..../..../....");
  board.tap(0, 0);
  EXPECT_EQ(board.map().selectedTile(), board.tile(0, 0));
  EXPECT_TRUE(board.tile(0, 0)->selected());

  board.tap(0, 0);  // the selected cell again: deselected
  EXPECT_EQ(board.map().selectedTile(), nullptr);
  EXPECT_FALSE(board.tile(0, 0)->selected());

  board.tap(0, 0).tap(2, 0);  // a cell that is not a neighbour takes the selection
  EXPECT_EQ(board.map().selectedTile(), board.tile(2, 0));
  EXPECT_FALSE(board.tile(0, 0)->selected());
  EXPECT_TRUE(board.tile(2, 0)->selected());
  EXPECT_TRUE(board.map().canClick);
}

TEST(BoardSelection, EmptyCellsReleasesWithoutAPressAndABusyBoardAreIgnored) {
  Board board;
  board.fill("5.3./..../..../....");
  board.tap(1, 0);
  EXPECT_EQ(board.map().pressedTile(), nullptr);
  EXPECT_EQ(board.map().selectedTile(), nullptr);

  board.release(0, 0);  // no press
  EXPECT_EQ(board.map().selectedTile(), nullptr);

  board.map().canClick = false;
  board.tap(0, 0);
  EXPECT_EQ(board.map().pressedTile(), nullptr);
  EXPECT_EQ(board.map().selectedTile(), nullptr);
}

TEST(BoardSelection, TappingANeighbourOfTheSelectionMakesAMove) {
  Board board;
  board.fill("54../..../..../....");
  board.tap(0, 0).tap(1, 0);
  EXPECT_FALSE(board.map().canClick);
  EXPECT_EQ(board.map().selectedTile(), nullptr);
  EXPECT_FALSE(board.tile(1, 0)->selected());
  EXPECT_EQ(board.map().pressedTile(), nullptr);
  board.tap(2, 0);  // the board is busy until the slide ends
  EXPECT_EQ(board.map().selectedTile(), nullptr);
  board.wait(GameMap::MOVE_TIME);
  EXPECT_EQ(board.value(1, 0), 9);
  EXPECT_TRUE(board.map().canClick);
}

TEST(BoardSelection, ADragMovesAtOnceOnlyTowardATile) {
  Board board;
  board.fill("5.../3.../..../....");
  board.drag(0, 0, Right);  // toward an empty cell: not a move
  EXPECT_TRUE(board.map().canClick);
  // The refused drag keeps its press, so the finger can turn to another neighbour without lifting.
  EXPECT_EQ(board.map().pressedTile(), board.tile(0, 0));

  board.map().dragTile(board.tile(0, 1));  // the same press, turned toward the tile below
  EXPECT_FALSE(board.map().canClick);
  EXPECT_EQ(board.map().pressedTile(), nullptr);
  board.wait(GameMap::MOVE_TIME);
  EXPECT_EQ(board.value(0, 1), 8);
  EXPECT_EQ(board.nonEmpty(), 3);  // the source emptied, two tiles spawned
}

TEST(BoardSelection, ADragReplacesAnOldSelection) {
  Board board;
  board.fill("5..7/3..2/..../....");
  board.tap(3, 0);
  board.drag(0, 0, Down);
  EXPECT_FALSE(board.tile(3, 0)->selected());
  EXPECT_EQ(board.map().selectedTile(), nullptr);
  board.wait(GameMap::MOVE_TIME);
  EXPECT_EQ(board.value(0, 1), 8);
  EXPECT_EQ(board.value(3, 0), 7);
}

TEST(BoardSelection, NoMoveStartsFromACellEmptiedSinceItWasChosen) {
  Board board;
  board.fill("54../..../..../....");
  board.tap(0, 0);
  board.set(0, 0, 0);  // e.g. the rewarded continue empties cells
  board.tap(1, 0);
  EXPECT_TRUE(board.map().canClick);
  // With nothing left to move from (0, 0), the tap counts as a plain selection of the new cell.
  EXPECT_EQ(board.map().selectedTile(), board.tile(1, 0));

  board.press(1, 0);
  board.set(1, 0, 0);
  board.set(2, 0, 3);
  // The press was made on a 4, but the cell is empty by the time of the drag: the source is judged
  // then, not at the press.
  board.map().dragTile(board.tile(2, 0));
  EXPECT_TRUE(board.map().canClick);
  EXPECT_EQ(board.score(), 0);
}

TEST(BoardSelection, ADragOnABusyBoardDoesNothing) {
  Board board("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", Board::Cleared, true);
  board.fill("54../3.../..../....");
  board.press(0, 1);
  // Turned off after the press, so a pressed tile exists and it is the drag that is refused. A
  // tutorial board is used because a drag that starts a move can also advance its step.
  board.map().canClick = false;
  board.map().dragTile(board.tile(0, 0));
  EXPECT_EQ(board.map().tutoStep, 1);
  EXPECT_EQ(board.map().selectedTile(), nullptr);
  board.wait(1);
  EXPECT_EQ(board.value(0, 0), 5);
}

TEST(BoardMerge, SumsAboveTenKeepTheExcess) {
  struct Case {
    int a, b, result;
  };
  // A sum of ten stays 10, a star; past ten, ten is taken off: 8 + 3 = 11 leaves 1 and 9 + 9 = 18
  // leaves 8.
  for (auto c : {Case{5, 5, 10}, Case{8, 3, 1}, Case{9, 9, 8}, Case{4, 6, 10}, Case{9, 1, 10},
                 Case{1, 2, 3}, Case{8, 5, 3}, Case{7, 4, 1}}) {
    Board board;
    board.set(0, 0, c.a).set(1, 0, c.b);
    board.drag(0, 0, Right).wait(GameMap::MOVE_TIME);
    EXPECT_EQ(board.value(1, 0), c.result) << c.a << " + " << c.b;
    EXPECT_EQ(board.nonEmpty(), 3) << "the source empties, two tiles spawn";
    EXPECT_EQ(board.score(), 1) << c.a << " + " << c.b;
    EXPECT_EQ(board.cues, std::vector<std::string>{"sndMergeOK_" + std::to_string(c.result)});
    EXPECT_TRUE(board.map().canClick);
  }
}

TEST(BoardMerge, TheOutcomeComesWhenTheSlideEndsOnTheValuesThen) {
  Board board;
  board.fill("46../..../..../....");
  board.move(0, 0, Right);
  board.at(GameMap::MOVE_TIME - 0.001);
  EXPECT_EQ(board.picture(), "46../..../..../....");
  EXPECT_EQ(board.score(), 0);
  board.set(1, 0, 7);  // a value written during the slide counts
  board.at(GameMap::MOVE_TIME);
  // 4 + 7 = 11 leaves 1; the 6 that stood there when the slide began would have made a star.
  EXPECT_EQ(board.value(1, 0), 1);
  EXPECT_EQ(board.score(), 1);
}

TEST(BoardMerge, TheSecondSpawnDoesNotCountTheStarAsANeighbour) {
  // 4 + 6 leaves a star alone: the first spawn goes next to it, the second
  // (the last tile) next to the first.
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    Board board("1,1,1,1_1,1,1,1_1,1,1,1_1,1,1,1", Board::Cleared, false, seed);
    board.fill("..../.46./..../....");
    board.move(1, 1, Right).wait(GameMap::MOVE_TIME);
    std::vector<std::shared_ptr<Tile>> spawned;
    for (auto& t : board.map().tiles())
      if (t->value() > 0 && t != board.tile(2, 1)) spawned.push_back(t);
    ASSERT_EQ(spawned.size(), 2u) << board.picture();
    auto distance = [](const Tile& a, int i, int j) {
      return std::abs(a.i - i) + std::abs(a.j - j);
    };
    EXPECT_EQ(distance(*spawned[0], spawned[1]->i, spawned[1]->j), 1) << board.picture();
    // The loop above finds the spawns in the order of tiles(), which does not tell which came
    // first, so either may be the one beside the star.
    EXPECT_TRUE(distance(*spawned[0], 2, 1) == 1 || distance(*spawned[1], 2, 1) == 1)
        << board.picture();
    for (auto& t : spawned) EXPECT_LT(t->value(), 10);
  }
}

TEST(BoardMerge, StarsAndNumberedTilesRefuseEachOther) {
  struct Case {
    int a, b;
  };
  // By the merge rule alone, 10 + 1 would give 1 and 9 + 10 would give 9, so a star has to be
  // ruled out before the sum.
  for (auto c : {Case{10, 5}, Case{5, 10}, Case{10, 1}, Case{9, 10}}) {
    Board board;
    board.set(0, 0, c.a).set(1, 0, c.b).set(3, 3, 4);
    auto before = board.picture();
    board.drag(0, 0, Right).wait(GameMap::MOVE_TIME);
    EXPECT_EQ(board.picture(), before) << c.a << " onto " << c.b;
    EXPECT_EQ(board.score(), 0);
    EXPECT_TRUE(board.cues.empty());
    EXPECT_TRUE(board.map().canClick);
    EXPECT_EQ(board.endGames(), 0);
  }
}

TEST(BoardMerge, AStarOntoAStarExplodesTheDestination) {
  Board board;
  board.fill("**3./.5../..../...2");
  board.drag(0, 0, Right).wait(GameMap::MOVE_TIME);
  EXPECT_EQ(board.value(0, 0), 0);
  EXPECT_EQ(board.score(), 10);
  EXPECT_EQ(board.cues, std::vector<std::string>{"sndExplosion"});
  // The explosion has begun but not yet reached the cells: the picture is hidden while the star's
  // value still counts among the four filled cells below, with the 3, the 5 and the 2.
  EXPECT_FALSE(board.tile(1, 0)->starShown());
  EXPECT_FALSE(board.map().canClick);
  EXPECT_EQ(board.nonEmpty(), 4);  // no spawn before the chain is over
}

TEST(BoardEnd, AFullBoardEndsTheGameEvenWithMergesLeft) {
  Board board("1,1_1,1");
  board.fill("12/3.");
  board.move(0, 0, Right).wait(GameMap::MOVE_TIME);
  // 1 + 2 leaves (0, 0) empty; the two spawns fill it and the last cell.
  EXPECT_EQ(board.nonEmpty(), 4);
  EXPECT_EQ(board.endGames(), 1);
  EXPECT_FALSE(board.map().canClick);
}

TEST(BoardEnd, TheMoveThatReachesTheObjectiveEndsTheGame) {
  Board board;
  // One point short of the objective: the merge of 1 and 2 brings the score from 2 to 3, and
  // reaching the objective exactly is enough.
  board.host().objective = 3;
  board.host().score = 2;
  board.fill("12../..../..../....");
  board.move(0, 0, Right).wait(GameMap::MOVE_TIME);
  EXPECT_EQ(board.score(), 3);
  EXPECT_EQ(board.endGames(), 1);
  EXPECT_FALSE(board.map().canClick);
}

TEST(BoardEnd, ARefusedMoveStillChecksTheEnd) {
  Board board("1,1_1,1");
  // Full from the start, so the end check has something to find though the move changes no cell.
  board.fill("*5/67");
  board.move(0, 0, Right).wait(GameMap::MOVE_TIME);
  EXPECT_EQ(board.picture(), "*5/67");
  EXPECT_EQ(board.endGames(), 1);
}

TEST(BoardTutorial, MergesShowTheStepAgainInsteadOfSpawning) {
  // In tutorial mode the grid argument does not decide the board: "1" would be a single cell, yet
  // the picture below has four rows of four.
  Board board("1", Board::Cleared, true);
  // The fixture's cleared start resets the cues and counters but leaves tutoSteps, so steps shown
  // during set-up are dropped here.
  board.tutoSteps.clear();
  board.fill("..../..1./..2./....");
  board.drag(2, 1, Down);
  EXPECT_EQ(board.map().tutoStep, 2);
  EXPECT_EQ(board.tutoSteps, std::vector<int>{2});  // advanced at once by the drag
  board.wait(GameMap::MOVE_TIME);
  EXPECT_EQ(board.tutoSteps, (std::vector<int>{2, 2}));  // and shown again on landing
  EXPECT_EQ(board.picture(), "..../..../..3./....");
  EXPECT_EQ(board.score(), 1);
  EXPECT_TRUE(board.map().canClick);
}

TEST(BoardTutorial, TappedMovesDoNotAdvanceTheStep) {
  Board board("1", Board::Cleared, true);
  board.tutoSteps.clear();
  board.fill("12../..../..../....");
  board.move(0, 0, Right).wait(GameMap::MOVE_TIME);
  EXPECT_EQ(board.map().tutoStep, 1);
  // The one entry comes from the landing, which shows the current step without moving it on.
  EXPECT_EQ(board.tutoSteps, std::vector<int>{1});
  EXPECT_EQ(board.nonEmpty(), 1);
}
