// The Debian package and what travels in it: cpack makes the .deb from the
// suite's own build (no second build), dpkg-deb lists and unpacks it, the
// unpacked program starts headless to the title from its own data, and
// lintian finds nothing wrong; the manual page, the software centre's
// metadata and the desktop entry pass their own validators and agree with
// the program. Each tool that is missing skips its part, saying which.
#include <gtest/gtest.h>

#include <cctype>

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Shell.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::path dir = fs::path(ONDRIX_TEST_TMP) / "package" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

fs::path source(const std::string& relative) {
  return fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / relative;
}

std::string read(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The text of s between the first start and the end that follows it.
std::string between(const std::string& s, const std::string& start, const std::string& end) {
  size_t from = s.find(start);
  if (from == std::string::npos) return "";
  from += start.size();
  size_t to = s.find(end, from);
  return to == std::string::npos ? "" : s.substr(from, to - from);
}

const char* const APP_ID = "io.github.ondrix.Ondrix";

TEST(Package, TheDebPackageHoldsTheGameAndItsUnpackedProgramStarts) {
  for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "dpkg"})
    if (!Shell::onPath(tool))
      GTEST_SKIP() << tool << " is not installed (dpkg-dev): no Debian package can be made here";
  fs::path dir = scratch();
  std::string out;
  // The suite's build, packed as tools/package.sh packs a release (gzip:
  // quicker than xz for the large sanitised program).
  ASSERT_EQ(Shell::run(Shell::quote(ONDRIX_CPACK) + " -G DEB --config " +
                           Shell::quote(fs::path(ONDRIX_BUILD_DIR) / "CPackConfig.cmake") + " -B " +
                           Shell::quote(dir / "out") + " -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip",
                       dir / "cpack.log", out),
            0)
      << out;
  // The build's Debian architecture: the machine's, or a cross build's target's.
  const std::string arch = ONDRIX_DEBIAN_ARCH;
  ASSERT_FALSE(arch.empty()) << "dpkg gave the build no architecture";
  fs::path deb = dir / "out" / ("ondrix_" ONDRIX_VERSION "_" + arch + ".deb");
  ASSERT_TRUE(fs::is_regular_file(deb)) << deb;

  // The control fields, the dependencies found in what the program links.
  std::map<std::string, std::string> control;
  for (const char* field : {"Package", "Version", "Architecture", "Section", "Depends"}) {
    ASSERT_EQ(Shell::run("dpkg-deb -f " + Shell::quote(deb) + " " + field, dir / "field.log", out),
              0)
        << out;
    control[field] = trimmed(out);
  }
  EXPECT_EQ(control["Package"], "ondrix");
  EXPECT_EQ(control["Version"], ONDRIX_VERSION);
  EXPECT_EQ(control["Architecture"], arch);
  EXPECT_EQ(control["Section"], "games");
  for (const char* library : {"libc6", "libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libcairo2",
                              "librsvg2-2", "libpangocairo-1.0-0", "libnotify4"})
    EXPECT_NE(control["Depends"].find(library), std::string::npos)
        << library << " not in " << control["Depends"];

  // Its files: "-rw-r--r-- root/root 1234 2026-12-25 01:48 ./usr/games/ondrix".
  ASSERT_EQ(Shell::run("dpkg-deb -c " + Shell::quote(deb), dir / "list.log", out), 0) << out;
  std::map<std::string, std::string> modes;
  for (const std::string& line : lines(out)) {
    std::istringstream fields(line);
    std::string mode, owner, size, day, time, path;
    ASSERT_TRUE(fields >> mode >> owner >> size >> day >> time >> path) << line;
    ASSERT_EQ(path.rfind("./", 0), 0u) << line;
    EXPECT_EQ(owner, "root/root") << line;
    modes[path.substr(2)] = mode;
  }
  std::vector<std::string> expected = {
      "usr/games/ondrix",
      "usr/share/games/ondrix/levels.tsv",
      "usr/share/games/ondrix/config.json",
      "usr/share/games/ondrix/art/catalogue.json",
      "usr/share/games/ondrix/fonts/Heavitas.otf",
      "usr/share/games/ondrix/sounds/SndBGM2.ogg",
      std::string("usr/share/applications/") + APP_ID + ".desktop",
      std::string("usr/share/metainfo/") + APP_ID + ".metainfo.xml",
      "usr/share/man/man6/ondrix.6.gz",
      "usr/share/doc/ondrix/copyright",
      "usr/share/doc/ondrix/changelog.gz"};
  for (int size : {48, 64, 128, 256, 512})
    for (const char* icon : {"ondrix", "ondrix-ico_notif"})
      expected.push_back("usr/share/icons/hicolor/" + std::to_string(size) + "x" +
                         std::to_string(size) + "/apps/" + icon + ".png");
  for (const std::string& file : expected) {
    ASSERT_TRUE(modes.count(file)) << file << " is not in the package";
    EXPECT_EQ(modes[file], file == "usr/games/ondrix" ? "-rwxr-xr-x" : "-rw-r--r--") << file;
  }
  // Nothing else is executable, nothing is writable but by its owner.
  for (auto& [file, mode] : modes) {
    if (mode[0] == 'd') {
      EXPECT_EQ(mode, "drwxr-xr-x") << file;
    } else if (file != "usr/games/ondrix") {
      EXPECT_EQ(mode, "-rw-r--r--") << file;
    }
  }

  // Unpacked anywhere, the program finds the data beside it and starts: the
  // terms, accepted, lead to the title.
  fs::path root = dir / "root";
  ASSERT_EQ(
      Shell::run("dpkg-deb -x " + Shell::quote(deb) + " " + Shell::quote(root), dir / "x.log", out),
      0)
      << out;
  std::ofstream(dir / "to_title.txt") << "wait 0.5\n"
                                         "expect visible ConsentPopup\n"
                                         "tapnode btnAccept\n"
                                         "wait 0.5\n"
                                         "expect visible titleScreen\n";
  std::string program = "cd " + Shell::quote(dir) + " && env -u ONDRIX_DATA_DIR " +
                        Shell::quote(root / "usr/games/ondrix") + " --headless --save-dir " +
                        Shell::quote(dir / "save") + " --script " +
                        Shell::quote(dir / "to_title.txt");
  EXPECT_EQ(Shell::run(program, dir / "run.log", out), 0) << out;
  // And it is the unpacked data it reads: without a picture of it, the start fails on it.
  fs::remove(root / "usr/share/games/ondrix/art/BGLandscape.svg");
  EXPECT_EQ(Shell::run(program, dir / "broken.log", out), 3) << out;
  EXPECT_NE(out.find("BGLandscape"), std::string::npos) << out;

  // Debian's own checks of a package: no error and no warning.
  if (!Shell::onPath("lintian")) {
    std::cout << "[  SKIPPED ] lintian is not installed: the package's own checks did not run\n";
    return;
  }
  Shell::run("lintian " + Shell::quote(deb), dir / "lintian.log", out);
  for (const std::string& line : lines(out))
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
}

// Every option of --help, as the help lists them.
std::vector<std::string> helpOptions(const fs::path& dir) {
  std::string out;
  EXPECT_EQ(Shell::run(Shell::quote(ONDRIX_BINARY) + " --help", dir / "help.log", out), 0) << out;
  std::vector<std::string> options;
  for (const std::string& line : lines(out))
    if (line.rfind("  --", 0) == 0) options.push_back(line.substr(2, line.find(' ', 2) - 2));
  return options;
}

TEST(Package, TheManualPageShowsEveryOptionOfTheHelpAndReadsCleanly) {
  if (!Shell::onPath("man")) GTEST_SKIP() << "man is not installed (man-db): no page to show";
  fs::path dir = scratch();
  fs::path page = fs::path(ONDRIX_BUILD_DIR) / "man/ondrix.6";
  std::string out;
  // Formatted as man shows it, warnings kept: groff says nothing.
  ASSERT_EQ(Shell::run("{ LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "
                       "-Tutf8 -Z " +
                           Shell::quote(page) + " >/dev/null; }",
                       dir / "warnings.log", out),
            0)
      << out;
  EXPECT_EQ(out, "");
  ASSERT_EQ(Shell::run("LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l -P cat " + Shell::quote(page),
                       dir / "man.log", out),
            0)
      << out;
  auto options = helpOptions(dir);
  EXPECT_GT(options.size(), 20u);
  for (const std::string& option : options) {
    // A shown option opens its paragraph: "       --size WxH".
    std::string shown = "\n       " + option;
    size_t at = out.find(shown + " ");
    if (at == std::string::npos) at = out.find(shown + "\n");
    EXPECT_NE(at, std::string::npos) << option << " is not in the manual page";
  }
  for (const char* section :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT", "EXIT STATUS"})
    EXPECT_NE(out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
  // The player's manual: how to play and every control, in the description.
  size_t optionsAt = out.find("\nOPTIONS\n");
  std::string before = out.substr(0, optionsAt), flowing;  // justified: one space a gap
  for (char ch : before)
    if (!(std::isspace(static_cast<unsigned char>(ch)) && !flowing.empty() &&
          flowing.back() == ' '))
      flowing += std::isspace(static_cast<unsigned char>(ch)) ? ' ' : ch;
  EXPECT_NE(before.find("\n   How to play\n"), std::string::npos);
  EXPECT_NE(before.find("\n   Controls\n"), std::string::npos);
  for (const char* part : {"8 + 3 leaves 1", "explodes", "board is full", "Mouse, touch",
                           "Keyboard", "Game controller", "F11, Alt+Enter", "Escape", "F1"}) {
    EXPECT_NE(flowing.find(part), std::string::npos) << part << " is not told before the options";
  }
  EXPECT_NE(out.find("ondrix - "), std::string::npos);
  EXPECT_NE(out.find("ONDRIX_SAVE_DIR"), std::string::npos);
  // The installed copy is the same page, compressed.
  ASSERT_EQ(Shell::run("gzip -dc " + Shell::quote(page.string() + ".gz") + " | cmp - " +
                           Shell::quote(page),
                       dir / "gz.log", out),
            0)
      << out;
}

TEST(Package, TheMetadataAndTheDesktopEntryValidateAndAgree) {
  fs::path dir = scratch();
  fs::path metainfo = source(std::string("tools/install/") + APP_ID + ".metainfo.xml");
  fs::path desktop = source(std::string("tools/install/") + APP_ID + ".desktop");
  std::string xml = read(metainfo);
  ASSERT_FALSE(xml.empty()) << metainfo;

  // One id: the metadata's, its launchable desktop entry's file name.
  EXPECT_NE(xml.find(std::string("<id>") + APP_ID + "</id>"), std::string::npos);
  EXPECT_NE(xml.find(std::string("<launchable type=\"desktop-id\">") + APP_ID + ".desktop<"),
            std::string::npos);
  // The newest release is the program's version, and the Debian changelog's top entry.
  std::string release = between(xml, "<release version=\"", "\"");
  EXPECT_EQ(release, ONDRIX_VERSION);
  std::string changelog = read(source("tools/install/changelog"));
  EXPECT_EQ(changelog.rfind(std::string("ondrix (") + ONDRIX_VERSION + ") ", 0), 0u) << changelog;
  // The screenshots are the game's own, kept beside the metadata at 1080 x 1920.
  int shots = 0;
  const std::string image = "<image type=\"source\" width=\"1080\" height=\"1920\">";
  for (size_t at = xml.find(image); at != std::string::npos;
       at = xml.find(image, at + 1), ++shots) {
    std::string url = between(xml.substr(at), image, "</image>");
    size_t kept = url.find("/tools/install/screenshots/");
    ASSERT_NE(kept, std::string::npos) << url;
    fs::path png = source(url.substr(kept + 1));
    cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << png;
    EXPECT_EQ(cairo_image_surface_get_width(picture), 1080) << png;
    EXPECT_EQ(cairo_image_surface_get_height(picture), 1920) << png;
    cairo_surface_destroy(picture);
  }
  EXPECT_EQ(shots, 3);

  std::string out;
  if (Shell::onPath("appstreamcli")) {
    // Without the network: the screenshots' addresses are checked for form only.
    EXPECT_EQ(
        Shell::run("appstreamcli validate --no-net " + Shell::quote(metainfo), dir / "as.log", out),
        0)
        << out;
  } else {
    std::cout << "[  SKIPPED ] appstreamcli is not installed (appstream): metadata not validated\n";
  }
  if (Shell::onPath("desktop-file-validate")) {
    EXPECT_EQ(Shell::run("desktop-file-validate " + Shell::quote(desktop), dir / "dfv.log", out), 0)
        << out;
    EXPECT_EQ(out, "");
  } else {
    std::cout << "[  SKIPPED ] desktop-file-validate is not installed (desktop-file-utils): "
                 "desktop entry not validated\n";
  }
}

TEST(Package, TheScreenshotScriptTakesTheThreePicturesAt1080By1920) {
  fs::path dir = scratch();
  std::string out;
  ASSERT_EQ(Shell::run("bash " + Shell::quote(source("tools/install/make_screenshots.sh")) + " " +
                           Shell::quote(ONDRIX_BINARY) + " " + Shell::quote(dir / "shots"),
                       dir / "shots.log", out),
            0)
      << out;
  for (const char* name : {"title", "level", "shop"}) {
    fs::path png = dir / "shots" / (std::string(name) + ".png");
    cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << png;
    EXPECT_EQ(cairo_image_surface_get_width(picture), 1080) << png;
    EXPECT_EQ(cairo_image_surface_get_height(picture), 1920) << png;
    cairo_surface_destroy(picture);
  }
}

}  // namespace
