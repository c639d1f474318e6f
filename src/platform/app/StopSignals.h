#pragma once

// SIGTERM, SIGINT and SIGHUP ask the program to stop. The handler only
// notes the signal; the loops see it through App::quitRequested and end as
// a quit does, so everything a normal exit saves is saved, and the program
// exits with 128 + the signal.
namespace StopSignals {

// Installs the handler for the three signals, and keeps SDL from putting
// its own (which only queues a quit event that a headless run never reads).
void install();
// While on, a stop signal ends the process at once with 128 + the signal
// (a message box at start-up, which runs no loop that would see it).
void endAtOnce(bool on);
// The signal that asked to stop, or 0.
int received();
// Forgets a received signal (tests).
void resetForTests();

}  // namespace StopSignals
