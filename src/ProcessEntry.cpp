// The process entry: reads the command line, builds the runtime and runs
// the game in a window, or headless for scripts and screenshots.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "Main.h"
#include "game/AccessNames.h"
#include "game/AppIcon.h"
#include "game/ArtCatalogue.h"
#include "game/Assets.h"
#include "game/BuildConfig.h"
#include "game/Registry.h"
#include "game/WebLinks.h"
#include "game/meta/LocalNotifications.h"
#include "game/meta/OutsideServices.h"
#include "game/playtest/Playtest.h"
#include "game/screens/SandboxScreen.h"
#include "game/screens/Screens.h"
#include "game/tools/ArtGallery.h"
#include "game/tools/GameLaunch.h"
#include "game/tools/TileContrast.h"
#include "game/tools/UiGallery.h"
#include "mavik/access/MvkAccess.h"
#include "mavik/core/MvkCore.h"
#include "mavik/fx/MvkMotion.h"
#include "mavik/meta/MvkAdOverlay.h"
#include "mavik/save/MvkSave.h"
#include "mavik/ui/MvkFocus.h"
#include "mavik/utils/MvkArt.h"
#include "platform/DataDir.h"
#include "platform/Memory.h"
#include "platform/access/AtspiBridge.h"
#include "platform/app/App.h"
#include "platform/app/DisplayTiming.h"
#include "platform/app/EntryGuard.h"
#include "platform/app/ErrorBox.h"
#include "platform/app/Harness.h"
#include "platform/app/Options.h"
#include "platform/app/Script.h"
#include "platform/app/SessionRecorder.h"
#include "platform/app/StopSignals.h"
#include "platform/app/UrlOpener.h"
#include "platform/config/DesktopMotion.h"
#include "platform/config/RemoteConfigFile.h"
#include "platform/files/RegularFile.h"
#include "platform/random/Random.h"
#include "platform/services/DesktopNotificationService.h"
#include "platform/services/DesktopShare.h"
#include "platform/services/LogAnalytics.h"
#include "platform/services/Services.h"
#include "platform/services/SimulatedAdService.h"
#include "platform/sound/SoundGroup.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveFolder.h"
#include "platform/time/WallClock.h"

namespace {

constexpr int WINDOW_ICON_SIZE = 64;  // pixels: the task bar scales it

// The device's language code, as a phone reports it ("fr-FR").
std::string systemLanguage() {
  std::string code = "en-US";
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) {
      code = locales[0].language;
      if (locales[0].country) code += std::string("-") + locales[0].country;
    }
    SDL_free(locales);
  }
  return code;
}

int fail(const std::string& message, int status) {
  errorLine(message);
  return status;
}

// The game can not start on this save folder: one line, and in a window a
// message box first, since a player who started it from a menu sees no
// terminal.
int refuse(const std::string& message, const Options& options) {
  errorLine(message);
  if (!options.headless) ErrorBox::show("Ondrix", excerpt(message, 400));
  return EntryGuard::FAILED;
}

// One game at a time per save folder, and only on a folder that can keep
// its files: every mode that saves the profile checks it and takes the
// folder's lock before anything is shown. A headless --script or --frames
// run saves the profile like the game, so it takes the lock too.
int openSaveFolder(const Options& options) {
  auto folder = std::make_shared<SaveFolder>(KeyValueStore::folder());
  std::string why, named = excerpt(folder->path(), PATH_EXCERPT);
  if (!folder->open(why)) return refuse("the save folder " + named + " " + why, options);
  switch (folder->lock(why)) {
    case SaveFolder::Lock::Taken:
      break;
    case SaveFolder::Lock::Held:
      return refuse("another game is running on the save folder " + named +
                        " (one game at a time per save folder)",
                    options);
    case SaveFolder::Lock::Failed:
      return refuse("the save folder " + named + " " + why, options);
  }
  if (!folder->probeWrite(why)) return refuse("the save folder " + named + " " + why, options);
  KeyValueStore::useFolder(folder);
  return 0;
}

// The options a replay of a recorded session needs besides the script and
// the save folder: the language, and what chose the first screen and the services.
std::string replayOptions(const Options& o, const AppConfig& config) {
  // Each value quoted for the shell: nothing it holds can end the heading's comment.
  std::string args = "--lang " + SessionRecorder::shellWord(config.device.languageCode);
  if (o.level) args += " --level " + std::to_string(*o.level);
  if (o.sandbox) args += " --sandbox " + std::to_string(*o.sandbox);
  if (o.tutorial) args += " --tutorial";
  if (o.skins) args += " --skins";
  if (o.ads != "none") args += " --ads " + o.ads;
  if (!o.remoteConfig.empty())
    args += " --remote-config " + SessionRecorder::shellWord(o.remoteConfig);
  return args;
}

}  // namespace

// Under LeakSanitizer: fontconfig keeps what it scans for the process's lifetime.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace {
int run(const Options& options, EntryGuard& guard, std::chrono::steady_clock::time_point started);
}  // namespace

int main(int argc, char** argv) {
  auto started = std::chrono::steady_clock::now();
  Memory::returnLargeBlocks();
  Options options;
  std::string error;
  if (!Options::parse(std::vector<std::string>(argv + 1, argv + argc), options, error))
    return fail(error, 2);
  if (options.help) {
    std::fputs(Options::usage().c_str(), stdout);
    return 0;
  }
  EntryGuard guard;
  return guard.run([&] { return run(options, guard, started); });
}

namespace {

int run(const Options& options, EntryGuard& guard, std::chrono::steady_clock::time_point started) {
  std::string error;
  // SDL's own handlers would turn a stop signal into an event that a
  // headless run never reads; ours are installed below, the tools keep the
  // default (they end at once, and hold nothing of the player's).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (options.headless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Nothing to hear: no sound device, no mixing thread, no clip decoded.
    SoundGroup::forgoDevice();
  }
  // A recorded session's script opens with what its run needs: the
  // device's size, the seed and the calendar time at start-up.
  std::string scriptText;
  Script::Start start;
  // Known before the script is read: a recording may not hold them.
  GameLaunch::addScriptFixtures();
  if (!options.script.empty() && (!Script::read(options.script, scriptText, error) ||
                                  !Script::readStart(scriptText, options.script, start, error))) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Headless runs see a calendar that stands still unless a script moves it.
  if (start.clockMs)
    WallClock::set(*start.clockMs);
  else if (options.headless)
    WallClock::set(WallClock::nowMs());
  if (!options.saveDir.empty()) setenv("ONDRIX_SAVE_DIR", options.saveDir.c_str(), 1);
  if (!options.dataDir.empty()) DataDir::setRoot(options.dataDir);
  if (options.playtest || options.tune) {
    // No window, no sound, no art: the level table and the board's rules.
    guard.doing("playtesting the levels");
    Playtest::Settings settings;
    settings.rows = options.tune ? *options.tune : *options.playtest;
    settings.tune = options.tune.has_value();
    settings.target = options.target;
    settings.levels = options.levels;
    settings.compare = options.compare;
    settings.moves = options.moves;
    if (options.games) settings.games = *options.games;
    if (!options.bot.empty()) settings.bot = options.bot;
    if (options.seed) settings.seed = *options.seed;
    settings.reportDir = options.report;
    if (options.jobs) settings.jobs = *options.jobs;
    return Playtest::run(settings, stdout, stderr);
  }
  // The art the start-up checks, read on other threads while it gets there.
  std::vector<std::string> art;
  for (const ArtCatalogue::Need& need : ArtCatalogue::needs()) art.push_back(need.name);
  MvkArt::readAhead(art);
  struct ReadingFinished {
    ~ReadingFinished() { MvkArt::finishReading(); }
  } readingFinished;
  uint64_t seed = start.seed ? *start.seed : options.seed ? *options.seed : std::random_device{}();
  Random::main().seed(seed);
  guard.doing("reading the fonts");
  Assets::requireFonts();
  try {
    BuildConfig::load();
  } catch (const std::exception& e) {
    return fail(e.what(), 3);  // the build's own file: a fault to fix, not to guess around
  }
  WebLinks::termsOfService = BuildConfig::TERMS_OF_SERVICE_URL;
  WebLinks::privacyPolicy = BuildConfig::PRIVACY_POLICY_URL;
  if (!options.gallery.empty()) {
    guard.doing("drawing the art sheet " + options.gallery);
    if (!writeArtGallery(options.gallery, options.galleryScale))
      return fail("cannot write " + options.gallery, 3);
    return 0;
  }
  if (!options.tileContrast.empty()) {
    guard.doing("measuring the tiles' contrast into " + options.tileContrast);
    // --screenshot names the sheets of drawn tiles: one per palette, by its index.
    std::string stem = options.screenshot;
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".png") == 0)
      stem.resize(stem.size() - 4);
    if (!TileContrast::write(options.tileContrast, options.galleryScale, stem))
      return fail("cannot write " + options.tileContrast, 3);
    return 0;
  }
  if (!options.galleryUi.empty()) {
    guard.doing("drawing the toolkit sheet " + options.galleryUi);
    if (!writeUiGallery(options.galleryUi, options.galleryScale))
      return fail("cannot write " + options.galleryUi, 3);
    return 0;
  }

  // From here on SIGTERM, SIGINT and SIGHUP end the run as a quit does.
  StopSignals::install();
  // The sandbox has no profile: it neither saves nor locks.
  if (!options.sandbox) {
    guard.doing("opening the save folder");
    if (int refused = openSaveFolder(options)) return refused;
  }
  // Outside services: only what the command line asks for; nothing leaves
  // the machine. The analytics log is a new or a regular file, checked now.
  std::shared_ptr<LogAnalytics> analyticsLog;
  if (!options.analyticsLog.empty()) {
    analyticsLog = std::make_shared<LogAnalytics>(options.analyticsLog);
    if (!analyticsLog->log().ok())
      return fail("the analytics log " + excerpt(options.analyticsLog, PATH_EXCERPT) + " " +
                      analyticsLog->log().error(),
                  3);
    Services::analytics = analyticsLog;
  }

  guard.doing("opening the display");
  AppConfig config;
  config.headless = options.headless;
  // A size asked for (--size, or a recorded session's) is kept; else a
  // portrait screen is filled.
  config.fillPortraitScreen = !options.sizeGiven && !start.width;
  config.device.screenWidth = start.width.value_or(options.width);
  config.device.screenHeight = start.height.value_or(options.height);
  config.device.languageCode = options.lang.empty() ? systemLanguage() : options.lang;
  config.device.manufacturer = SDL_GetPlatform();
  App app(config);
  if (!app.ok()) return fail(app.error(), 3);
  if (options.verbose)
    std::fprintf(stderr, "ondrix: drawing with %s\n", app.renderer().description().c_str());
  // The window shows the game's icon; art that can not be read leaves the system's.
  if (!options.headless) {
    try {
      app.setIcon(*AppIcon::draw(AppIcon::PROGRAM, DataDir::path("art"), WINDOW_ICON_SIZE));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "ondrix: the window has no icon of its own: %s\n", e.what());
    }
  }
  // A simulated display: at once for a script or a headless run, else in real time.
  bool scripted = options.headless || !options.script.empty() || options.frames;
  if (options.displayHz)
    app.setDisplayTiming(
        DisplayTiming::simulated(*options.displayHz, options.displayJitter, seed, scripted));
  // Recording starts before the game does: its start-up reads the calendar too.
  std::unique_ptr<SessionRecorder> recorder;
  if (!options.record.empty()) {
    recorder = SessionRecorder::start(app, options.record, seed, replayOptions(options, config),
                                      error, KeyValueStore::folder());
    if (!recorder)
      return fail("cannot record into " + excerpt(options.record, PATH_EXCERPT) + ": " + error, 3);
  }

  // The desktop's notification server, polled by the loop so that a notice
  // due while the game is away shows; headless runs (tests, scripts) show none.
  if (!options.headless) {
    auto notifications = std::make_shared<DesktopNotificationService>();
    LocalNotifications::useService(notifications);
    app.everyLoop([notifications](bool active) { notifications->poll(active); });
    app.everyLoop([](bool) { SoundGroup::checkDevice(); });
  }

  // Reduced motion as asked, or as the desktop wants it (a window's game only:
  // a headless run is the same on every machine).
  MvkMotion::reduced =
      options.reduceMotion || (!options.headless && DesktopMotion::animationsOff());

  // The keyboard's focus hears the keys first; the back key's routing comes after it.
  MvkFocus::install(app.stage());
  // A screen reader hears the game where the desktop's accessibility bus
  // runs; elsewhere nothing is started.
  AccessNames::install();
  std::unique_ptr<AtspiBridge> access;
  if (!options.headless) access = AtspiBridge::connect("Ondrix", MvkAccess::source());
  struct AccessShutDown {
    ~AccessShutDown() { MvkAccess::uninstall(); }
  } accessShutDown;
  if (access) {
    access->place = [&app](const Rect& r, bool screen) {
      App::WindowSize size = app.windowSize();
      double kx = size.pixelWidth > 0 ? double(size.pointWidth) / size.pixelWidth : 1;
      double ky = size.pixelHeight > 0 ? double(size.pointHeight) / size.pixelHeight : 1;
      Rect out{r.x * kx, r.y * ky, r.width * kx, r.height * ky};
      int wx = 0, wy = 0;
      if (screen && app.window()) SDL_GetWindowPosition(app.window(), &wx, &wy);
      out.x += wx, out.y += wy;
      return out;
    };
    MvkAccess::install(app.stage(), *access);
    app.everyLoop([bridge = access.get()](bool) { bridge->pump(); });
  }

  Services::share = std::make_shared<DesktopShare>();
  if (options.ads == "simulated")
    Services::ads = std::make_shared<SimulatedAdService>(MvkAdOverlay::presenter("_Heavitas"));
  // The screens go before the runtime does, also when a step throws.
  struct ScreensShutDown {
    ~ScreensShutDown() { MvkCore::shutdown(); }
  } screensShutDown;

  Harness harness(app);
  harness.refToStage = [](Point p) {
    Point offset;
    if (auto screen = MvkCore::currentScreen) offset = {screen->x, screen->y};
    return Point{p.x * MvkCore::scale + offset.x, p.y * MvkCore::scale + offset.y};
  };

  // The desktop's remote configuration, delivered once as the application starts.
  if (auto remote = RemoteConfigFile::readAtStart(options.remoteConfig))
    OutsideServices::applyRemoteConfig(RemoteConfig(*remote));

  // A headless run opens no browser, and tells of none missing; in a window
  // an opener that finds no browser says so.
  if (options.headless) WebLinks::browser = [](const std::string&) { return true; };
  UrlOpener::failed = WebLinks::tellNoBrowser;
  app.everyLoop([](bool) { UrlOpener::poll(); });
  try {
    if (options.sandbox) {
      guard.doing("opening the sandbox of level " + std::to_string(*options.sandbox));
      // The board alone, with its own keys: no profile, no start-up.
      app.stage().addChild(std::make_shared<MvkCore>(480, 800));
      // The board's own seed: a playtest's game, given its seed, plays again.
      uint64_t seed = options.seed ? *options.seed : SandboxScreen::newSeed();
      MvkCore::switchToScreen(std::make_shared<SandboxScreen>(*options.sandbox, seed, options.bot));
    } else {
      // The application: its attachment is the whole start-up, and opens the
      // terms on the first run, then the title (or the level a tool asks for).
      guard.doing("starting the game");
      auto application = std::make_shared<Main>();
      if (options.level || options.tutorial || options.skins) {
        application->firstScreen = [&options] {
          if (options.skins)
            Screens::openSkins();
          else if (options.tutorial)
            GameLaunch::openTutorial();
          else
            GameLaunch::openLevel(*options.level);
        };
      }
      app.stage().addChild(application);
    }
    // The music started as the application was built: the device was tried then.
    if (SoundGroup::deviceFailed()) fail("no sound device, the game plays silently", 0);
  } catch (const std::exception& e) {
    // A level table or art the game can not use: one line, nothing shown.
    MvkCore::shutdown();
    return fail(e.what(), 3);
  }

  guard.doing("running the game");
  int status = 0;
  if (!options.script.empty()) {
    guard.doing("running the script " + options.script);
    // With --frames too, the run ends at whichever comes first.
    if (options.frames) harness.stopAfter(*options.frames);
    status = Script::runText(harness, scriptText, options.script, error);
    if (status != 0) std::fprintf(stderr, "%s\n", excerpt(error, 400).c_str());
  } else if (options.frames) {
    harness.frames(*options.frames);
  } else if (options.headless) {
    harness.frames(1);
  } else {
    app.runWindowed();
  }
  recorder.reset();  // the ticks after the last input close the recording

  if (auto shown = app.renderer().firstFrameShown(); shown && options.verbose) {
    // On the monotonic clock, so that a launcher can tell the time from its own start.
    double at = std::chrono::duration<double>(shown->time_since_epoch()).count();
    double after = std::chrono::duration<double, std::milli>(*shown - started).count();
    std::fprintf(stderr,
                 "ondrix: first frame shown at %.6f s of the monotonic clock, %.1f ms after main\n",
                 at, after);
  }
  if (!options.screenshot.empty() && !harness.writeScreenshot(options.screenshot))
    status = fail("cannot write " + excerpt(options.screenshot, PATH_EXCERPT), 3);
  if (!options.dumpTree.empty() && !harness.writeTree(options.dumpTree))
    status = fail("cannot write " + excerpt(options.dumpTree, PATH_EXCERPT), 3);
  // The screens go as on every exit (a gift being opened is paid and saved).
  MvkCore::shutdown();
  // A run whose last save failed has progress that is not on disk: it is no success.
  if (MvkCore::localSave && MvkCore::localSave->lastWriteFailed()) {
    errorLine("the progress since the last good save is not on disk (" +
              excerpt(KeyValueStore::folder(), PATH_EXCERPT) + ")");
    if (status == 0) status = 3;
  }
  if (analyticsLog && !analyticsLog->log().ok() && status == 0) status = 3;  // said when it failed
  // Stopped by a signal: the shell's convention, 128 + the signal.
  if (int signal = StopSignals::received()) status = 128 + signal;
  // What the registry shares goes while the runtime it was drawn for still exists.
  Registry::vessaAds = nullptr;
  Registry::globalBG = nullptr;
  Services::reset();
  LocalNotifications::useService(nullptr);
  return status;
}

}  // namespace
