// tools/setup.sh and tools/build.sh as a new player meets them through
// tools/play.sh and tools/test.sh: one line per stage that has work to do,
// the build's progress, and nothing at all once everything is there. They
// run on a copy of the scripts with stand-ins for dpkg-query, apt-get and
// cmake, so that nothing is installed or built.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Scripts {
  fs::path dir, bin;
  Scripts() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir = fs::path(ONDRIX_TEST_TMP) / "first-run" / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "tools");
    bin = dir / "bin";
    fs::create_directories(bin);
    fs::path tools = fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tools";
    for (const char* f : {"setup.sh", "build.sh", "progress.sh", "play.sh", "test.sh"})
      fs::copy_file(tools / f, dir / "tools" / f);
    write("tools/debian-packages-game.txt",
          "# what the game needs\ncmake\nlibfoo-dev  # a library\n");
    write("tools/debian-packages-tests.txt", "# what the tests need\nlibgtest-dev\ncmake\n");
    // Installed: whatever has a marker file.
    tool("dpkg-query", "[ -f \"$STATE/installed-${@: -1}\" ] && echo 'install ok installed'\n");
    // apt-get as Debian 12's behaves: with no mirror, update says so in
    // warnings and ends well, unless --error-on=any makes them errors.
    tool("apt-get",
         "echo \"apt-get $*\" >>\"$STATE/calls\"\n"
         "if [ -f \"$STATE/offline\" ]; then\n"
         "  fetch=\"Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  "
         "Temporary failure resolving 'deb.debian.org'\"\n"
         "  case \" $* \" in\n"
         "    *' update '*) case \" $* \" in *' --error-on=any '*) echo \"E: $fetch\" >&2; exit "
         "100;; "
         "*) echo \"W: $fetch\" >&2; exit 0;; esac;;\n"
         "    *) echo \"E: Unable to locate package ${@: -1}\" >&2; exit 100;;\n"
         "  esac\n"
         "fi\n"
         "for p in \"$@\"; do case $p in -*|install|update) ;; *) touch \"$STATE/installed-$p\";; "
         "esac; done\n");
    tool("id", "echo 0\n");  // root, as the scripts need to install
    tool("ctest", "echo \"ctest in ${PWD##*/}: $*\" >>\"$STATE/ctest\"\n");
    // Configuring makes build.ninja; a build looks over the sources (as
    // CMake's globs make ninja do), prints its progress and leaves
    // everything built; a built tree has no work.
    tool(
        "cmake",
        "case \"$1\" in\n"
        "  -S) mkdir -p \"$4\"; touch \"$4/build.ninja\"; echo configured ;;\n"
        "  --build)\n"
        "    echo '[0/2] Re-checking globbed directories...'\n"
        "    [ -f \"$2/built\" ] && { echo 'ninja: no work to do.'; exit 0; }\n"
        "    [ -f \"$STATE/fails\" ] && { echo '[1/20] x.o'; echo 'x.cpp:1: error: no'; exit 1; }\n"
        "    for i in $(seq 1 20); do\n"
        "      echo \"[$i/20] Building CXX object $i.o\"\n"
        // Asked to, half way it waits until the progress so far is out.
        "      if [ $i = 10 ] && [ -f \"$STATE/hold\" ]; then\n"
        "        for k in $(seq 600); do [ -f \"$STATE/go\" ] && break; sleep 0.1; done\n"
        "      fi\n"
        "    done\n"
        "    mkdir -p \"$2\"; printf '#!/bin/sh\\necho playing \"$@\"\\n' >\"$2/ondrix\"; chmod +x "
        "\"$2/ondrix\"\n"
        "    touch \"$2/built\" ;;\n"
        "esac\n");
  }
  void write(const std::string& file, const std::string& text) {
    std::ofstream(dir / file) << text;
  }
  void tool(const std::string& name, const std::string& body) {
    fs::path p = bin / name;
    std::ofstream(p) << "#!/usr/bin/env bash\n" << body;
    fs::permissions(p, fs::perms::owner_all);
  }
  // Runs a script; its standard output and error together.
  int run(const std::string& script, std::string& out) {
    std::string log = (dir / "out.log").string();
    std::string cmd = "cd '" + dir.string() + "' && PATH='" + bin.string() + ":'\"$PATH\" STATE='" +
                      dir.string() + "' ONDRIX_JOBS=2 bash " + script + " >'" + log + "' 2>&1";
    int status = std::system(cmd.c_str());
    std::ifstream in(log);
    out.assign(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

TEST(FirstRunScripts, MissingPackagesAreInstalledWithOneLineThenNothingIsSaid) {
  Scripts s;
  s.write("installed-cmake", "");
  std::string out;
  ASSERT_EQ(s.run("tools/setup.sh game", out), 0) << out;
  EXPECT_EQ(out, "ondrix: installing 1 Debian package(s): libfoo-dev\n");
  std::ifstream calls(s.dir / "calls");
  std::string recorded(std::istreambuf_iterator<char>(calls), {});
  EXPECT_NE(recorded.find("install -y -qq --no-install-recommends libfoo-dev"), std::string::npos)
      << recorded;
  ASSERT_EQ(s.run("tools/setup.sh game", out), 0) << out;
  EXPECT_EQ(out, "") << "everything is there";
  // The tests' list comes on top of the game's: only what is missing of it.
  ASSERT_EQ(s.run("tools/setup.sh tests", out), 0) << out;
  EXPECT_EQ(out, "ondrix: installing 1 Debian package(s): libgtest-dev\n");
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The play command installs what building and playing need, nothing of the
// tests'; the test command what the tests need, and runs the whole suite
// in both builds, each test within a time limit.
TEST(FirstRunScripts, PlayInstallsTheGamesPackagesTestTheTestsAndRunsBothBuilds) {
  Scripts s;
  std::string out;
  ASSERT_EQ(s.run("tools/play.sh --lang fr-FR", out), 0) << out;
  EXPECT_NE(out.find("installing 2 Debian package(s): cmake libfoo-dev\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("playing --data-dir "), std::string::npos) << out;
  EXPECT_NE(out.find(" --lang fr-FR\n"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(s.dir / "installed-libgtest-dev")) << "the tests' packages wait";

  ASSERT_EQ(s.run("tools/test.sh -R Board", out), 0) << out;
  EXPECT_NE(out.find("installing 1 Debian package(s): libgtest-dev\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ondrix: building Ondrix (test, 2 jobs)"), std::string::npos) << out;
  EXPECT_NE(out.find("ondrix: building Ondrix (release-test, 2 jobs)"), std::string::npos) << out;
  EXPECT_EQ(readFile(s.dir / "ctest"),
            "ctest in test: --output-on-failure --no-tests=error --timeout 300 -j 2 -R Board\n"
            "ctest in release-test: --output-on-failure --no-tests=error --timeout 300 -j 2 -R "
            "Board\n");
}

// No package mirror answers: apt-get update ends well, with warnings; the
// set-up says the lists could not be fetched, with apt's own line, rather
// than that a package can not be found.
TEST(FirstRunScripts, WithNoMirrorTheSetUpSaysThePackageListsCouldNotBeFetched) {
  Scripts s;
  s.write("offline", "");
  std::string out;
  EXPECT_EQ(s.run("tools/setup.sh game", out), 1) << out;
  EXPECT_EQ(out,
            "ondrix: installing 2 Debian package(s): cmake libfoo-dev\n"
            "ondrix: could not fetch the package lists: E: Failed to fetch "
            "http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving "
            "'deb.debian.org'\n");
}

// Each line of the build's progress is out as soon as the build reaches it,
// not when the build ends: half way, the build waits for its 50 % line.
TEST(FirstRunScripts, TheBuildsProgressIsShownAsItComes) {
  Scripts s;
  s.write("hold", "");
  fs::path log = s.dir / "held.log";
  std::string cmd = "cd '" + s.dir.string() + "' && PATH='" + s.bin.string() +
                    ":'\"$PATH\" STATE='" + s.dir.string() +
                    "' ONDRIX_JOBS=2 bash tools/build.sh release >'" + log.string() + "' 2>&1 &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  bool halfWay = false;
  for (int k = 0; k < 600 && !halfWay; ++k) {
    halfWay = readFile(log).find("  10/20 steps (50%)\n") != std::string::npos;
    if (!halfWay) std::system("sleep 0.1");
  }
  s.write("go", "");
  EXPECT_TRUE(halfWay) << "the 50 % line was held back: " << readFile(log);
  for (int k = 0; k < 600 && readFile(log).find("(100%)") == std::string::npos; ++k)
    std::system("sleep 0.1");
  EXPECT_NE(readFile(log).find("  20/20 steps (100%)\n"), std::string::npos) << readFile(log);
}

TEST(FirstRunScripts, AFirstBuildSaysWhatItDoesAndShowsItsProgressThenIsQuiet) {
  Scripts s;
  std::string out;
  ASSERT_EQ(s.run("tools/build.sh release", out), 0) << out;
  EXPECT_NE(out.find("ondrix: configuring the release build"), std::string::npos) << out;
  EXPECT_NE(out.find("ondrix: building Ondrix (release, 2 jobs) — a few minutes the first time"),
            std::string::npos)
      << out;
  // Progress in a log: a line every tenth of the way, the last at 100 %.
  EXPECT_NE(out.find("  2/20 steps (10%)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  20/20 steps (100%)\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Building CXX"), std::string::npos) << "the compiler's lines stay in the log";
  EXPECT_LE(lines(out), 2 + 11) << out;
  // Built: not a word.
  ASSERT_EQ(s.run("tools/build.sh release", out), 0) << out;
  EXPECT_EQ(out, "");
}

TEST(FirstRunScripts, AFailedBuildShowsItsErrorsAndFails) {
  Scripts s;
  s.write("fails", "");
  std::string out;
  EXPECT_EQ(s.run("tools/build.sh test", out), 1);
  EXPECT_NE(out.find("x.cpp:1: error: no"), std::string::npos) << out;
  EXPECT_NE(out.find("ondrix: the test build failed (log: "), std::string::npos) << out;
}
