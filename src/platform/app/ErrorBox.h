#pragma once

#include <string>

// The system's message box (SDL's) for an error that a player who started
// the game from a menu must see, having no terminal. While it shows,
// SIGTERM, SIGINT and SIGHUP end the program at once with 128 + the signal
// (nothing is open yet that a quit would save), and the process SDL forks
// to draw the box dies with the program, even one killed outright: no box
// outlives the game.
namespace ErrorBox {

void show(const std::string& title, const std::string& text);

}  // namespace ErrorBox
