// The process entry: reads the command line, builds the runtime and runs
// the game in a window, or headless for scripts and screenshots.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/BuildConfig.h"
#include "game/Registry.h"
#include "game/screens/SandboxScreen.h"
#include "game/tools/ArtGallery.h"
#include "game/tools/UiGallery.h"
#include "mavik/core/MvkCore.h"
#include "mavik/core/MvkScreen.h"
#include "platform/DataDir.h"
#include "platform/app/App.h"
#include "platform/app/Harness.h"
#include "platform/app/Options.h"
#include "platform/app/Script.h"
#include "platform/config/RemoteConfigFile.h"
#include "platform/random/Random.h"

namespace {

// The device's language code, as a phone reports it ("fr-FR").
std::string systemLanguage() {
  // Stays the answer when SDL reports no locale. SDL lists locales by preference and ends the list
  // with a null language, so the first entry is enough; its country may be null, which gives "fr"
  // rather than "fr-FR".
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

// Returns the status it is given, so main can report and leave in one statement: 2 for a bad
// command line, 3 for what fails later.
int fail(const std::string& message, int status) {
  std::fprintf(stderr, "ondrix: %s\n", message.c_str());
  return status;
}

}  // namespace

// Under LeakSanitizer: fontconfig keeps what it scans for the process's lifetime.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!Options::parse(std::vector<std::string>(argv + 1, argv + argc), options, error))
    return fail(error, 2);
  if (options.help) {
    std::fputs(Options::usage().c_str(), stdout);
    return 0;
  }
  if (options.headless) {
    // SDL reads these variables when its video and audio start, so they have to be set before the
    // App is built. The last argument replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  if (!options.saveDir.empty()) setenv("ONDRIX_SAVE_DIR", options.saveDir.c_str(), 1);
  if (!options.dataDir.empty()) DataDir::setRoot(options.dataDir);
  // A seed from the command line makes the random draws repeatable; without one each run starts
  // from a fresh seed.
  Random::main().seed(options.seed ? *options.seed : std::random_device{}());
  try {
    BuildConfig::load();
  } catch (const std::exception& e) {
    return fail(e.what(), 3);  // the build's own file: a fault to fix, not to guess around
  }
  // The remote configuration, delivered once at start-up.
  if (auto remote = RemoteConfigFile::readAtStart(options.remoteConfig)) {
    Registry::applyRemotePrices([&](const std::string& key, const std::string& byDefault) {
      return RemoteConfigFile::valueAsText(*remote, key, byDefault);
    });
  }
  // The two sheets are written and the process ends before the App and the core are built.
  if (!options.gallery.empty()) {
    if (!writeArtGallery(options.gallery, options.galleryScale))
      return fail("cannot write " + options.gallery, 3);
    return 0;
  }
  if (!options.galleryUi.empty()) {
    if (!writeUiGallery(options.galleryUi, options.galleryScale))
      return fail("cannot write " + options.galleryUi, 3);
    return 0;
  }

  AppConfig config;
  config.headless = options.headless;
  config.device.screenWidth = options.width;
  config.device.screenHeight = options.height;
  // A language given on the command line wins over the system's.
  config.device.languageCode = options.lang.empty() ? systemLanguage() : options.lang;
  config.device.manufacturer = SDL_GetPlatform();
  App app(config);
  if (!app.ok()) return fail(app.error(), 3);

  auto core = std::make_shared<MvkCore>(480, 800);
  app.stage().addChild(core);

  Harness harness(app);
  // Turns a script's point into stage pixels: scaled first, then moved by the current screen's
  // position. With a scale of 2 and a screen at x = 40, x = 100 becomes 240. The screen is looked
  // up at each call, since it may change during a script.
  harness.refToStage = [](Point p) {
    Point offset;
    if (auto screen = MvkCore::currentScreen) offset = {screen->x, screen->y};
    return Point{p.x * MvkCore::scale + offset.x, p.y * MvkCore::scale + offset.y};
  };

  if (options.sandbox) {
    try {
      MvkCore::switchToScreen(std::make_shared<SandboxScreen>(*options.sandbox));
    } catch (const std::exception& e) {
      // The core already exists here, so this early way out shuts it down as the normal end does.
      MvkCore::shutdown();
      return fail(e.what(), 3);  // a level table the game cannot play
    }
  }

  int status = 0;
  // The first case that applies wins: a script, then a number of frames, then a single frame when
  // headless, and the window last. A headless run without instructions therefore ends by itself.
  if (!options.script.empty()) {
    status = Script::run(harness, options.script, error);
    if (status != 0) std::fprintf(stderr, "%s\n", error.c_str());
  } else if (options.frames) {
    harness.frames(*options.frames);
  } else if (options.headless) {
    harness.frames(1);
  } else {
    app.runWindowed();
  }

  // Both files are written before the shutdown, while the screen is still there to draw, and also
  // after a failed script. A failed write replaces the script's status with 3.
  if (!options.screenshot.empty() && !harness.writeScreenshot(options.screenshot))
    status = fail("cannot write " + options.screenshot, 3);
  if (!options.dumpTree.empty() && !harness.writeTree(options.dumpTree))
    status = fail("cannot write " + options.dumpTree, 3);
  MvkCore::shutdown();
  return status;
}
