#include "platform/app/ErrorBox.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <mutex>

#include "platform/app/StopSignals.h"
#include "platform/files/RegularFile.h"

namespace {

volatile sig_atomic_t showing = 0;
pid_t forkingProcess = 0;

void beforeFork() { forkingProcess = ::getpid(); }

// In the child SDL forks to draw the box: it dies when the game does. A
// game gone already between the fork and this call is seen by its parent.
void inChild() {
  if (!showing) return;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != forkingProcess) ::_exit(1);
}

}  // namespace

namespace ErrorBox {

void show(const std::string& title, const std::string& text) {
  static std::once_flag once;
  std::call_once(once, [] { ::pthread_atfork(beforeFork, nullptr, inChild); });
  showing = 1;
  StopSignals::endAtOnce(true);
  bool shown =
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
  StopSignals::endAtOnce(false);
  // The line on standard error has said what is wrong already; only why no box showed is new.
  if (!shown) errorLine(std::string("no message box could be shown: ") + SDL_GetError());
  showing = 0;
}

}  // namespace ErrorBox
