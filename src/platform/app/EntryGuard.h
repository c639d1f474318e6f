#pragma once

#include <functional>
#include <string>

// The program's last line of defence: what a step of the run throws becomes
// one line on the error stream ("ondrix: what went wrong, naming the file")
// and exit status 3, never an abort. Running out of memory names the step
// that was under way.
class EntryGuard {
 public:
  static constexpr int FAILED = 3;

  // What the program is doing now, for the out-of-memory line ("reading the levels").
  void doing(std::string what) { doing_ = std::move(what); }
  // body's status, or FAILED when it threw.
  int run(const std::function<int()>& body);

 private:
  int fail(const std::string& message);
  std::string doing_ = "starting";
};
