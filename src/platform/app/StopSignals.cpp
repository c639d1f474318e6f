/*
 * The handler and the program share two flags: the handler keeps the first stop signal for
 * received() to report, or ends the process while endAtOnce is on.
 */
#include "platform/app/StopSignals.h"

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

namespace {

volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t atOnce = 0;

extern "C" void noteStop(int sig) {
  // Unlike exit, _exit may be called in a signal handler; SIGTERM, 15, gives status 143.
  if (atOnce) ::_exit(128 + sig);
  if (!stopSignal) stopSignal = sig;
}

}  // namespace

namespace StopSignals {

void install() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = noteStop;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on: a save under way is finished, not cut.
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

void endAtOnce(bool on) { atOnce = on ? 1 : 0; }

int received() { return stopSignal; }

void resetForTests() { stopSignal = 0; }

}  // namespace StopSignals
