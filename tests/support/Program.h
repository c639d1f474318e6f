#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/Scratch.h"

// The real program as a separate process, for what only a process shows:
// two games on one folder, signals, exit statuses, a recorded session
// replayed. Its output (both streams) goes to a log file of the test's own.
namespace Program {

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts the program with args and extra "NAME=value" environment entries;
// -1 when it could not be started.
inline pid_t start(const std::vector<std::string>& args, const std::filesystem::path& log,
                   const std::vector<std::string>& env = {}) {
  std::string bin = ONDRIX_BINARY;
  std::vector<std::string> copy = args;
  std::vector<char*> argv{bin.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy;
  for (char** e = environ; *e; ++e) envCopy.push_back(*e);
  envCopy.insert(envCopy.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

struct Ended {
  bool exited = false;  // by exit, with code; else killed by signal, or still running
  int code = -1;
  int signal = 0;
  bool timedOut = false;  // it did not end in time, and was killed
};

// Waits for the program to end, at most `seconds`; past that it is killed.
inline Ended wait(pid_t pid, double seconds) {
  Ended r;
  if (pid <= 0) return r;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return r;
    if (std::chrono::steady_clock::now() > deadline) {
      r.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) {
    r.exited = !r.timedOut;
    r.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  return r;
}

// Runs the program to its end (at most `seconds`); the log's text in output.
inline Ended run(const std::vector<std::string>& args, const std::filesystem::path& log,
                 std::string& output, double seconds = 120,
                 const std::vector<std::string>& env = {}) {
  Ended r = wait(start(args, log, env), seconds);
  output = readAll(log);
  return r;
}

// Polls until ready() holds, at most `seconds`.
inline bool waitUntil(const std::function<bool()>& ready, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

namespace fs = std::filesystem;

// This test's own folder under ONDRIX_TEST_TMP, emptied first.
inline fs::path scratch(const std::string& group) {
  auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return scratchFolder(group, name);
}

inline std::string e2e(const std::string& file) {
  return (fs::path(ONDRIX_SOURCE_DATA_DIR).parent_path() / "tests" / "e2e" / file).string();
}

// Runs the program through the shell with args (both streams into log);
// its exit status, -1 when it did not exit. A window is SDL's dummy video
// driver's.
inline int runShell(const std::string& args, const fs::path& log) {
  std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(ONDRIX_BINARY) +
                    " " + args + " >" + log.string() + " 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline nlohmann::json readJson(const fs::path& file) {
  return nlohmann::json::parse(readAll(file), nullptr, false);
}

// Two display-tree dumps (or any JSON) equal, numbers within tolerance;
// the first difference is named by its path.
inline testing::AssertionResult sameJson(const nlohmann::json& a, const nlohmann::json& b,
                                         double tolerance = 1e-6, const std::string& at = "") {
  if (a.is_number() && b.is_number()) {
    double x = a.get<double>(), y = b.get<double>();
    if (std::fabs(x - y) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << at << ": " << x << " against " << y;
  }
  if (a.type() != b.type())
    return testing::AssertionFailure() << at << ": " << a << " against " << b;
  if (a.is_array()) {
    if (a.size() != b.size())
      return testing::AssertionFailure()
             << at << ": " << a.size() << " against " << b.size() << " items";
    for (size_t k = 0; k < a.size(); ++k) {
      // A node is named by its name where it has one.
      std::string step = a[k].is_object() && a[k].contains("name") && a[k]["name"] != ""
                             ? a[k]["name"].get<std::string>()
                             : std::to_string(k);
      auto r = sameJson(a[k], b[k], tolerance, at + "/" + step);
      if (!r) return r;
    }
    return testing::AssertionSuccess();
  }
  if (a.is_object()) {
    for (auto& [key, value] : a.items()) {
      if (!b.contains(key)) return testing::AssertionFailure() << at << "." << key << ": missing";
      auto r = sameJson(value, b[key], tolerance, at + "." + key);
      if (!r) return r;
    }
    if (a.size() != b.size()) return testing::AssertionFailure() << at << ": other keys";
    return testing::AssertionSuccess();
  }
  if (a == b) return testing::AssertionSuccess();
  return testing::AssertionFailure() << at << ": " << a << " against " << b;
}

inline testing::AssertionResult sameJsonFiles(const fs::path& a, const fs::path& b) {
  nlohmann::json x = readJson(a), y = readJson(b);
  if (x.is_discarded() || y.is_discarded())
    return testing::AssertionFailure() << "unreadable: " << a << " or " << b;
  return sameJson(x, y) << " (" << a.filename() << ")";
}

}  // namespace Program
