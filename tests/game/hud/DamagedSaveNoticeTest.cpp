// A save damaged beyond its backup: the game starts anew and says so once,
// in one line on standard error and on screen, naming the folder where the
// damaged copies are kept; a save the backup brings back says nothing.
#include "game/hud/DamagedSaveNotice.h"

#include <gtest/gtest.h>

#include "game/Locale.h"
#include "support/AppWorld.h"
#include "support/SaveTestDir.h"

namespace {

const std::string GOOD = R"({"player0":{"hasValidatedConsent":true,"totalCoins":700}})";

TEST(DamagedSaveNotice, ASaveAndABackupBothDamagedAreToldOnceWhereTheCopiesAreKept) {
  struct Case {
    const char *main, *backup;  // null: no such file
    bool told;
    const char* language;
  };
  for (const Case& c :
       {Case{"{\"player0\": {", "garbage", true, "en-US"},
        Case{"{\"player0\": {", nullptr, true, "fr-FR"}, Case{nullptr, "[1, 2", true, "en-US"},
        Case{"{\"player0\": {", GOOD.c_str(), false, "en-US"},
        Case{nullptr, nullptr, false, "en-US"}}) {
    SCOPED_TRACE(std::string(c.main ? c.main : "-") + " / " + (c.backup ? c.backup : "-"));
    SaveTestDir dir;
    if (c.main) SaveTestDir::write(dir.file("Vessa.json"), c.main);
    if (c.backup) SaveTestDir::write(dir.file("Vessa.json.bak"), c.backup);
    testing::internal::CaptureStderr();
    {
      AppWorld world(dir.path, 480, 800, c.language);
      world.start();
      std::string err = testing::internal::GetCapturedStderr();
      Node* title = world.harness().find("SmallMessage/txtTitle");
      Node* where = world.harness().find("SmallMessage/txtMessage");
      if (!c.told) {
        EXPECT_EQ(err, "");
        EXPECT_FALSE(title);
        if (c.backup) {
          EXPECT_EQ(world.player().totalCoins, 700) << "the backup brought it back";
        }
        continue;
      }
      EXPECT_EQ(err, "ondrix: the saved progress in " + dir.path +
                         " was damaged, and so was its backup: a new game starts (the damaged "
                         "copies are kept there as *.damaged-N)\n");
      ASSERT_TRUE(title && where && world.shown("SmallMessage"));
      EXPECT_EQ(*title->text(), Locale::SAVE_DAMAGED[Locale::lang]);
      EXPECT_EQ(Locale::lang, std::string(c.language) == "fr-FR" ? 1 : 0);
      // The path, breakable anywhere: the zero-width spaces aside, the folder.
      std::string shown = *where->text(), plain;
      for (size_t k = 0; k < shown.size(); ++k) {
        if (shown.compare(k, 3, "\u200B") == 0) {
          k += 2;
          continue;
        }
        plain += shown[k];
      }
      EXPECT_EQ(plain, dir.path);
      EXPECT_TRUE(SaveTestDir::exists(dir.file("Vessa.json.damaged-1")));
      EXPECT_EQ(world.player().totalCoins, 0) << "the defaults";
      world.harness().wait(DamagedSaveNotice::NOTICE_TIME);
      EXPECT_FALSE(world.harness().find("SmallMessage")) << "shown for a while, then gone";
    }
    // The next start finds a good save: nothing more is said.
    testing::internal::CaptureStderr();
    AppWorld again(dir.path, 480, 800, c.language);
    again.start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(again.harness().find("SmallMessage"));
  }
}

}  // namespace
