// cmake --install into a fresh prefix: the program, its data, the desktop
// entry and the icon land in the standard places, and the installed program
// starts headless with nothing telling it where its data is.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

int shell(const std::string& cmd, const fs::path& log, std::string& output) {
  int status = std::system((cmd + " >" + log.string() + " 2>&1").c_str());
  std::ifstream in(log);
  output.assign(std::istreambuf_iterator<char>(in), {});
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Install, TheInstalledProgramFindsItsOwnDataAndStarts) {
  fs::path dir = fs::path(ONDRIX_TEST_TMP) / "install";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path prefix = dir / "prefix";
  std::string out;
  ASSERT_EQ(shell(std::string("'") + ONDRIX_CMAKE + "' --install '" + ONDRIX_BUILD_DIR +
                      "' --prefix '" + prefix.string() + "'",
                  dir / "install.log", out),
            0)
      << out;

  for (const char* file : {"bin/ondrix", "share/ondrix/levels.tsv", "share/ondrix/art/GameLogo.svg",
                           "share/ondrix/fonts/Heavitas.otf", "share/ondrix/sounds/SndBGM2.ogg",
                           "share/applications/ondrix.desktop"})
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

  std::ifstream desktop(prefix / "share/applications/ondrix.desktop");
  std::string entry((std::istreambuf_iterator<char>(desktop)), {});
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Ondrix\n",
                           "\nExec=ondrix\n", "\nIcon=ondrix\n", "\nCategories=Game;"})
    EXPECT_NE(entry.find(line), std::string::npos) << line;

  for (int size : {48, 64, 128, 256, 512}) {
    std::string s = std::to_string(size);
    fs::path png = prefix / "share/icons/hicolor" / (s + "x" + s) / "apps/ondrix.png";
    cairo_surface_t* icon = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(icon), CAIRO_STATUS_SUCCESS) << png;
    EXPECT_EQ(cairo_image_surface_get_width(icon), size);
    EXPECT_EQ(cairo_image_surface_get_height(icon), size);
    // Opaque in the middle, transparent in the rounded-off corner.
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(icon));
    int stride = cairo_image_surface_get_stride(icon) / 4;
    EXPECT_EQ(px[size / 2 * stride + size / 2] >> 24, 0xFFu) << size;
    EXPECT_EQ(px[1 * stride + 1] >> 24, 0u) << size;
    cairo_surface_destroy(icon);
  }

  // Started from elsewhere, with no data folder named and none in the environment.
  std::string program = "cd '" + dir.string() + "' && env -u ONDRIX_DATA_DIR '" +
                        (prefix / "bin/ondrix").string() + "' --headless --save-dir '" +
                        (dir / "save").string() + "' --sandbox 3 --frames 30";
  fs::path shot = dir / "shot.png";
  EXPECT_EQ(shell(program + " --screenshot '" + shot.string() + "'", dir / "run.log", out), 0)
      << out;
  EXPECT_TRUE(fs::is_regular_file(shot));
  // It reads the installed copy, not the source tree's: take a picture away
  // from the installed data and the start fails on it.
  fs::remove(prefix / "share/ondrix/art/BGLandscape.svg");
  EXPECT_EQ(shell(program, dir / "broken.log", out), 3) << out;
  EXPECT_NE(out.find("BGLandscape"), std::string::npos) << out;
}

}  // namespace
