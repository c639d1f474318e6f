#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/Shell.h"

extern char** environ;

// A session bus of the test's own: a dbus-daemon started on a minimal
// configuration (no service it could start by itself), stopped at the end.
class PrivateSessionBus {
 public:
  // Whether dbus-daemon can be found on PATH at all.
  static bool daemonInstalled() { return Shell::onPath("dbus-daemon"); }

  // Starts the daemon and waits (bounded) for its address; address() stays
  // empty when it did not come.
  explicit PrivateSessionBus(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::path config = folder / "session.conf";
    std::ofstream(config) << "<busconfig>\n<type>session</type>\n"
                          << "<listen>unix:dir=/tmp</listen>\n"  // short: a socket path has a limit
                          << "<auth>EXTERNAL</auth>\n"
                          << "<policy context=\"default\">\n"
                          << "<allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          << "<allow eavesdrop=\"true\"/>\n<allow own=\"*\"/>\n"
                          << "</policy>\n</busconfig>\n";
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string configArg = "--config-file=" + config.string();
    std::string printArg = "--print-address=" + std::to_string(fds[1]);
    char* argv[] = {const_cast<char*>("dbus-daemon"), configArg.data(),
                    const_cast<char*>("--nofork"), printArg.data(), nullptr};
    // Its complaints (it may not raise its file limit here) stay out of the log.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "dbus-daemon", &quiet, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&quiet);
    close(fds[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string line;
    while (pid_ > 0 && line.find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, size_t(n));
    }
    close(fds[0]);
    if (size_t nl = line.find('\n'); nl != std::string::npos) address_ = line.substr(0, nl);
  }

  ~PrivateSessionBus() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int k = 0; k < 200; ++k) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};
