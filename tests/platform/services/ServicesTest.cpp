/*
 * Exercises the service layer from the callers' side: static calls with nothing installed, an
 * analytics log read back as JSON lines, the choice of a folder for shared pictures and the files
 * written there, simulated rewarded videos, and the command line options that select services. The
 * tests share process-wide state: the installed services, the main frame clock, the save folder,
 * the environment and the current directory. A test that changes one of these puts it back before
 * it ends, or its expectations would depend on which test ran earlier. Time passes only when a
 * test advances the frame clock, so no test sleeps.
 */
#include "platform/services/Services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/app/Options.h"
#include "platform/display/Bitmap.h"
#include "platform/services/DesktopShare.h"
#include "platform/services/LogAnalytics.h"
#include "platform/services/SimulatedAdService.h"
#include "platform/store/KeyValueStore.h"
#include "platform/time/FrameClock.h"
#include "support/SaveTestDir.h"

using json = nlohmann::json;

namespace {

// Parses each line on its own, so a torn or blank line throws and fails the calling test. The
// newline that ends the last event adds no empty entry, because getline stops there.
std::vector<json> lines(const std::string& path) {
  std::vector<json> out;
  std::istringstream in(SaveTestDir::read(path));
  for (std::string l; std::getline(in, l);) out.push_back(json::parse(l));
  return out;
}

// Sets an environment variable for one test and puts back what was there.
class EnvGuard {
 public:
  // A value of nullopt removes the variable, which is not the same as setting it to an empty text.
  EnvGuard(const char* name, const std::optional<std::string>& value) : name_(name) {
    // Copied into a string before setenv runs, since the pointer from getenv may not survive a
    // change to the variable.
    if (const char* v = std::getenv(name)) old_ = v;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, and the destructor uses it again, so the name must outlive the
  // guard; string literals do.
  const char* name_;
  // Empty when the variable did not exist, which tells the destructor to unset it instead of
  // leaving an empty one behind.
  std::optional<std::string> old_;
};

}  // namespace

TEST(Services, EveryCallIsHarmlessWithoutServices) {
  Services::reset();
  Services::addProgressionEvent(1, "nbGame1");
  Services::addResourceEvent(2, "coins", 100, "UseJokerShuffle", "InGameJokerShuffle");
  Services::logSocialEvent("fb_mobile_level_achieved", {{"score", 12}});
  EXPECT_FALSE(Services::hasSocialEvents());
  Bitmap picture(4, 4);
  EXPECT_EQ(Services::sharePicture("https://example.org", picture).kind, ShareOutcome::Handed);
}

TEST(Services, TheAnalyticsLogAppendsOneJsonLinePerEvent) {
  SaveTestDir dir;
  std::string path = dir.file("events.jsonl");
  SaveTestDir::write(path, "{\"kind\":\"earlier run\",\"fields\":{},\"time\":0}\n");
  FrameClock::main().reset();
  // This is where the time of 2.5 in the progression event below comes from.
  FrameClock::main().advance(2.5);
  auto log = std::make_shared<LogAnalytics>(path);
  Services::analytics = log;
  AnalyticsConfig config;
  config.resourceCurrencies = {"coins"};
  config.resourceItemTypes = {"joker_shuffle", "skin_number"};
  config.gameKeyAndroid = "fedcba9876543210fedcba9876543210";
  config.gameSecretAndroid = "0123456789abcdef0123456789abcdef01234567";
  config.gameKeyIos = "00112233445566778899aabbccddeeff";
  config.gameSecretIos = "89abcdef0123456789abcdef0123456789abcdef";
  EXPECT_TRUE(log->initialize(config));
  Services::addProgressionEvent(Analytics::Start, "nbGame12");
  Services::addResourceEvent(Analytics::Sink, "coins", 100, "UseJokerShuffle",
                             "InGameJokerShuffle");
  std::string received;
  log->setRemoteConfigListener(
      [&](const RemoteConfig& v) { received = v.valueAsText("COST_SHUFFLE", "?"); });
  log->deliverRemoteConfig(
      RemoteConfig(std::map<std::string, std::string>{{"COST_SHUFFLE", "150"}}));
  // The local pointer still holds the log while the file is read below, so the events must reach
  // the file without waiting for the log's destructor.
  Services::reset();
  FrameClock::main().reset();

  auto all = lines(path);
  // One seeded line, then configure, progression, resource and remoteConfig.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[0]["kind"], "earlier run");  // appended, never truncated
  EXPECT_EQ(all[1]["kind"], "configure");
  EXPECT_EQ(all[1]["fields"]["resourceCurrencies"], json::array({"coins"}));
  EXPECT_EQ(all[1]["fields"]["resourceItemTypes"], json::array({"joker_shuffle", "skin_number"}));
  // No key or secret, nor any part of one, reaches the file.
  std::string written = SaveTestDir::read(path);
  // Looking for the first 12 characters catches a key written whole and also one cut short to 12
  // or more.
  for (const std::string& secret :
       {config.gameKeyAndroid, config.gameSecretAndroid, config.gameKeyIos, config.gameSecretIos})
    EXPECT_EQ(written.find(secret.substr(0, 12)), std::string::npos) << secret;
  // The whole object is compared, so an extra field would fail here too.
  EXPECT_EQ(all[2], json::parse(R"({"kind":"progression","time":2.5,
      "fields":{"status":1,"progression":"nbGame12"}})"));
  EXPECT_EQ(all[3]["fields"], json::parse(R"({"flow":2,"currency":"coins","amount":100.0,
      "itemType":"UseJokerShuffle","itemId":"InGameJokerShuffle"})"));
  EXPECT_EQ(all[4]["kind"], "remoteConfig");
  EXPECT_EQ(received, "150");
}

TEST(Services, AnAnalyticsLogThatCannotBeWrittenFailsNobody) {
  SaveTestDir dir;
  LogAnalytics log(dir.path + "/no/such/folder/events.jsonl");
  EXPECT_FALSE(log.initialize({}));
  log.addProgressionEvent(1, "nbGame1");
  // Checks the topmost missing folder: the log must not create parents to make its path work.
  EXPECT_FALSE(std::filesystem::exists(dir.path + "/no"));
}

TEST(DesktopShare, ThePicturesFolderComesFromTheUsersSettingsThenHomeThenTheSaveFolder) {
  SaveTestDir dir;
  std::string home = dir.path + "/home";
  std::filesystem::create_directories(home + "/.config");
  // With XDG_CONFIG_HOME unset, the settings file is looked for in .config under the test's own
  // home, not the real user's.
  EnvGuard h("HOME", home), cfg("XDG_CONFIG_HOME", std::nullopt);
  KeyValueStore::setFolder(dir.path + "/save");
  {
    EnvGuard x("XDG_PICTURES_DIR", dir.path + "/pics");
    EXPECT_EQ(DesktopShare::picturesFolder(), dir.path + "/pics");
    // Nothing in the test makes this folder, so the call itself has created it.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/pics"));
  }
  EnvGuard x("XDG_PICTURES_DIR", std::nullopt);
  // Nothing set and no ~/Pictures: the save folder.
  EXPECT_EQ(DesktopShare::picturesFolder(), dir.path + "/save");
  std::filesystem::create_directories(home + "/Pictures");
  // The same call now answers differently, so the result must not be cached between calls.
  EXPECT_EQ(DesktopShare::picturesFolder(), home + "/Pictures");
  SaveTestDir::write(home + "/.config/user-dirs.dirs",
                     "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  // The settings file wins even though ~/Pictures exists, and $HOME is expanded from the
  // environment.
  EXPECT_EQ(DesktopShare::picturesFolder(), home + "/Bilder");
  // "$HOME/" turns the folder off: back to ~/Pictures.
  SaveTestDir::write(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
  EXPECT_EQ(DesktopShare::picturesFolder(), home + "/Pictures");
  KeyValueStore::setFolder("");
}

TEST(DesktopShare, EachShareWritesANewPngAndNeverOverwritesOne) {
  SaveTestDir dir;
  EnvGuard x("XDG_PICTURES_DIR", dir.path);
  Bitmap picture(20, 10, Bitmap::premultiply(0xFFFF0000));
  DesktopShare share;
  ShareOutcome first = share.share("https://example.org/store", picture);
  ShareOutcome second = share.share("https://example.org/store", picture);
  EXPECT_EQ(first.kind, ShareOutcome::Saved);
  EXPECT_EQ(first.file, dir.path + "/ondrix-share-1.png");
  EXPECT_EQ(second.file, dir.path + "/ondrix-share-2.png");
  std::string bytes = SaveTestDir::read(first.file);
  ASSERT_GT(bytes.size(), 8u);
  // A PNG opens with an eight-byte signature whose bytes 1 to 3 are these letters; byte 0 is not
  // ASCII.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST(DesktopShare, AFolderThatCannotBeWrittenGivesNoPicture) {
  SaveTestDir dir;
  // Every folder tried below is this regular file or a path beneath it, so none can be created.
  // With no folder there is no file name to report, hence the empty one.
  SaveTestDir::write(dir.file("taken"), "a file, not a folder");
  EnvGuard x("XDG_PICTURES_DIR", dir.file("taken") + "/sub");
  EnvGuard h("HOME", dir.file("taken"));
  KeyValueStore::setFolder(dir.file("taken"));
  Bitmap picture(4, 4);
  ShareOutcome outcome = DesktopShare().share("text", picture);
  EXPECT_EQ(outcome.kind, ShareOutcome::Unsaved);
  EXPECT_EQ(outcome.file, "");
  KeyValueStore::setFolder("");
}

TEST(DesktopShare, ARelativeSaveFolderIsTakenFromWhereTheProgramStarted) {
  SaveTestDir dir;
  std::filesystem::create_directories(dir.path + "/home");
  EnvGuard x("XDG_PICTURES_DIR", std::nullopt), cfg("XDG_CONFIG_HOME", std::nullopt);
  EnvGuard h("HOME", dir.path + "/home");  // no ~/Pictures
  auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  KeyValueStore::setFolder("save/./here/");
  EXPECT_EQ(DesktopShare::picturesFolder(), dir.path + "/save/here");
  Bitmap picture(4, 4);
  ShareOutcome outcome = DesktopShare().share("text", picture);
  EXPECT_EQ(outcome.kind, ShareOutcome::Saved);
  EXPECT_EQ(outcome.file, dir.path + "/save/here/ondrix-share-1.png");
  EXPECT_TRUE(std::filesystem::exists(outcome.file));
  KeyValueStore::setFolder("");
  // Leaves the temporary folder before dir is destroyed at the end of the scope.
  std::filesystem::current_path(before);
}

TEST(DesktopShare, APictureThatCannotBeWrittenNamesTheFileMeant) {
  // A folder that lets nobody, not even root, make a file in it.
  EnvGuard x("XDG_PICTURES_DIR", std::string("/proc/self"));
  Bitmap picture(4, 4);
  ShareOutcome outcome = DesktopShare().share("text", picture);
  EXPECT_EQ(outcome.kind, ShareOutcome::Unsaved);
  // Unlike the case with no usable folder, the folder exists here and only creating the file
  // fails, so the outcome still carries the intended name.
  EXPECT_EQ(outcome.file, "/proc/self/ondrix-share-1.png");
}

TEST(SimulatedAdService, AVideoIsReadyASecondAfterItIsAskedForAndShownOnce) {
  FrameClock::main().reset();
  int shown = 0;
  bool watch = true;
  // Stands in for the player and finishes at once, so the reward has already been counted when
  // show() returns.
  SimulatedAdService service([&](SimulatedAdService::Finished done) {
    ++shown;
    done(watch);
  });
  EXPECT_TRUE(service.supportsNetwork("admob"));
  EXPECT_FALSE(service.supportsNetwork("other"));
  auto video = service.createRewarded("unit");
  int rewards = 0;
  video->onRewardEarned = [&](const std::string&, int amount) { rewards += amount; };
  video->show();  // not loaded yet
  EXPECT_EQ(shown, 0);
  video->load();
  FrameClock::main().advance(0.99);
  EXPECT_FALSE(video->isLoaded());
  // The total is now 1.01 seconds. Stopping just short of one second and then just past it keeps
  // the check clear of floating-point rounding.
  FrameClock::main().advance(0.02);
  EXPECT_TRUE(video->isLoaded());
  video->show();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(video->isLoaded());
  // Showing used the video up, so it would need another load() first.
  video->show();
  EXPECT_EQ(shown, 1);
  // A video dropped while loading reports nothing later.
  auto other = service.createRewarded("unit");
  other->load();
  other.reset();
  // Passes the moment the dropped video would have become ready; a pending callback must not touch
  // the destroyed object.
  FrameClock::main().advance(2);
  FrameClock::main().reset();
}

TEST(ServiceOptions, AnalyticsLogAndAds) {
  Options o;
  std::string error;
  // Covers both spellings, the value as the next argument and the value after an equals sign.
  ASSERT_TRUE(Options::parse({"--analytics-log", "/tmp/a.jsonl", "--ads=simulated"}, o, error));
  EXPECT_EQ(o.analyticsLog, "/tmp/a.jsonl");
  EXPECT_EQ(o.ads, "simulated");
  // A fresh object, so the defaults are not masked by the values parsed above.
  Options d;
  ASSERT_TRUE(Options::parse({}, d, error));
  EXPECT_EQ(d.ads, "none");
  EXPECT_EQ(d.analyticsLog, "");
  EXPECT_FALSE(Options::parse({"--ads", "admob"}, d, error));
  EXPECT_EQ(error, "bad value 'admob' for --ads");
  EXPECT_FALSE(Options::parse({"--analytics-log"}, d, error));
  EXPECT_NE(Options::usage().find("--analytics-log"), std::string::npos);
}
