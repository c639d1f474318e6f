// The pause popup's sound switch, over the saved profile.
#include <gtest/gtest.h>

#include "game/Assets.h"
#include "game/hud/PausePopup.h"
#include "mavik/text/MvkText.h"
#include "mavik/ui/MvkButton.h"
#include "support/GameWorld.h"

namespace {

TEST(PausePopup, TheSoundSwitchMutesEverySoundAndTheChoiceIsSaved) {
  GameWorld world(480, 800, 1);
  int restarts = 0, homes = 0, resumes = 0;
  auto popup =
      std::make_shared<PausePopup>([&] { ++restarts; }, [&] { ++homes; }, [&] { ++resumes; });
  world.headless.stage().addChild(popup);
  EXPECT_EQ(popup->txtContent->text(), "PAUSE") << "the same word in French";
  EXPECT_TRUE(popup->btnSound()->selected()) << "pressed while the sound is on";

  // Called directly, not through a tap. The button's look is the opposite of isSoundOff, and the
  // profile, the button and the mixer group are checked together in both directions.
  popup->toggleSound();
  EXPECT_TRUE(world.player().isSoundOff);
  EXPECT_FALSE(popup->btnSound()->selected());
  EXPECT_TRUE(Assets::sfxGroup().mute());
  // Saved: a new start reads it back.
  Player reread("player0");
  MvkSave other;
  other.bind("Vessa");
  // The deleter does nothing because reread lives on the stack and must not be deleted. It is
  // declared before the second MvkSave, so it also outlives it.
  other.registerProfile(std::shared_ptr<Player>(&reread, [](Player*) {}));
  other.registerItem("isSoundOff");
  // This profile never had its sound switched in memory, so the value can have come only from what
  // was saved.
  EXPECT_TRUE(reread.isSoundOff);

  popup->toggleSound();
  EXPECT_FALSE(world.player().isSoundOff);
  EXPECT_TRUE(popup->btnSound()->selected());
  EXPECT_FALSE(Assets::sfxGroup().mute());

  // Each button only calls back; none closes the popup.
  for (const char* name : {"btnHome", "btnRestart", "btnClose"})
    ASSERT_TRUE(world.headless.harness->tapNode(name)) << name;
  EXPECT_EQ(homes, 1);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(resumes, 1);
  EXPECT_FALSE(popup->disposed());
  // Disposed while the three counters its callbacks refer to still exist, since the stage also
  // holds the popup.
  popup->dispose();
}

}  // namespace
