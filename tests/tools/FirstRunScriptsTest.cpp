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
    for (const char* f : {"setup.sh", "build.sh"}) fs::copy_file(tools / f, dir / "tools" / f);
    write("tools/debian-packages.txt", "# what the game needs\ncmake\nlibfoo-dev  # a library\n");
    // Installed: whatever has a marker file.
    tool("dpkg-query", "[ -f \"$STATE/installed-${@: -1}\" ] && echo 'install ok installed'\n");
    tool("apt-get",
         "echo \"apt-get $*\" >>\"$STATE/calls\"\n"
         "for p in \"$@\"; do case $p in -*|install|update) ;; *) touch \"$STATE/installed-$p\";; "
         "esac; done\n");
    tool("id", "echo 0\n");  // root, as the scripts need to install
    // Configuring makes build.ninja; a build looks over the sources (as
    // CMake's globs make ninja do), prints its progress and leaves
    // everything built; a built tree has no work.
    tool(
        "cmake",
        "case \"$1\" in\n"
        "  -S) mkdir -p \"$4\"; touch \"$4/build.ninja\"; echo configured ;;\n"
        "  --build)\n"
        "    echo '[0/2] Re-checking globbed directories...'\n"
        "    [ -f \"$STATE/built\" ] && { echo 'ninja: no work to do.'; exit 0; }\n"
        "    [ -f \"$STATE/fails\" ] && { echo '[1/20] x.o'; echo 'x.cpp:1: error: no'; exit 1; }\n"
        "    for i in $(seq 1 20); do echo \"[$i/20] Building CXX object $i.o\"; done\n"
        "    touch \"$STATE/built\" ;;\n"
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
  ASSERT_EQ(s.run("tools/setup.sh", out), 0) << out;
  EXPECT_EQ(out, "ondrix: installing 1 Debian package(s) the game needs: libfoo-dev\n");
  std::ifstream calls(s.dir / "calls");
  std::string recorded(std::istreambuf_iterator<char>(calls), {});
  EXPECT_NE(recorded.find("install -y -qq --no-install-recommends libfoo-dev"), std::string::npos)
      << recorded;
  ASSERT_EQ(s.run("tools/setup.sh", out), 0) << out;
  EXPECT_EQ(out, "") << "everything is there";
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
