#pragma once

#include <string>

// Opens the skin shop by itself, to try it out: the saved profile (in the
// save folder of the command line), the language and the skins as the
// start-up chooses them, the background under the screen. A tool of the
// command line, not a way into the game.
void openSkinShopTool(const std::string& deviceLanguageCode);
