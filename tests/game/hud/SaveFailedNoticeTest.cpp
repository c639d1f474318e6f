// A save folder made read-only while the game runs: the first save that
// fails is told, on screen and in one line on standard error, the saves
// that fail after it are not told again, the last good save stays on disk,
// and once the folder takes writes again the next save puts everything there.
#include "game/hud/SaveFailedNotice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "mavik/core/MvkScreen.h"
#include "mavik/save/MvkSave.h"
#include "support/AppWorld.h"
#include "support/Mounts.h"
#include "support/SaveTestDir.h"

namespace {

nlohmann::json onDisk(const std::string& folder) {
  return nlohmann::json::parse(SaveTestDir::read(folder + "/Vessa.json"))["player0"];
}

TEST(SaveFailedNotice, AFolderMadeReadOnlyMidSessionIsToldOnceAndTheNextGoodSaveCatchesUp) {
  SaveTestDir dir;
  std::filesystem::create_directories(dir.file("source"));
  TestMount mount = TestMount::bind(dir.file("source"), dir.file("save"));
  if (!mount.ok()) GTEST_SKIP() << mount.why();
  std::string folder = dir.file("save");
  SaveTestDir::write(folder + "/Vessa.json",
                     R"({"player0":{"hasValidatedConsent":true,"hasSeenTuto":true}})");
  AppWorld world(folder);
  world.start();
  ASSERT_EQ(world.screenName(), "titleScreen");
  ASSERT_TRUE(mount.setReadOnly(true));

  testing::internal::CaptureStderr();
  ASSERT_TRUE(world.harness().tapNode("btnPlay"));  // a game started: saved at once
  world.harness().wait(0.5);
  EXPECT_EQ(world.screenName(), "gameScreen");
  EXPECT_FALSE(MvkCore::localSave->saveAll()) << "still read-only";
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "ondrix: can not save the progress in " + folder +
                     ": the folder is read-only (the last good save is kept; the next save "
                     "tries again)\n");
  Node* title = world.harness().find("SmallMessage/txtTitle");
  Node* reason = world.harness().find("SmallMessage/txtMessage");
  ASSERT_TRUE(title && reason && world.shown("SmallMessage"));
  EXPECT_EQ(*title->text(), "Progress can not be saved");
  EXPECT_EQ(*reason->text(), "Folder read-only");
  EXPECT_TRUE(MvkCore::localSave->lastWriteFailed());
  EXPECT_EQ(onDisk(folder)["nbTotalGames"], 0) << "the last good save is kept";
  world.harness().wait(SaveFailedNotice::NOTICE_TIME);
  EXPECT_FALSE(world.harness().find("SmallMessage")) << "a transient message";

  ASSERT_TRUE(mount.setReadOnly(false));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(MvkCore::localSave->saveAll());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(MvkCore::localSave->lastWriteFailed());
  EXPECT_EQ(onDisk(folder)["nbTotalGames"], 1);

  // Failing again after a good save is a new failure: told again.
  ASSERT_TRUE(mount.setReadOnly(true));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(MvkCore::localSave->saveAll());
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  ASSERT_TRUE(mount.setReadOnly(false));
}

TEST(SaveFailedNotice, TheReasonInAFewWordsInEachLanguage) {
  EXPECT_EQ(SaveFailedNotice::reason(ENOSPC, 0), "Disk full");
  EXPECT_EQ(SaveFailedNotice::reason(EDQUOT, 1), "Disque plein");
  EXPECT_EQ(SaveFailedNotice::reason(EROFS, 0), "Folder read-only");
  EXPECT_EQ(SaveFailedNotice::reason(EACCES, 1), "Dossier protégé");
  EXPECT_EQ(SaveFailedNotice::reason(EIO, 0), "Disk error");
}

}  // namespace
