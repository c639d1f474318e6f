#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The real program as a separate process, for what only a process shows:
// two games on one folder, signals, exit statuses. Its output (both
// streams) goes to a log file of the test's own.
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

}  // namespace Program
