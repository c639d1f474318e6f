// The desktop's opener of web pages: a missing opener fails at once, one
// that ends in failure (no browser found) is told when it ends, one that
// succeeds tells nothing. Fake openers stand for xdg-open.
#include "platform/app/UrlOpener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Scratch.h"

namespace {

struct OpenerGuard {
  ~OpenerGuard() {
    UrlOpener::program = "xdg-open";
    UrlOpener::failed = nullptr;
  }
};

// A shell script that records its argument and exits with status.
std::string fakeOpener(const std::filesystem::path& dir, int status) {
  std::filesystem::path script = dir / ("opener" + std::to_string(status));
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.seen\"\nexit " << status << "\n";
  chmod(script.c_str(), 0755);
  return script.string();
}

// Polls the openers until none is left running (each that ended is
// reaped), at most 30 s; what they told.
std::vector<std::string> toldOnceEnded() {
  std::vector<std::string> told;
  UrlOpener::failed = [&](const std::string& url) { told.push_back(url); };
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (UrlOpener::pending() > 0 && std::chrono::steady_clock::now() < deadline) {
    UrlOpener::poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return told;
}

TEST(UrlOpener, AMissingOpenerFailsAtOnceAFailingOneWhenItEndsASucceedingOneNever) {
  OpenerGuard guard;
  auto dir = scratchFolder("url-opener", "cases");
  UrlOpener::program = (dir / "no-such-opener").string();
  EXPECT_FALSE(UrlOpener::open("https://example.org/a"));

  UrlOpener::program = fakeOpener(dir, 3);  // xdg-open's "no browser found"
  ASSERT_TRUE(UrlOpener::open("https://example.org/b?x=1&y=2"));
  EXPECT_EQ(toldOnceEnded(), std::vector<std::string>{"https://example.org/b?x=1&y=2"});
  EXPECT_EQ(UrlOpener::pending(), 0);
  std::ifstream seen(UrlOpener::program + ".seen");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(seen), {}), "https://example.org/b?x=1&y=2")
      << "the address is one argument, never read by a shell";

  UrlOpener::program = fakeOpener(dir, 0);
  ASSERT_TRUE(UrlOpener::open("https://example.org/c"));
  EXPECT_TRUE(toldOnceEnded().empty());
  EXPECT_EQ(UrlOpener::pending(), 0);
}

}  // namespace
