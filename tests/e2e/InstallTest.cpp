// cmake --install into a fresh prefix: the program, its data, the desktop
// entry, the metadata, the icons and the manual page land in the standard
// places, a notice names an icon that is installed, and the installed program
// starts headless with nothing telling it where its data is.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/Locale.h"
#include "game/Registry.h"
#include "game/meta/LocalNotifications.h"
#include "platform/services/DesktopNotificationService.h"
#include "support/FakeNotificationService.h"
#include "support/Shell.h"

namespace fs = std::filesystem;

namespace {

// The icon the game's notices name: the notices themselves, as leaving the
// game schedules them.
std::string noticeIcon() {
  Registry::player = std::make_shared<Player>("player0");
  Locale::lang = 0;
  auto service = std::make_shared<FakeNotificationService>();
  LocalNotifications::useService(service);
  LocalNotifications::init();
  LocalNotifications::addAllNotifications();
  std::string icon;
  for (auto& [id, request] : service->pending) {
    EXPECT_TRUE(icon.empty() || request.icon == icon) << "notices name two icons";
    icon = request.icon;
  }
  LocalNotifications::resetForTests();
  Registry::resetForTests();
  Locale::lang = -1;
  EXPECT_FALSE(icon.empty()) << "no notice was scheduled";
  return icon;
}

TEST(Install, TheInstalledProgramFindsItsOwnDataAndStarts) {
  fs::path dir = fs::path(ONDRIX_TEST_TMP) / "install";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path prefix = dir / "prefix";
  std::string out;
  ASSERT_EQ(Shell::run(std::string("'") + ONDRIX_CMAKE + "' --install '" + ONDRIX_BUILD_DIR +
                           "' --prefix '" + prefix.string() + "'",
                       dir / "install.log", out),
            0)
      << out;

  for (const char* file :
       {"games/ondrix", "share/games/ondrix/levels.tsv", "share/games/ondrix/art/GameLogo.svg",
        "share/games/ondrix/fonts/Heavitas.otf", "share/games/ondrix/sounds/SndBGM2.ogg",
        "share/applications/io.github.ondrix.Ondrix.desktop",
        "share/metainfo/io.github.ondrix.Ondrix.metainfo.xml", "share/man/man6/ondrix.6.gz",
        "share/doc/ondrix/copyright", "share/doc/ondrix/changelog.gz"})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

  std::ifstream desktop(prefix / "share/applications/io.github.ondrix.Ondrix.desktop");
  std::string entry((std::istreambuf_iterator<char>(desktop)), {});
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Ondrix\n",
                           "\nExec=ondrix\n", "\nIcon=ondrix\n", "\nCategories=Game;"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;

  // The program's icon and the one every notice names, at every size: the
  // desktop shows the notice's icon by its name in the theme, the program's prefixed.
  std::string notices = DesktopNotificationService::themeIcon(noticeIcon());
  EXPECT_EQ(notices.rfind("ondrix-", 0), 0u) << notices;
  for (const std::string& name : {std::string("ondrix"), notices}) {
    for (int size : {48, 64, 128, 256, 512}) {
      std::string s = std::to_string(size);
      fs::path png = prefix / "share/icons/hicolor" / (s + "x" + s) / "apps" / (name + ".png");
      cairo_surface_t* icon = cairo_image_surface_create_from_png(png.c_str());
      ASSERT_EQ(cairo_surface_status(icon), CAIRO_STATUS_SUCCESS) << png;
      EXPECT_EQ(cairo_image_surface_get_width(icon), size);
      EXPECT_EQ(cairo_image_surface_get_height(icon), size);
      // Opaque in the middle, transparent in the rounded-off corner.
      auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(icon));
      int stride = cairo_image_surface_get_stride(icon) / 4;
      EXPECT_EQ(px[size / 2 * stride + size / 2] >> 24, 0xFFu) << png;
      EXPECT_EQ(px[1 * stride + 1] >> 24, 0u) << png;
      cairo_surface_destroy(icon);
    }
  }

  // Started from elsewhere, with no data folder named and none in the environment.
  std::string program = "cd '" + dir.string() + "' && env -u ONDRIX_DATA_DIR '" +
                        (prefix / "games/ondrix").string() + "' --headless --save-dir '" +
                        (dir / "save").string() + "' --sandbox 3 --frames 30";
  fs::path shot = dir / "shot.png";
  EXPECT_EQ(Shell::run(program + " --screenshot '" + shot.string() + "'", dir / "run.log", out), 0)
      << out;
  EXPECT_TRUE(fs::is_regular_file(shot));
  // It reads the installed copy, not the source tree's: take a picture away
  // from the installed data and the start fails on it.
  fs::remove(prefix / "share/games/ondrix/art/BGLandscape.svg");
  EXPECT_EQ(Shell::run(program, dir / "broken.log", out), 3) << out;
  EXPECT_NE(out.find("BGLandscape"), std::string::npos) << out;
}

}  // namespace
