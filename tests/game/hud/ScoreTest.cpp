// The score panel against its objective, and the level label.
#include <gtest/gtest.h>

#include "game/Locale.h"
#include "game/hud/Progression.h"
#include "game/hud/Score.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkBar.h"
#include "support/Headless.h"

namespace {

TEST(Score, ShowsTheScoreAgainstTheObjectiveAndFillsTheBar) {
  Headless world;
  struct Case {
    int objective, value;
    const char* text;
    double progress;
    bool reached;
  };
  // The text keeps the real score while the bar stops at full: 57 of 50 reads "57/50" with a
  // progress of 1. A third is held to three decimals, 0.333, and 39 of 40 gives 0.975, which does
  // not count as reached.
  const Case cases[] = {
      {120, 0, "0/120", 0, false}, {50, 25, "25/50", 0.5, false}, {50, 57, "57/50", 1, true},
      {50, 50, "50/50", 1, true},  {3, 1, "1/3", 0.333, false},   {40, 39, "39/40", 0.975, false},
  };
  for (const Case& c : cases) {
    Score score(true, c.objective);
    // A score of 0 is left unset, so that row checks the panel as it is first built.
    if (c.value) score.setValue(c.value);
    EXPECT_EQ(score.scoreText()->text(), c.text);
    EXPECT_DOUBLE_EQ(score.bar()->progress(), c.progress) << c.text;
    EXPECT_EQ(score.isObjectiveReached(), c.reached) << c.text;
    EXPECT_EQ(score.scoreObjective(), c.objective);
    // An empty bar shows only its background.
    EXPECT_EQ(score.bar()->fill()->visible, c.progress > 0) << c.text;
    EXPECT_TRUE(score.bar()->background()->visible);
    score.dispose();
  }
}

TEST(Score, TheLevelLabelSpeaksThePlayersLanguageAndIgnoresItsValue) {
  Headless world;
  for (int lang : {0, 1}) {
    Locale::lang = lang;
    Progression level(1);
    EXPECT_EQ(level.label()->text(), lang ? "Niveau 1" : "Level 1");
    // The value is stored and can be read back, but the label keeps the level given to the
    // constructor.
    level.setValue(812);
    EXPECT_EQ(level.value(), 812);
    EXPECT_EQ(level.label()->text(), lang ? "Niveau 1" : "Level 1");
    EXPECT_EQ(level.label()->name, "txtLevel");
    level.dispose();
  }
  // The language is global, so it is set back for the tests that follow.
  Locale::lang = -1;
}

}  // namespace
