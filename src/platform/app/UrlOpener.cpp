/*
 * On desktop Linux each address gets an opener process, whose pid stays in a shared map until
 * poll() collects its exit status and reports a failure. Elsewhere SDL opens the address and
 * nothing is tracked, so pending() stays 0.
 */
#include "platform/app/UrlOpener.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <vector>

extern char** environ;

namespace {
std::map<pid_t, std::string>& running() {
  static std::map<pid_t, std::string> openers;
  return openers;
}
}  // namespace

bool UrlOpener::open(const std::string& url) {
#if defined(__linux__) && !defined(__ANDROID__)
  std::string prog = program, address = url;
  char* argv[] = {prog.data(), address.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  running()[pid] = url;
  return true;
#else
  return SDL_OpenURL(url.c_str()) == 0;
#endif
}

int UrlOpener::pending() { return static_cast<int>(running().size()); }

void UrlOpener::poll() {
  std::vector<std::string> failures;
  for (auto it = running().begin(); it != running().end();) {
    int status = 0;
    // WNOHANG gives 0 while the child runs; an error, -1, counts as a failure below.
    pid_t done = waitpid(it->first, &status, WNOHANG);
    if (done == 0) {
      ++it;
      continue;
    }
    bool ok = done == it->first && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) failures.push_back(it->second);
    it = running().erase(it);
  }
  // Told after the walk, as a callback that calls poll() could erase the entry the loop stands on.
  for (const std::string& url : failures)
    if (failed) failed(url);
}
